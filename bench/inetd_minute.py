#!/usr/bin/env python3
"""Callers one after another under inetutils-inetd: does it stop a service within a minute
however high its nowait rate is?

    python3 bench/inetd_minute.py PROGRAM [CALLS [RATE ...]]

For each RATE (nowait.RATE; 5000 and 2000 unless given), starts inetutils-inetd with PROGRAM
--telnet on a free 127.0.0.1 port and makes CALLS connections (1100 unless given) one after
another, as fast as they go: each connects, waits up to 5 s for the program's first bytes (its
telnet requests), and closes. Prints how long the calls took, how many got the program, and the
first call that did not (refused, or closed with nothing). As root. A measurement, not a test:
the figures go to the README by hand."""
import os, shutil, socket, subprocess, sys, tempfile, time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def one_call(port):
    """'' when the program answered, else what happened instead."""
    s = socket.socket()
    s.settimeout(5)
    try:
        s.connect(("127.0.0.1", port))
        return "" if len(s.recv(64)) > 0 else "closed with nothing"
    except OSError as e:
        return "refused" if isinstance(e, ConnectionRefusedError) else str(e)
    finally:
        s.close()


def run(program, calls, rate):
    folder = tempfile.mkdtemp(prefix="qax-minute-")
    port = free_port()
    conf = os.path.join(folder, "inetd.conf")
    with open(conf, "w") as f:
        f.write("127.0.0.1:%d stream tcp nowait.%d root %s %s --telnet\n"
                % (port, rate, program, os.path.basename(program)))
    server = subprocess.Popen(["/usr/sbin/inetutils-inetd", "-d", "-p", conf],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(250):
            with socket.socket() as probe:
                if probe.connect_ex(("127.0.0.1", port)) == 0:
                    break  # this first connection is call 1 to inetd, counted below
            time.sleep(0.02)
        served, first_failed = 1, None
        start = time.monotonic()
        for n in range(2, calls + 1):
            failure = one_call(port)
            if not failure:
                served += 1
            elif first_failed is None:
                first_failed = "%d (%s)" % (n, failure)
        return time.monotonic() - start, served, first_failed
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder)


def main():
    program = os.path.abspath(sys.argv[1])
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 1100
    rates = [int(n) for n in sys.argv[3:]] or [5000, 2000]
    print("| nowait rate | calls | seconds | got the program | first call without it |")
    print("|---|---|---|---|---|")
    for rate in rates:
        seconds, served, first_failed = run(program, calls, rate)
        print("| %d | %d | %.1f | %d | %s |" % (rate, calls, seconds, served,
                                               first_failed or "none"), flush=True)
        time.sleep(3)


main()
