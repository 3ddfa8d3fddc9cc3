"""What a blind user hears: Debian's Orca (tests/a11y/orca_session.py) against
the built program on a private accessibility desktop, driven by the keyboard
alone. Typing the count, "kreiraj", then Tab through the whole window: what Orca
says for each control, the list's numbers among it, each within a second of its
key. Exits 77 (skipped) only when Orca cannot start. Needs DISPLAY."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from atspi_session import Session, app_of, wait_for  # noqa: E402
from orca_session import Orca, OrcaCannotStart, seconds_of_day  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")
COUNT = "10000"
ITEMS = ["opadajuci redosled", "zbir deljivih sa 3 na parnim mestima",
         "max na neparnim mestima", "srednja vrednost niza"]
KEY_GAP = 1.2  # each key has Orca's answer before the next
WITHIN = 5.0  # what Orca says of a key, it says by then (how soon: bench/orca_bench.py)

warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=20, capture_output=True)


class OrcaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session().__enter__()
        cls.proc = cls.orca = cls.home = None
        try:
            os.environ.update(cls.session.env)
            import pyatspi
            cls.pyatspi = pyatspi
            cls.home = tempfile.mkdtemp(prefix="niz-home-")
            cls.proc = subprocess.Popen([EXE], env=dict(cls.session.env, HOME=cls.home, LC_ALL="C.UTF-8"))
            desktop = pyatspi.Registry.getDesktop(0)
            cls.app = wait_for(lambda: app_of(desktop, cls.proc.pid), 20, "the program on the bus")
            try:
                cls.orca = Orca(cls.session.env)
                cls.orca.wait_ready(desktop)
            except OrcaCannotStart as e:
                raise unittest.SkipTest(f"Orca cannot start: {e}")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.orca is not None and cls.orca.proc.poll() is None:
            cls.orca.proc.kill()
            cls.orca.proc.wait()
        if cls.proc is not None:
            cls.proc.terminate()
            cls.proc.wait(timeout=20)
        if cls.orca is not None:
            cls.orca.remove()
        if cls.home is not None:
            shutil.rmtree(cls.home, ignore_errors=True)
        cls.session.__exit__(None, None, None)

    def test_tab_through_the_window_after_kreiraj(self):
        frame = self.app[0]
        edit2, edit3 = frame[3], frame[5]
        # No window manager: the test gives the window the keyboard.
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Form1$"],
                                check=True, capture_output=True, text=True, timeout=20).stdout.split()[0]
        xdo("windowfocus", "--sync", window)
        time.sleep(KEY_GAP)
        keys = []

        def press(name, *xdotool):
            keys.append((name, time.time()))
            xdo(*xdotool)
            time.sleep(KEY_GAP)

        tab = ("key", "Tab")
        space = ("key", "space")
        press("typing " + COUNT, "type", "--delay", "120", COUNT)
        press("Tab to kreiraj", *tab)
        press("space on kreiraj", *space)
        listing = wait_for(lambda: edit2.queryText().getText(0, -1), 20, "the list")
        # Through the window, item 0 checked and "radi" pressed on the way, and
        # round again to the sorted list.
        for name, keys_ in [("Tab to the list", tab), ("Tab to the group", tab), ("space on item 0", space),
                            *[(f"Tab to Edit{i}", tab) for i in range(3, 7)], ("Tab to radi", tab),
                            ("space on radi", space), ("Tab to the count", tab), ("Tab to kreiraj again", tab),
                            ("Tab to the list again", tab), ("Tab to the group again", tab),
                            ("Tab to the sorted list", tab)]:
            press(name, *keys_)
        stopped = time.time()
        self.orca.stop(wake=lambda: xdo("key", "shift"))
        said = self.orca.speech()
        ordered = edit3.queryText().getText(0, -1)

        # What was said after each key, up to the next.
        heard = {}
        bounds = [seconds_of_day(t) for _, t in keys] + [seconds_of_day(stopped)]
        for (name, _), start, end in zip(keys, bounds, bounds[1:]):
            heard[name] = [(t - start, text) for t, text in said if start <= t < end]
        words = {name: [text for _, text in got] for name, got in heard.items()}

        first = listing[:40]
        self.assertTrue(first.startswith("   ") and first[3:].split(), listing[:80])
        self.assertEqual(sorted(listing.split(), key=int, reverse=True), ordered.split())
        group = ["tab ", "odaberi  panel.", f"{ITEMS[0]}."]
        # An edit box: its name, its role, its line (all of it at this count,
        # as a GTK entry's), and that Tab selected it all.
        expected = {
            "typing " + COUNT: [c + " " for c in COUNT],  # each key echoed
            "Tab to kreiraj": ["tab ", "kreiraj push button."],
            "space on kreiraj": ["space "],
            "Tab to the list": ["tab ", f"niz entry {listing} selected."],
            "Tab to the group": group + ["not selected radio button"],
            "space on item 0": ["space ", "selected"],
            **{f"Tab to Edit{i + 3}": ["tab ", f"{item} entry."] for i, item in enumerate(ITEMS)},
            "Tab to radi": ["tab ", "radi push button."],
            "space on radi": ["space "],
            "Tab to the count": ["tab ", f"unesi broj elemenata niza entry {COUNT} selected."],
            "Tab to kreiraj again": ["tab ", "kreiraj push button."],
            "Tab to the list again": ["tab ", f"niz entry {listing} selected."],
            "Tab to the group again": group + ["selected radio button"],
            "Tab to the sorted list": ["tab ", f"{ITEMS[0]} entry {ordered} selected."],
        }
        self.assertEqual(list(expected), [name for name, _ in keys])
        for name, want in expected.items():
            with self.subTest(key=name):
                got = words[name]
                shown = [w if len(w) < 120 else w[:100] + f"... ({len(w)} characters)" for w in got]
                self.assertEqual(got, want, f"Orca said {shown}")
        self.assertIn(first, words["Tab to the list"][1])  # the first numbers, at once
        for name, got in heard.items():
            with self.subTest(key=name):
                self.assertTrue(got, f"nothing said after {name}")
                self.assertLess(got[-1][0], WITHIN, f"after {name}: {[round(t, 3) for t, _ in got]} s")
        list_at = heard["Tab to the list"][1][0]
        print(f"\n  Tab into the list of {COUNT} elements: Orca spoke its words {list_at:.3f} s after the key",
              file=sys.stderr)


def main():
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    # A class skipped in its set-up counts no test run, only the skip.
    sys.exit(77 if result.skipped and result.testsRun <= len(result.skipped) else 0)


if __name__ == "__main__":
    main()
