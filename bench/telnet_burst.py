#!/usr/bin/env python3
"""Callers who all dial in at once: how many of them get a screen.

    python3 bench/telnet_burst.py PROGRAM [CALLERS ...]

For each count of callers (100 and 1000 unless given), starts PROGRAM --telnet on a free
127.0.0.1 port under inetutils-inetd (as the shipped inetd line has it: nowait, here with a
rate of 5000 a minute) and then under systemd-socket-activate --accept (what the socket unit
does), opens every connection in the same instant, answers no negotiation, and counts the
callers whose screen arrived (1000 bytes or more) within 20 s (QAX_BURST_WAIT_S). A
measurement, not a test: the figures go to the README by hand."""
import os, selectors, shutil, socket, subprocess, sys, tempfile, time

SCREEN_BYTES = 1000
WAIT_S = int(os.environ.get("QAX_BURST_WAIT_S", "20"))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_listening(port):
    for _ in range(250):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            time.sleep(1.5)  # the probe's own program ends at its hang-up
            return
        except OSError:
            time.sleep(0.02)
    raise SystemExit("nothing listens on port %d" % port)


def burst(port, callers):
    sel = selectors.DefaultSelector()
    got = {}
    socks = []
    for _ in range(callers):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        socks.append(s)
        got[s] = 0
        sel.register(s, selectors.EVENT_READ)
    refused = 0
    end = time.monotonic() + WAIT_S
    while time.monotonic() < end and sum(1 for n in got.values() if n >= SCREEN_BYTES) < callers:
        for key, _ in sel.select(timeout=0.2):
            s = key.fileobj
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
                refused += 1
            if not data:
                sel.unregister(s)
                continue
            got[s] += len(data)
    screens = sum(1 for n in got.values() if n >= SCREEN_BYTES)
    silent = sum(1 for n in got.values() if n == 0)
    for s in socks:
        s.close()
    return screens, silent


def under_inetd(program, callers):
    folder = tempfile.mkdtemp(prefix="qax-burst-")
    port = free_port()
    conf = os.path.join(folder, "inetd.conf")
    with open(conf, "w") as f:
        f.write("127.0.0.1:%d stream tcp nowait.5000 root %s %s --telnet\n"
                % (port, program, os.path.basename(program)))
    server = subprocess.Popen(["/usr/sbin/inetutils-inetd", "-d", "-p", conf],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_listening(port)
        return burst(port, callers)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder)


def under_socket_activate(program, callers):
    port = free_port()
    server = subprocess.Popen(["systemd-socket-activate", "--accept", "--inetd",
                               "-l", "127.0.0.1:%d" % port, program, "--telnet"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_listening(port)
        return burst(port, callers)
    finally:
        server.terminate()
        server.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    counts = [int(n) for n in sys.argv[2:]] or [100, 1000]
    print("| server | callers at once | got a screen | got nothing |")
    print("|---|---|---|---|")
    for name, run in (("inetutils-inetd", under_inetd),
                      ("systemd-socket-activate --accept", under_socket_activate)):
        for callers in counts:
            screens, silent = run(program, callers)
            print("| %s | %d | %d | %d |" % (name, callers, screens, silent), flush=True)
            time.sleep(3)  # the last calls' programs end


main()
