"""How the program starts: with an input method in every locale it speaks and
nothing on stderr, and without a display with one line that says which."""

import os
import subprocess
import sys
import unittest

from Xlib import XK, X, display
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nizdriver import SENTINEL, Niz, get_clipboard, set_clipboard, xdo  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")


def locale_env(**variables):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "XMODIFIERS", "XCOMPOSEFILE")}
    env.update(NO_AT_BRIDGE="1", **variables)
    return env


def give_the_keyboard(*names):
    """Puts each keysym on a key of its own, as a keyboard layout with them has
    it, and gives each one's key code. xdotool maps every such keysym onto one
    scratch key for the moment of its press, whatever the keyboard holds: a
    program that reads a key after the next remapping (a loaded machine) takes
    it for another one."""
    for group in ("cyrillic", "latin2", "xkb"):  # else their names give no keysym (0)
        XK.load_keysym_group(group)
    d = display.Display()
    try:
        first = d.display.info.min_keycode
        mapping = d.get_keyboard_mapping(first, d.display.info.max_keycode - first + 1)
        free = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        codes = []
        for name in names:
            sym = XK.string_to_keysym(name)
            assert sym != X.NoSymbol, name
            unshifted = [first + i for i, syms in enumerate(mapping) if syms and syms[0] == sym]
            code = unshifted[0] if unshifted else free.pop()
            if not unshifted:
                d.change_keyboard_mapping(code, [(sym, sym)])
            codes.append(code)
        d.sync()
        return codes
    finally:
        d.close()


def press_keys(codes):
    """Presses and releases each key in turn, as a person types them: no
    keyboard mapping changes on the way."""
    d = display.Display()
    try:
        for code in codes:
            xtest.fake_input(d, X.KeyPress, code)
            xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
    finally:
        d.close()


class InputMethodTest(unittest.TestCase):
    # Every locale the program speaks, as LANG names them. Dead acute then e
    # gives "é" through the input method's compose table; without an input
    # method FLTK types the dead key as the spacing accent, "´e", and with
    # Xlib's own taking sr_RS.UTF-8@latin for another character set, "Ã©".
    # LC_ALL and LC_CTYPE come before LANG.
    LOCALES = [{"LANG": "C.UTF-8"}, {"LANG": "en_US.UTF-8"}, {"LANG": "sr_RS.UTF-8"},
               {"LANG": "sr_RS.UTF-8@latin"}, {"LANG": "sr_RS@latin"},
               {"LANG": "en_US.UTF-8", "LC_ALL": "sr_RS.UTF-8@latin"},
               {"LANG": "C.UTF-8", "LC_CTYPE": "sr_RS.UTF-8@latin"}]

    def test_every_locale_opens_an_input_method_and_writes_nothing_to_stderr(self):
        keys = give_the_keyboard("Cyrillic_a", "dead_acute", "e", "scaron")
        for variables in self.LOCALES:
            with self.subTest(**variables):
                niz = Niz(EXE, env=locale_env(**variables))
                try:
                    # Keys go to the input method once the window has the focus,
                    # as a window manager gives it; Edit1 has the form's. (No
                    # clicks: xdotool's synchronous move waits 15 s for a pointer
                    # already where it is sent.)
                    xdo("windowfocus", "--sync", niz.wid)
                    press_keys(keys)
                    set_clipboard(SENTINEL)
                    niz.key("ctrl+a", "ctrl+c")
                    niz.sync()
                    self.assertEqual(get_clipboard(), "аéš")
                    self.assertEqual(niz.close(), 0)
                    self.assertEqual(niz.proc.stderr.read().decode(errors="replace"), "")
                finally:
                    niz.kill()


def free_display_number():
    """A display number no X server listens on here."""
    # Far above those that Xvfb -displayfd hands out from 0 up for the tests beside.
    return next(n for n in range(5000, 6000) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                and not os.path.exists(f"/tmp/.X{n}-lock"))


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_one_line_names_it_and_the_status_is_1(self):
        n = free_display_number()
        cases = [
            (None, "niz: cannot open display: DISPLAY is not set\n"),
            ("", "niz: cannot open display: DISPLAY is not set\n"),
            (f":{n}", f'niz: cannot open display ":{n}"\n'),
            (f":{n}.0", f'niz: cannot open display ":{n}.0"\n'),
            ("not a display", 'niz: cannot open display "not a display"\n'),
        ]
        for value, message in cases:
            with self.subTest(display=value):
                env = locale_env(LANG="sr_RS.UTF-8@latin")
                env.pop("DISPLAY", None)
                if value is not None:
                    env["DISPLAY"] = value
                r = subprocess.run([EXE], env=env, capture_output=True, text=True, timeout=30)
                self.assertEqual((r.returncode, r.stderr, r.stdout), (1, message, ""))


if __name__ == "__main__":
    unittest.main()
