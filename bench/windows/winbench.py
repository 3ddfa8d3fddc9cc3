"""The Windows rows of tools/bench: niz.exe under wine, each work against its
baseline in the same run, watched from outside the same way for both.
  winbench.py --niz EXE --bare EXE --linux NIZ --watch niz_bench_start --prefix DIR
              --out DIR [--quick] [--readme README.md]
Writes windows-*.json and windows-table.md into the out folder and prints the
table. Needs DISPLAY; makes the wine prefix itself (tests/with-wine.sh --init).
The large lists are measured against the Linux program (--linux) in the same
display, in turn with it, watched the same way.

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

    def timed_key(self, key, timeout=600):
        """A key typed into the focused box, from the key to the ping's answer
        and the list boxes' pixels settled."""
        self.key(key)  # the keyboard's owner first (see WineNiz.key), then the timed key
        self.key("BackSpace")
        self.sync()
        return self.settled(lambda: xdo("key", "--clearmodifiers", key), timeout)

    def settled(self, act, timeout):
        before = self.region_hash()
        t0 = time.monotonic()
        act()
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
        return self.settled(lambda: xdo("click", "--delay", "0", 1), timeout)


class LinuxWatched(Watched):
    """The Linux program in the same display, watched the same way."""

    def __init__(self, exe, args=()):
        nizdriver.Niz.__init__(self, exe, args=args)
        self.x, self.y = self.origin()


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


def versus_linux(args):
    """ "kreiraj" and the sort at the large counts, niz.exe under wine and the
    Linux program side by side, in turn; then, at the largest, a key typed at
    the end of the list against a key typed into an empty box (Edit3, the
    system's EDIT until the sort)."""
    result = {}
    for count in args.large:
        niz, linux = Watched(args.niz), None
        try:
            niz.move_to(0, 0)
            niz.type_into("Edit1", str(count))
            linux = LinuxWatched(args.linux)
            linux.move_to(800, 0)
            linux.type_into("Edit1", str(count))
            rows = {"kreiraj": [], "sort": [], "linux_kreiraj": [], "linux_sort": []}
            for _ in range(args.reps):
                for who, prefix in ((niz, ""), (linux, "linux_")):
                    rows[prefix + "kreiraj"].append(who.timed_click("Button1"))
                    who.select_item(0)
                    who.sync()
                    rows[prefix + "sort"].append(who.timed_click("Button2"))
            r = {k: {"ms": statistics.median(v), "runs": v} for k, v in rows.items()}
            if count == args.large[-1]:
                # A fresh list in Edit2 and Edit3 the empty EDIT again.
                niz.kill()
                niz = Watched(args.niz)
                niz.move_to(0, 0)
                niz.type_into("Edit1", str(count))
                niz.press("Button1")
                keys = {"list_key": [], "empty_key": []}
                for _ in range(args.key_reps):
                    niz.click("Edit2")
                    niz.key("End")
                    keys["list_key"].append(niz.timed_key("5"))
                    niz.key("BackSpace")
                    niz.click("Edit3")
                    keys["empty_key"].append(niz.timed_key("5"))
                    niz.key("BackSpace")
                r.update({k: {"ms": statistics.median(v), "runs": v} for k, v in keys.items()})
            result[str(count)] = r
        finally:
            niz.kill()
            if linux:
                linux.kill()
        print(f"winbench: {count} against Linux: " + ", ".join(f"{k} {v['ms']:.0f} ms" for k, v in result[str(count)].items()),
              file=sys.stderr)
    return result


HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# Counts whose list the baseline, wine's EDIT, sets and draws in reasonable time
# (the list boxes are the program's own); it takes time quadratic in a line's
# length (39,000 characters 1.2 s, 117,000 9.4 s, 390,000 not within 120 s), so
# 10^6 and 10^7 are out of its reach. The largest is the floor's own figure,
# measured on the bare EDIT only.
COUNTS = [1000, 10000]
FLOOR_COUNT = 30000
# The list box's counts, against the Linux program.
LARGE = [1000000, 10000000]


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


def window_manager():
    """openbox, as the Windows tests run it: wine takes the keyboard only once a
    window manager offers it (see WineNiz.has_the_keyboard)."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    nizdriver.wait_for(lambda: "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                              capture_output=True, text=True, timeout=10).stdout,
                       what="the window manager")
    return wm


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


def table(st, kr, floor_ms, large):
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
    rows.append(f"| the system's EDIT given a list | — | {floor_text}, quadratic in the line's length: "
                f"the list boxes are of the program's own | — | — | |")
    for count, r in large.items():
        for work, what in (("kreiraj", "\"kreiraj\""), ("sort", "\"radi\" item 0 (the sort)")):
            n, b = r[work]["ms"], r["linux_" + work]["ms"]
            rows.append(f"| {what} at {power(int(count))}, click to list drawn | `niz.exe` under wine {fmt_ms(n)} | "
                        f"the Linux program at the same count, in turn with it, in the same display: {fmt_ms(b)} | "
                        f"{n / b:.2f}× its time | ≤ 2× | {verdict(n / b, 2)} |")
        if "list_key" in r:
            n, b = r["list_key"]["ms"], r["empty_key"]["ms"]
            rows.append(f"| a key typed at the end of the list of {power(int(count))}, key to drawn | {fmt_ms(n)} | "
                        f"a key typed into an empty box (the system's EDIT), in turn with it: {fmt_ms(b)} "
                        f"(medians of {len(r['list_key']['runs'])}) | {n / b:.2f}× its time | ≤ 1.5× | "
                        f"{verdict(n / b, 1.5)} |")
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
    p.add_argument("--linux", required=True, help="the Linux program, the large lists' baseline")
    p.add_argument("--watch", required=True)
    p.add_argument("--prefix", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--quick", action="store_true")
    p.add_argument("--readme", help="puts the table into this file's section of the Windows figures")
    args = p.parse_args()
    args.runs, args.reps, args.counts = (5, 3, COUNTS[:1]) if args.quick else (21, 9, COUNTS)
    args.large, args.key_reps = (LARGE[:1], 5) if args.quick else (LARGE, 21)
    wine_server(args.prefix)
    wm = window_manager()
    try:
        print("winbench: start to first drawn window", file=sys.stderr)
        st = start(args)
        print("winbench: kreiraj and the sort, click to list drawn", file=sys.stderr)
        kr = kreiraj(args)
        floor_ms = None if args.quick else floor(args)
        print("winbench: the list box against the Linux program", file=sys.stderr)
        large = versus_linux(args)
    finally:
        subprocess.run(["wineserver", "-k"], timeout=60)
        wm.terminate()
        wm.wait(timeout=20)
    for name, data in (("start", st), ("kreiraj", kr), ("floor", {"count": FLOOR_COUNT, "ms": floor_ms}),
                       ("large", large)):
        with open(os.path.join(args.out, f"windows-{name}.json"), "w") as f:
            json.dump(data, f, indent=1)
    text = table(st, kr, floor_ms, large)
    with open(os.path.join(args.out, "windows-table.md"), "w") as f:
        f.write(text)
    if args.readme:
        put_into_readme(args.readme, text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
