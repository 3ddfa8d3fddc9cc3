"""Drives a running niz from outside, as a person would: xdotool for the mouse
and keyboard, xclip for reading texts through the clipboard, python3-xlib for
what a window manager would send. Needs DISPLAY."""

import os
import re
import subprocess
import time

from Xlib import X, display
from Xlib.protocol import event

# Designed layout (pixels at 96 per inch, in the window's client area).
CONTROLS = {
    "Edit1": (176, 24, 41, 21),
    "Button1": (328, 24, 73, 25),
    "Edit2": (24, 80, 617, 21),
    "Edit3": (160, 184, 401, 21),
    "Edit4": (512, 208, 49, 21),
    "Edit5": (512, 232, 49, 21),
    "Edit6": (512, 264, 49, 21),
    "Button2": (48, 368, 137, 41),
}
RESULT_BOX = ["Edit3", "Edit4", "Edit5", "Edit6"]
SENTINEL = "\x01nothing was copied\x01"


def run(*args, timeout=20, input=None):
    return subprocess.run(list(args), check=True, capture_output=True, text=True,
                          timeout=timeout, input=input).stdout


def xdo(*args, timeout=20):
    return run("xdotool", *[str(a) for a in args], timeout=timeout)


def find_windows(name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                       capture_output=True, text=True, timeout=20)
    return [int(w) for w in r.stdout.split()]


def wait_for(predicate, timeout=15, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


_connection = None


def _display():
    """The driver's own connection; it hears what is sent to the root window."""
    global _connection
    if _connection is None:
        _connection = display.Display()
        _connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        _connection.sync()
    return _connection


def clipboard_owner():
    d = _display()
    owner = d.get_selection_owner(d.intern_atom("CLIPBOARD"))
    return getattr(owner, "id", owner)


def pointer_position():
    p = _display().screen().root.query_pointer()
    return p.root_x, p.root_y


def set_clipboard(text):
    # xclip keeps serving the selection from a background child, which may take
    # the clipboard only after xclip itself has returned.
    before = clipboard_owner()
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(),
                   check=True, timeout=20)
    wait_for(lambda: clipboard_owner() not in (before, X.NONE), what="xclip to take the clipboard")


def get_clipboard(timeout=30):
    r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                       timeout=timeout)
    return r.stdout.decode("utf-8", "surrogateescape")


class Niz:
    """One running program and its main window."""

    def __init__(self, exe, env=None, dpi=96, wrapper=(), args=()):
        """wrapper: a command the program runs under (strace and its options);
        args: the program's own arguments."""
        self.exe = exe
        self.scale = dpi / 96
        self.title = title_of(exe)
        self.proc = subprocess.Popen([*wrapper, exe, *args], env=env or os.environ.copy(),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.wid = wait_for(lambda: self._own_window("^Form1$"), what="the main window")
        geo = xdo("getwindowgeometry", "--shell", self.wid)
        vals = dict(line.split("=", 1) for line in geo.split())
        self.x, self.y = int(vals["X"]), int(vals["Y"])
        self.width, self.height = int(vals["WIDTH"]), int(vals["HEIGHT"])

    def _own_window(self, name):
        if self.proc.poll() is not None:
            raise AssertionError(f"niz exited with {self.proc.returncode}: "
                                 f"{self.proc.stderr.read().decode(errors='replace')}")
        wins = find_windows(name)
        return wins[0] if wins else None

    def s(self, v):
        return int(round(v * self.scale))

    def click_at(self, x, y):
        # mousemove --sync waits for the pointer to move, for up to 15 s when it
        # already stands there (as on a second click at the same place).
        x, y = self.x + self.s(x), self.y + self.s(y)
        if pointer_position() != (x, y):
            xdo("mousemove", "--sync", x, y)
        # Without --delay 0, xdotool sleeps 100 ms after the click it has sent.
        xdo("click", "--delay", "0", 1)

    def click(self, control):
        l, t, w, h = CONTROLS[control]
        self.click_at(l + w / 2, t + h / 2)

    def select_item(self, index):
        # Each item stands on the line of its result box; the button is at the left.
        _, t, _, h = CONTROLS[RESULT_BOX[index]]
        self.click_at(50, t + h / 2)

    def key(self, *keys):
        xdo("key", "--clearmodifiers", *keys)

    def type_into(self, control, text):
        """Replaces the text of an edit box with text, typed as keys."""
        self.click(control)
        self.key("ctrl+a", "BackSpace")
        if text:
            xdo("type", "--delay", "2", "--", text)

    def paste_into(self, control, text):
        """Replaces the text of an edit box with text, pasted from the clipboard."""
        set_clipboard(text)
        self.click(control)
        self.key("ctrl+a", "BackSpace", "ctrl+v")

    def read(self, control):
        """The text of an edit box, copied out through the clipboard ('' when
        nothing could be selected)."""
        set_clipboard(SENTINEL)
        self.click(control)
        self.key("ctrl+a", "ctrl+c")
        self.sync()  # the copy is done, or there was nothing to copy
        text = get_clipboard()
        return "" if text == SENTINEL else text

    def press(self, control):
        self.click(control)
        self.sync()

    def sync(self, timeout=60):
        """A round trip through the program itself: it answers the window
        manager's ping only once it has handled the events queued before it.
        What another connection sent is queued before the ping only once that
        connection has had a round trip of its own (sync, not flush): the
        server takes each client's requests in its own time."""
        d = _display()
        protocols, ping = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("_NET_WM_PING")
        self._stamp = getattr(self, "_stamp", 0) + 1
        win = d.create_resource_object("window", self.wid)
        win.send_event(event.ClientMessage(window=win, client_type=protocols,
                                           data=(32, [ping, self._stamp, self.wid, 0, 0])))
        d.flush()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            while d.pending_events():
                e = d.next_event()
                if (e.type == X.ClientMessage and e.client_type == protocols
                        and list(e.data[1][:2]) == [ping, self._stamp]):
                    return
            time.sleep(0.005)
        raise AssertionError("the program did not answer the ping")

    def error_box(self, timeout=15):
        return wait_for(lambda: self._own_window(f"^{re.escape(self.title)}$"),
                        timeout=timeout, what="the error box")

    def error_text(self, box):
        """Caption and text of the error box, as its Ctrl+C gives them."""
        set_clipboard(SENTINEL)
        xdo("windowfocus", "--sync", box)
        self.key("ctrl+c")
        return get_clipboard()

    def close_error_box(self, box, key="Return"):
        xdo("windowfocus", "--sync", box)
        self.key(key)
        wait_for(lambda: box not in find_windows("."), what="the error box to close")

    def screenshot(self, path):
        run("import", "-window", str(self.wid), path, timeout=60)

    def close(self, timeout=20):
        ask_to_close(self.wid)
        return self.proc.wait(timeout=timeout)

    def kill(self):
        """Ends the program if it still runs, and lets go of its output."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()


def ask_to_close(wid):
    """Asks a top-level window to close the way a window manager's close button
    does: a WM_DELETE_WINDOW client message. Plain Xvfb runs no window manager."""
    d = display.Display()
    try:
        window = d.create_resource_object("window", wid)
        message = event.ClientMessage(
            window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        d.sync()
    finally:
        d.close()


def title_of(exe):
    name = os.path.basename(exe)
    dot = name.rfind(".")
    if dot > 0:
        name = name[:dot]
    return name[:1] + name[1:].lower()


def parse_list(text, leading):
    """The numbers of a list text that must be `leading` spaces before the first
    number and two between numbers."""
    if text == "":
        return []
    assert text.startswith(" " * leading) and not text.startswith(" " * (leading + 1)), repr(text[:20])
    body = text[leading:]
    parts = body.split("  ")
    assert all(re.fullmatch(r"0|-?[1-9][0-9]*", p) for p in parts), repr(text[:200])
    return [int(p) for p in parts]
