"""The Windows rows of tools/bench: niz.exe under wine, each work against its
baseline in the same run, watched from outside the same way for both.
  winbench.py start   --niz EXE --bare EXE --watch niz_bench_start --runs N
  winbench.py kreiraj --niz EXE --bare EXE --counts N... --reps N
Prints one JSON object. Needs DISPLAY and a wine prefix in WINEPREFIX with its
server up (tools/bench starts both).

A click's time runs from the click to the list drawn: the program's answer to
a window manager's ping (it answers once the click's handler is done), then its
list boxes' pixels unchanged for a settling time, dated to the first image that
showed them final."""

import argparse
import hashlib
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "wine"))
import nizdriver  # noqa: E402
from nizdriver import CONTROLS, xdo  # noqa: E402
from winedriver import WineNiz  # noqa: E402
from Xlib import X  # noqa: E402

SETTLE_S = 0.3


def start(args):
    """Exec to first drawn window, alternating the two programs."""
    runs = {"niz": [], "bare": []}
    for _ in range(args.runs):
        for who, exe in (("niz", args.niz), ("bare", args.bare)):
            out = subprocess.run([args.watch, "--timeout-s", "120", "--", "/usr/bin/wine", exe],
                                 capture_output=True, text=True, timeout=180, check=True).stdout
            runs[who].append(json.loads(out)["drawn_ms"])
    return {who: {"drawn_ms": statistics.median(v), "runs": v} for who, v in runs.items()}


class Watched(WineNiz):
    def region_hash(self):
        """A hash of the pixels of the list boxes (Edit2, and Edit3 below it)."""
        l, t, w, _ = [self.s(v) for v in CONTROLS["Edit2"]]
        l3, t3, w3, h3 = [self.s(v) for v in CONTROLS["Edit3"]]
        d = nizdriver._display()
        window = d.create_resource_object("window", self.wid)
        image = window.get_image(l, t, max(w, l3 + w3 - l), t3 + h3 - t, X.ZPixmap, 0xFFFFFFFF)
        return hashlib.blake2b(image.data, digest_size=16).digest()

    def timed_click(self, control, timeout=600):
        before = self.region_hash()
        t0 = time.monotonic()
        self.click(control)
        self.sync(timeout=timeout)
        answered = time.monotonic()
        last, last_change, changed = before, answered, False
        while True:
            now = time.monotonic()
            h = self.region_hash()
            if h != last:
                last, last_change, changed = h, now, True
            elif now - last_change >= SETTLE_S and (changed or now - answered >= 2 * SETTLE_S):
                break
            if now - t0 > timeout:
                raise AssertionError("the window never settled")
            time.sleep(0.002)
        return (max(answered, last_change) - t0) * 1000


def kreiraj(args):
    result = {}
    for count in args.counts:
        niz, bare = Watched(args.niz), None
        try:
            niz.type_into("Edit1", str(count))
            bare = Watched(args.bare, args=[str(count)])
            rows = {"niz": [], "radi": [], "bare": []}
            for _ in range(args.reps):
                rows["niz"].append(niz.timed_click("Button1"))
                niz.select_item(0)
                niz.sync()
                rows["radi"].append(niz.timed_click("Button2"))
                rows["bare"].append(bare.timed_click("Button1"))
            result[str(count)] = {k: {"ms": statistics.median(v), "runs": v} for k, v in rows.items()}
        finally:
            niz.kill()
            if bare:
                bare.kill()
        print(f"winbench: {count}: " + ", ".join(f"{k} {v['ms']:.0f} ms" for k, v in result[str(count)].items()),
              file=sys.stderr)
    return result


def main():
    p = argparse.ArgumentParser()
    p.add_argument("work", choices=["start", "kreiraj"])
    p.add_argument("--niz", required=True)
    p.add_argument("--bare", required=True)
    p.add_argument("--watch")
    p.add_argument("--runs", type=int, default=11)
    p.add_argument("--reps", type=int, default=5)
    p.add_argument("--counts", type=int, nargs="*", default=[1000, 10000])
    args = p.parse_args()
    out = start(args) if args.work == "start" else kreiraj(args)
    json.dump(out, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
