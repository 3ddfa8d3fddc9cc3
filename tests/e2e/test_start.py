"""How the program starts: with an input method in every locale it speaks and
nothing on stderr, and without a display with one line that says which."""

import os
import subprocess
import sys
import unittest

from Xlib import XK, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nizdriver import SENTINEL, Niz, get_clipboard, set_clipboard, xdo  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")


def locale_env(lang, **more):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANGUAGE", "XMODIFIERS", "XCOMPOSEFILE")}
    env.update(LANG=lang, NO_AT_BRIDGE="1", **more)
    return env


def give_the_keyboard_a_dead_acute():
    """Puts dead_acute on a free key of the display, as a keyboard layout with
    dead keys has it (xdotool would map it only for the moment of its press)."""
    d = display.Display()
    try:
        first = d.display.info.min_keycode
        mapping = d.get_keyboard_mapping(first, d.display.info.max_keycode - first + 1)
        dead = XK.string_to_keysym("dead_acute")
        if any(dead in syms for syms in mapping):
            return
        free = max(first + i for i, syms in enumerate(mapping) if not any(syms))
        d.change_keyboard_mapping(free, [(dead, dead)])
        d.sync()
    finally:
        d.close()


class InputMethodTest(unittest.TestCase):
    # The locale, and what dead acute then e gives: the composed letter where
    # Xlib's tables give the locale a compose table; where they give none
    # (Debian 12's libX11 lists sr_RS.UTF-8@latin without one), the method still
    # takes the dead key as a dead key. Without an input method FLTK types it as
    # the spacing accent, "´".
    LOCALES = [("C.UTF-8", "é"), ("en_US.UTF-8", "é"), ("sr_RS.UTF-8", "é"), ("sr_RS.UTF-8@latin", "e")]

    def test_every_locale_opens_an_input_method_and_writes_nothing_to_stderr(self):
        give_the_keyboard_a_dead_acute()
        for lang, composed in self.LOCALES:
            with self.subTest(lang=lang):
                niz = Niz(EXE, env=locale_env(lang))
                try:
                    # Keys go to the input method once the window has the focus,
                    # as a window manager gives it; Edit1 has the form's. (No
                    # clicks: xdotool's synchronous move waits 15 s for a pointer
                    # already where it is sent.)
                    xdo("windowfocus", "--sync", niz.wid)
                    xdo("key", "Cyrillic_a", "dead_acute", "e", "scaron")
                    set_clipboard(SENTINEL)
                    niz.key("ctrl+a", "ctrl+c")
                    niz.sync()
                    self.assertEqual(get_clipboard(), "а" + composed + "š")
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
                env = locale_env("sr_RS.UTF-8@latin")
                env.pop("DISPLAY", None)
                if value is not None:
                    env["DISPLAY"] = value
                r = subprocess.run([EXE], env=env, capture_output=True, text=True, timeout=30)
                self.assertEqual((r.returncode, r.stderr, r.stdout), (1, message, ""))


if __name__ == "__main__":
    unittest.main()
