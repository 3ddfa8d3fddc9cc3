"""Tab into the list with Debian's Orca listening: from the key to the first
words Orca speaks of the list, for niz at each count asked and for a GTK 3
window with the same controls (bench/gtk_form.py) holding niz's own list of
10^4 elements, all in the same run. Needs DISPLAY (tools/bench runs it in Xvfb).
  orca_bench.py NIZ_EXE COUNT... [--reps N]   prints JSON
Each program runs on a private accessibility desktop with an Orca of its own:
type the count, Tab to "kreiraj", press it, then N times Tab into the list and
Shift+Tab back out."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "a11y"))
from atspi_session import Session, app_of, wait_for  # noqa: E402
from orca_session import Orca, OrcaCannotStart, seconds_of_day  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)
GTK_COUNT = 10_000  # GTK 3 caps an entry at 65,534 characters


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30, capture_output=True,
                          text=True).stdout


def run(session, command, count, reps, list_of):
    """One program, one Orca: the list's start and its length in characters,
    the seconds from each Tab into the list to the first words spoken after it
    (not the key's own echo), and those words."""
    import pyatspi
    home = tempfile.mkdtemp(prefix="niz-home-")
    proc = subprocess.Popen(command, env=dict(session.env, HOME=home, LC_ALL="C.UTF-8"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    orca = None
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for(lambda: app_of(desktop, proc.pid), 30, "the program on the bus")
        orca = Orca(session.env)
        orca.wait_ready(desktop)
        window = xdo("search", "--sync", "--onlyvisible", "--name", "^Form1$").split()[0]
        xdo("windowfocus", "--sync", window)
        time.sleep(1)
        xdo("type", "--delay", "50", str(count))
        for key in ("Tab", "space"):
            xdo("key", key)
            time.sleep(1)
        text, chars = wait_for(lambda: list_of(app), 120, "the list")
        gap = 1.5 if count <= 10**5 else 3.0  # Orca's own work after the words grows with the text
        tabs = []  # (Tab into the list, Shift+Tab out of it)
        for _ in range(reps):
            into = time.time()
            xdo("key", "Tab")
            time.sleep(gap)
            tabs.append((into, time.time()))
            xdo("key", "shift+Tab")
            time.sleep(gap)
        orca.stop(wake=lambda: xdo("key", "shift"))
        said = orca.speech()
    finally:
        if orca is not None:
            if orca.proc.poll() is None:
                orca.proc.kill()
                orca.proc.wait()
            orca.remove()
        proc.terminate()
        proc.wait(timeout=30)
        shutil.rmtree(home, ignore_errors=True)
    delays, words = [], []
    for into, out in tabs:
        start, end = seconds_of_day(into), seconds_of_day(out)
        after = [(t, w) for t, w in said if start <= t < end and w != "tab "]  # not the key's echo
        if after:
            delays.append(after[0][0] - start)
            words.append(after[0][1])
    return text, chars, delays, words


def edit2_text(app):
    # A read gives at most a megabyte of the list at once: its length is asked.
    t = app[0][3].queryText()
    return (t.getText(0, -1), t.characterCount) if t.characterCount > 0 else None


def gtk_list_text(app):
    # The window's grid holds its controls; the list's entry is the one with the longest text.
    best = None
    for acc in pyatspi_walk(app):
        try:
            t = acc.queryText()
        except NotImplementedError:
            continue
        if t.characterCount > 1000:
            best = (t.getText(0, -1), t.characterCount)
    return best


def pyatspi_walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc[i]
        if child is not None:
            yield from pyatspi_walk(child)


def row(who, count, chars, delays, words, reps):
    return {"who": who, "count": count, "chars": chars, "reps": reps, "heard": len(delays),
            "median_s": statistics.median(delays) if delays else None, "delays_s": delays,
            "first_words": words[0][:80] if words else ""}


def main(argv):
    reps = 5
    if "--reps" in argv:
        i = argv.index("--reps")
        reps = int(argv[i + 1])
        argv = argv[:i] + argv[i + 2:]
    exe, counts = argv[1], [int(c) for c in argv[2:]]
    rows = []
    # One private desktop for every run: the client library joins one bus
    # for the life of the process.
    error = None
    with Session() as session:
        os.environ.update(session.env)
        try:
            measure(session, exe, counts, reps, rows)
        except OrcaCannotStart as e:
            error = f"Orca cannot start: {e}"
        except (IndexError, NotImplementedError, AssertionError) as e:
            # The list not found on the bus, or not as text: the row says so
            # rather than the run ending without the rows after it.
            error = f"the list is not read through the bus ({type(e).__name__}: {e})"
    json.dump({"rows": rows, "error": error}, sys.stdout, indent=1)
    print()


def measure(session, exe, counts, reps, rows):
    # niz's own list of 10^4 first, then the GTK window holding the same text.
    text, chars, delays, words = run(session, [exe], GTK_COUNT, reps, edit2_text)
    assert len(text) == chars, "the list of 10^4 is not read whole"
    rows.append(row("niz", GTK_COUNT, chars, delays, words, reps))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
    try:
        gtk = ["/usr/bin/python3", os.path.join(HERE, "gtk_form.py"), f.name]
        gtext, gchars, delays, words = run(session, gtk, GTK_COUNT, reps, gtk_list_text)
        assert gtext == text, "the GTK entry does not hold niz's list"
        rows.append(row("gtk", GTK_COUNT, gchars, delays, words, reps))
    finally:
        os.unlink(f.name)
    for count in counts:
        if count != GTK_COUNT:
            _, chars, delays, words = run(session, [exe], count, reps, edit2_text)
            rows.append(row("niz", count, chars, delays, words, reps))


if __name__ == "__main__":
    main(sys.argv)
