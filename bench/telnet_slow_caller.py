#!/usr/bin/env python3
"""A caller on a slow link: how long an Esc during the title takes to end the call.

    python3 bench/telnet_slow_caller.py PROGRAM [BYTES_PER_SECOND [RUNS]]

Starts PROGRAM --telnet per connection on a free 127.0.0.1 port (as inetd's nowait does: the
accepted socket is its standard input and output), then calls it as a modem's link delivers:
a receive buffer made small (SO_RCVBUF 2048) and read BYTES_PER_SECOND a second (240: 2400
bps) in tenths of a second, answering no negotiation. Three seconds after the connection it
types Esc and reads on at the same pace until the program's end of the connection closes. For
each way of knowing the speed (none given: learnt from the link; QAX_BAUD=2400 given) prints the
seconds from the Esc to the close and the bytes read after it, RUNS times (3 unless given). A
measurement, not a test: the figures go to the README by hand."""
import os, socket, subprocess, sys, threading, time

ESC_AFTER_S = 3.0
GIVE_UP_S = 120


def serve(listener, program, env):
    conn, _ = listener.accept()
    proc = subprocess.Popen([program, "--telnet"], stdin=conn, stdout=conn,
                            stderr=subprocess.DEVNULL, env=env)
    conn.close()
    return proc


def call(port, rate):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 2048)
    s.connect(("127.0.0.1", port))
    s.setblocking(False)
    tick = max(1, rate // 10)
    start = time.monotonic()
    esc_at = None
    after = 0
    while time.monotonic() - start < GIVE_UP_S:
        if esc_at is None and time.monotonic() - start >= ESC_AFTER_S:
            s.send(b"\x1b")
            esc_at = time.monotonic()
        try:
            data = s.recv(tick)
        except BlockingIOError:
            data = None
        if data == b"":
            s.close()
            return time.monotonic() - esc_at if esc_at else -1, after
        if data and esc_at is not None:
            after += len(data)
        time.sleep(0.1)
    s.close()
    return None, after


def run(program, rate, baud):
    env = dict(os.environ)
    env.pop("QAX_BAUD", None)
    if baud:
        env["QAX_BAUD"] = str(baud)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    box = {}
    t = threading.Thread(target=lambda: box.setdefault("proc", serve(listener, program, env)))
    t.start()
    seconds, after = call(port, rate)
    t.join()
    box["proc"].wait(timeout=30)
    listener.close()
    return seconds, after


def main():
    program = os.path.abspath(sys.argv[1])
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 240
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    print("| speed | Esc 3 s into the title to the close (s) | bytes after the Esc |")
    print("|---|---|---|")
    for baud in (None, 2400):
        for _ in range(runs):
            seconds, after = run(program, rate, baud)
            shown = "over %d" % GIVE_UP_S if seconds is None else "%.1f" % seconds
            print("| %s | %s | %d |" % ("QAX_BAUD=%d" % baud if baud else "learnt", shown, after),
                  flush=True)


main()
