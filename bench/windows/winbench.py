"""The Windows rows of tools/bench: niz.exe under wine, each work against its
baseline in the same run, watched from outside the same way for both.
  winbench.py --niz EXE --bare EXE --watch niz_bench_start --prefix DIR --out DIR
              [--quick] [--readme README.md]
Writes start.json, kreiraj.json and table.md into the out folder and prints the
table. Needs DISPLAY; makes the wine prefix itself (tests/with-wine.sh --init).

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
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "wine"))
import nizdriver  # noqa: E402
from nizdriver import CONTROLS, xdo  # noqa: E402
from winedriver import WineNiz  # noqa: E402
from Xlib import X  # noqa: E402

SETTLE_S = 0.3


def start(args):
    """Exec to first drawn window, alternating the two programs, after one
    unmeasured start of each (the system's caches, wine's desktop)."""
    runs = {"niz": [], "bare": []}
    for i in range(args.runs + 1):
        for who, exe in (("niz", args.niz), ("bare", args.bare)):
            # Into a file: wine's services, which the first program starts, would
            # hold a pipe open for their whole life.
            with tempfile.TemporaryFile("w+") as f:
                subprocess.run([args.watch, "--timeout-s", "120", "--", "/usr/bin/wine", exe], stdout=f,
                               stdin=subprocess.DEVNULL, timeout=180, check=True)
                f.seek(0)
                out = f.read()
            if i > 0:
                runs[who].append(json.loads(out)["drawn_ms"])
    return {who: {"drawn_ms": statistics.median(v), "runs": v} for who, v in runs.items()}


class Watched(WineNiz):
    """A program under wine and its window, told from the other program's
    window of the same title by its process."""

    def _own_window(self, name):
        if self.proc.poll() is not None:
            raise AssertionError(f"{self.exe} exited with {self.proc.returncode}")
        r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid),
                            "--name", name], capture_output=True, text=True, timeout=20)
        wins = [int(w) for w in r.stdout.split()]
        return wins[0] if wins else None

    def move_to(self, x, y):
        """Side by side, so that each one's pixels and clicks are its own."""
        xdo("windowmove", "--sync", self.wid, x, y)
        nizdriver.wait_for(lambda: self.origin()[0] >= x and self.origin()[1] >= y, what="the move")
        self.x, self.y = self.origin()

    def region_hash(self):
        """A hash of the pixels of the list boxes (Edit2, and Edit3 below it)."""
        l, t, w, _ = [self.s(v) for v in CONTROLS["Edit2"]]
        l3, t3, w3, h3 = [self.s(v) for v in CONTROLS["Edit3"]]
        d = nizdriver._display()
        window = d.create_resource_object("window", self.wid)
        image = window.get_image(l, t, max(w, l3 + w3 - l), t3 + h3 - t, X.ZPixmap, 0xFFFFFFFF)
        return hashlib.blake2b(image.data, digest_size=16).digest()

    def timed_click(self, control, timeout=600):
        # The window made the active one first, by a click on its bare form (the
        # other program had the last click, and a click that activates a window
        # may not reach its button); then the pointer brought to the button from
        # elsewhere: xdotool's move waits long for a pointer already in place.
        self.click_at(8, 440)
        self.sync()
        l, t, w, h = CONTROLS[control]
        xdo("mousemove", "--sync", self.x + self.s(l + 2), self.y + self.s(t + 2))
        xdo("mousemove", "--sync", self.x + self.s(l + w / 2), self.y + self.s(t + h / 2))
        before = self.region_hash()
        t0 = time.monotonic()
        xdo("click", "--delay", "0", 1)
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
            niz.move_to(0, 0)
            niz.type_into("Edit1", str(count))
            bare = Watched(args.bare, args=[str(count)])
            bare.move_to(800, 0)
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


HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# Counts whose list wine's EDIT sets and draws in reasonable time; it takes time
# quadratic in a line's length (39,000 characters 1.2 s, 117,000 9.4 s, 390,000
# not within 120 s), so 10^6 and 10^7 are out of its reach. The largest is the
# floor's own figure, measured on the bare EDIT only.
COUNTS = [1000, 10000]
FLOOR_COUNT = 30000


def wine_server(prefix):
    """The prefix made anew, and a server that stays up for every start."""
    env = dict(os.environ, NIZ_WINEPREFIX=prefix)
    subprocess.run([os.path.join(SOURCE, "tests", "with-wine.sh"), "--init"], env=env, check=True, timeout=400)
    os.environ.update(WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
                      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    # The server of --init saw no display: a new one, for this display.
    subprocess.run(["wineserver", "-k"], timeout=60)
    subprocess.run(["wineserver", "-p", "3600"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=True)


def floor(args):
    """The bare EDIT alone at a count past the measured ones."""
    bare = Watched(args.bare, args=[str(FLOOR_COUNT)])
    try:
        bare.move_to(800, 0)
        return bare.timed_click("Button1")
    finally:
        bare.kill()


def fmt_ms(v):
    return f"{v / 1000:.2f} s" if v >= 1000 else f"{v:.0f} ms"


def verdict(ratio, target):
    return "met" if ratio <= target else "not met"


def table(st, kr, floor_ms, quick):
    def power(n):
        return f"10^{len(str(n)) - 1}"

    rows = ["| work | ours | baseline in the same run | ratio | target | |", "|---|---|---|---|---|---|"]
    n, b = st["niz"]["drawn_ms"], st["bare"]["drawn_ms"]
    rows.append(f"| start to first drawn window | `niz.exe` {fmt_ms(n)} | a bare window of the system's controls, "
                f"the same ten, {fmt_ms(b)} (medians of {len(st['niz']['runs'])} starts each) | "
                f"{n / b:.2f}× its time | ≤ 1.25× | {verdict(n / b, 1.25)} |")
    for count, r in kr.items():
        n, b = r["niz"]["ms"], r["bare"]["ms"]
        rows.append(f"| \"kreiraj\" at {power(int(count))}, click to list drawn | whole handler and redraw "
                    f"{fmt_ms(n)} | a bare EDIT of the same size given the same text (made before), {fmt_ms(b)} | "
                    f"{n / b:.2f}× its time | ≤ 1.5× | {verdict(n / b, 1.5)} |")
    for count, r in kr.items():
        n, b = r["radi"]["ms"], r["niz"]["ms"]
        rows.append(f"| \"radi\" item 0 at {power(int(count))}, click to sorted list drawn | whole handler and "
                    f"redraw {fmt_ms(n)} | \"kreiraj\" at the same count, in turn with it: {fmt_ms(b)} | "
                    f"{n / b:.2f}× its time | ≤ 1.2× | {verdict(n / b, 1.2)} |")
    # A list has 3.9 characters an element: 1.9 digits on average, two spaces.
    floor_text = (f"the bare EDIT alone at {FLOOR_COUNT:,} elements (about {round(3.9 * FLOOR_COUNT, -3):,.0f} "
                  f"characters) takes {fmt_ms(floor_ms)}" if floor_ms is not None else "not run (--quick)")
    for count in ("10^6", "10^7"):
        rows.append(f"| \"kreiraj\" and the sort at {count} | not measurable under wine | wine's EDIT is the floor: "
                    f"it sets and draws a line in time quadratic in its length; {floor_text} | — | ≤ 1.5×, ≤ 1.2× "
                    f"| not measurable |")
    return "\n".join(rows) + "\n"


def put_into_readme(readme, text):
    """The table in the README's section of the Windows figures, after its words."""
    with open(readme) as f:
        content = f.read()
    head = "## Performance on Windows, under wine\n"
    if head in content:
        start = content.index(head)
        end = content.find("\n## ", start + len(head))
        end = len(content) if end < 0 else end + 1
        table_at = content.find("| work |", start, end)
        if table_at < 0:
            raise SystemExit(f"{readme}: no table in the section {head.strip()!r}")
        table_end = content.find("\n\n", table_at)
        table_end = end if table_end < 0 or table_end > end else table_end + 1
        content = content[:table_at] + text + content[table_end:]
    else:
        raise SystemExit(f"{readme} has no section {head.strip()!r}")
    with open(readme, "w") as f:
        f.write(content)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--niz", required=True)
    p.add_argument("--bare", required=True)
    p.add_argument("--watch", required=True)
    p.add_argument("--prefix", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--quick", action="store_true")
    p.add_argument("--readme", help="puts the table into this file's section of the Windows figures")
    args = p.parse_args()
    args.runs, args.reps, args.counts = (5, 3, COUNTS[:1]) if args.quick else (21, 9, COUNTS)
    wine_server(args.prefix)
    try:
        print("winbench: start to first drawn window", file=sys.stderr)
        st = start(args)
        print("winbench: kreiraj and the sort, click to list drawn", file=sys.stderr)
        kr = kreiraj(args)
        floor_ms = None if args.quick else floor(args)
    finally:
        subprocess.run(["wineserver", "-k"], timeout=60)
    for name, data in (("start", st), ("kreiraj", kr), ("floor", {"count": FLOOR_COUNT, "ms": floor_ms})):
        with open(os.path.join(args.out, f"windows-{name}.json"), "w") as f:
            json.dump(data, f, indent=1)
    text = table(st, kr, floor_ms, args.quick)
    with open(os.path.join(args.out, "windows-table.md"), "w") as f:
        f.write(text)
    if args.readme:
        put_into_readme(args.readme, text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
