#!/usr/bin/env python3
"""The window manager's ping answered after a resize past the screens (40000 x
40000, which X keeps at 32767 a side) against the same after a resize to the
form's own 696 x 480, in turn in the same display. Prints one JSON object.

    PingAfterResize.py NIZ_EXE [--reps N]

Each repetition starts from 600 x 400, resizes to 696 x 480 and times the ping
sent at once after it, then resizes to 40000 x 40000 and does the same. The
first ping is answered with the events before it, ahead of the drawing they
cause; a second one, sent once the first is answered, only after that drawing
is done (the server carries out the program's requests in order): the time to
the second answer is the one a window manager that pings a while after the
resize sees."""
import json
import os
import select
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from Xlib import X, display  # noqa: E402
from Xlib.protocol import event  # noqa: E402
from nizdriver import Niz  # noqa: E402


def main(argv):
    exe = argv[1]
    reps = int(argv[argv.index("--reps") + 1]) if "--reps" in argv else 9
    niz = Niz(exe)
    try:
        d = display.Display()
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)  # the program answers pings to the root
        own = d.create_resource_object("window", niz.wid)
        protocols, ping = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("_NET_WM_PING")
        stamp = 0

        def pinged(timeout=120):
            """Sends a ping and waits for its answer, woken by the connection
            rather than polling it."""
            nonlocal stamp
            stamp += 1
            own.send_event(event.ClientMessage(window=own, client_type=protocols,
                                               data=(32, [ping, stamp, niz.wid, 0, 0])))
            d.flush()
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                while d.pending_events():
                    e = d.next_event()
                    if e.type == X.ClientMessage and e.client_type == protocols and list(e.data[1][:2]) == [ping, stamp]:
                        return
                select.select([d.fileno()], [], [], max(0.0, end - time.monotonic()))
            raise SystemExit("the program did not answer the ping")

        def resized(width, height):
            """ms from the resize to the first ping's answer and to the second's."""
            own.configure(width=width, height=height)
            d.flush()
            started = time.monotonic()
            pinged()
            first = (time.monotonic() - started) * 1000
            pinged()
            return first, (time.monotonic() - started) * 1000

        normal, huge = [], []
        for _ in range(reps):
            resized(600, 400)
            normal.append(resized(696, 480))
            huge.append(resized(40000, 40000))
        g = own.get_geometry()

        def median(runs, i):
            return statistics.median(r[i] for r in runs)

        row = {"reps": reps, "normal_ms": median(normal, 1), "huge_ms": median(huge, 1),
               "normal_first_ms": median(normal, 0), "huge_first_ms": median(huge, 0),
               "huge_max_ms": max(r[1] for r in huge), "huge_size": [g.width, g.height]}
        row["ratio"] = row["huge_ms"] / row["normal_ms"]
        json.dump({"row": row, "normal_all_ms": normal, "huge_all_ms": huge}, sys.stdout)
        print()
    finally:
        niz.kill()


if __name__ == "__main__":
    main(sys.argv)
