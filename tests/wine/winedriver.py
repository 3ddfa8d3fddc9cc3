"""Drives niz.exe under wine as tests/e2e/nizdriver.py drives the Linux program:
xdotool and xclip reach a wine window as they reach any X window. What wine does
not give to X (the message box's Ctrl+C, the controls' texts and accessible
names) is read from outside by winprobe.exe, a test client in the same prefix.
Needs DISPLAY and the environment of with-wine.sh."""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import nizdriver  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.error import BadWindow  # noqa: E402
from nizdriver import CONTROLS, wait_for  # noqa: E402

PROBE = os.environ.get("NIZ_WINPROBE", "build-windows/tests/wine/winprobe.exe")
MESSAGE_BOX_CLASS = "#32770"
MENU_CLASS = "#32768"


def wine(*args, timeout=60, env=None):
    return subprocess.run(["wine", *[str(a) for a in args]], capture_output=True, text=True,
                          timeout=timeout, env=env, check=True).stdout


def probe(title=None, limit=None, automation=False):
    """The visible top-level windows of the prefix (those titled `title`), each
    with its controls, as winprobe.exe reads them (each text cut to its first
    `limit` units; with `automation`, list boxes also as UI Automation reads them)."""
    args = ((["--text-limit", limit] if limit is not None else []) + (["--automation"] if automation else [])
            + ([title] if title is not None else []))
    return json.loads(wine(PROBE, *args))


def clipboard(limit=None):
    """The clipboard's text as a program of the prefix pastes it (its first
    `limit` units) and its whole length."""
    return json.loads(wine(PROBE, *(["--text-limit", limit] if limit is not None else []), "--clipboard"))


class WineNiz(nizdriver.Niz):
    """One running niz.exe under wine and its main window."""

    def __init__(self, exe, env=None, dpi=96, args=()):
        super().__init__(exe, env=env, dpi=dpi, wrapper=("wine",), args=args)
        self.x, self.y = self.origin()

    def origin(self):
        """Where the window's client area is on the screen, from the X server
        itself: under a reparenting window manager, xdotool counts the frame twice."""
        d = nizdriver._display()
        window = d.create_resource_object("window", self.wid)
        at = window.translate_coords(d.screen().root, 0, 0)
        return -at.x, -at.y

    def has_the_keyboard(self):
        """Whether X gives keys to the form or its error box. Wine takes the
        focus itself when the window manager offers it (WM_TAKE_FOCUS), once
        the program reads its events: until then, on a loaded machine, keys go
        to the window manager's own window and are lost."""
        focus = nizdriver._display().get_input_focus().focus
        if isinstance(focus, int) or focus.id in (X.NONE, X.PointerRoot):
            return False
        try:
            return focus.id == self.wid or focus.get_wm_name() == self.title
        except BadWindow:  # gone since it was asked
            return False

    def key(self, *keys):
        wait_for(self.has_the_keyboard, what="the program to have the keyboard")
        super().key(*keys)

    def type(self, text):
        """Types text as keys into the window that has the focus."""
        wait_for(self.has_the_keyboard, what="the program to have the keyboard")
        nizdriver.xdo("type", "--delay", "2", "--", text)

    def form(self, limit=None, automation=False):
        forms = [w for w in probe("Form1", limit, automation) if w["class"] != MESSAGE_BOX_CLASS]
        assert len(forms) == 1, forms
        return forms[0]

    def control(self, name, form=None):
        """The control at the designed place of `name` (scaled), as the probe reads it."""
        want = [self.s(v) for v in CONTROLS[name]]
        for c in (form or self.form())["children"]:
            if all(abs(a - b) <= 1 for a, b in zip(c["rect"], want)):
                return c
        raise AssertionError(f"no control at the place of {name} ({want})")

    def read(self, control, limit=None):
        """The text of an edit box (its first `limit` units), as a screen reader reads it."""
        return self.control(control, self.form(limit))["text"]

    def message_box(self):
        boxes = [w for w in probe(self.title) if w["class"] == MESSAGE_BOX_CLASS]
        return boxes[0] if boxes else None

    def error_text(self, box):
        """Caption and text of the error box, read from its controls (wine's box
        copies nothing on Ctrl+C)."""
        found = wait_for(self.message_box, what="the message box's controls")
        return "\n".join([found["title"]] + [c["text"] for c in found["children"] if c["text"]])

    def menus(self):
        return [w for w in probe() if w["class"] == MENU_CLASS]
