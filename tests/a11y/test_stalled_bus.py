"""The program on an accessibility desktop (tests/a11y/atspi_session.py) whose
registry, bus or screen reader stops answering once the program is on it
(stopped with SIGSTOP, as a hung process is): the window keeps taking keys and
answering the window manager, and once the stalled peer runs again the screen
reader hears the keys again. The screen reader is a small AT-SPI client that
says each key it hears (this file run with --listen). Needs DISPLAY."""

import os
import signal
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from atspi_session import LAUNCHER, REGISTRY, Session, app_of  # noqa: E402
from nizdriver import SENTINEL, Niz, get_clipboard, set_clipboard, wait_for, xdo  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")

# Typed while the peer is stalled: enough keys that half a second lost on each
# press and release (what the bus bridge waits for an answer) would keep the
# window from answering within LIVELY seconds. No 9: that key is typed once the
# peer runs again, so that the listener's word for it can only be for a key
# typed then.
TYPED = "12345678012345678012345"
LIVELY = 10


def listen(pid):
    """The screen reader: says "on the bus" once the program of that process is
    there with its window, and "press K" / "release K" for each key it hears;
    it takes "=" for itself (the window never sees it)."""
    import warnings
    warnings.simplefilter("ignore")
    import pyatspi
    from gi.repository import GLib

    def heard(event):
        kind = "press" if event.type == pyatspi.KEY_PRESSED_EVENT else "release"
        print(kind, event.event_string, flush=True)
        return event.event_string == "="

    pyatspi.Registry.registerKeystrokeListener(heard, mask=0)
    desktop = pyatspi.Registry.getDesktop(0)

    def look():
        if app_of(desktop, pid) is None:
            return True
        print("on the bus", flush=True)
        return False

    GLib.timeout_add(50, look)
    pyatspi.Registry.start()


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


class Listener:
    """The screen reader's process and the lines it has said so far."""

    def __init__(self, env, pid):
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--listen", str(pid)],
                                     env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.decode().rstrip("\n"))

    def said(self, line):
        return line in self.lines

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGCONT)
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=10)
        self.proc.stdout.close()


class StalledPeerTest(unittest.TestCase):
    def setUp(self):
        self.session = Session().__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        env = dict(self.session.env, LC_ALL="C.UTF-8")
        self.niz = Niz(EXE, env=env)
        self.addCleanup(self.niz.kill)
        self.listener = Listener(env, self.niz.proc.pid)
        self.addCleanup(self.listener.stop)
        wait_for(lambda: self.listener.said("on the bus"), timeout=30, what="the program on the bus")

    def peer(self, which):
        if which == "registry":
            return next(p.pid for p in self.session.procs if p.args[0] == REGISTRY)
        if which == "bus":
            launcher = next(p.pid for p in self.session.procs if p.args[0] == LAUNCHER)
            return children(launcher)[0]
        return self.listener.proc.pid

    def stall(self, which):
        pid = self.peer(which)
        os.kill(pid, signal.SIGSTOP)
        # Ended or not, the peer runs again before the desktop is taken down.
        self.addCleanup(os.kill, pid, signal.SIGCONT)
        return pid

    def text(self):
        """The focused box's text, copied out without a click."""
        set_clipboard(SENTINEL)
        xdo("key", "ctrl+a", "ctrl+c")
        self.niz.sync(timeout=LIVELY)
        return get_clipboard()

    def check(self, which):
        niz = self.niz
        niz.click("Edit1")

        # The program tells the keys itself (not only the listener hears them):
        # a "=" the listener takes never reaches the box.
        def told():
            xdo("key", "ctrl+a", "BackSpace", "4", "equal")
            return self.listener.said("release =") and self.text() == "4"
        wait_for(told, timeout=30, what="the program to tell its keys")
        pid = self.stall(which)

        # The box keeps the focus and the pointer stays: no click, which would
        # wait for a pointer already there to move.
        started = time.monotonic()
        xdo("key", "ctrl+a", "BackSpace")
        xdo("type", "--delay", "2", "--", TYPED)
        niz.sync(timeout=LIVELY)
        took = time.monotonic() - started
        print(f"\n  {len(TYPED) + 2} keys with the {which} stalled: the window answered after "
              f"{took * 1000:.0f} ms", file=sys.stderr)
        self.assertEqual(self.text(), TYPED)

        os.kill(pid, signal.SIGCONT)
        # Once the peer answers again, the listener hears keys again: a 9,
        # typed until one is heard, the first perhaps still going straight on.
        end = time.monotonic() + 30
        while not self.listener.said("press 9") and time.monotonic() < end:
            xdo("key", "9")
            niz.sync(timeout=LIVELY)
            time.sleep(0.2)
        self.assertTrue(self.listener.said("press 9"), self.listener.lines[-10:])

        self.assertEqual(niz.close(), 0)
        told = niz.proc.stderr.read().decode(errors="replace").splitlines()
        said = [line for line in told if line.startswith("niz: ")]
        self.assertEqual(len(said), 1, told)
        self.assertIn("registry", said[0])

    def test_a_stalled_registry(self):
        self.check("registry")

    def test_a_stalled_bus(self):
        self.check("bus")

    def test_a_stalled_screen_reader(self):
        self.check("screen reader")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--listen"]:
        listen(int(sys.argv[2]))
    else:
        unittest.main()
