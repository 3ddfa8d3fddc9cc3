"""End-to-end tests of niz.exe under wine, in a private X display with a window
manager and a private wine prefix (with-wine.sh): the same cases as the Linux
program's, and what only the Windows build has to show (its controls, the
message box, the dialog keys, the system's edit menu)."""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import test_e2e  # noqa: E402
from nizdriver import CONTROLS, get_clipboard, parse_list, pointer_position, set_clipboard, wait_for, xdo  # noqa: E402
from test_e2e import general_text  # noqa: E402
from winedriver import WineNiz, clipboard, wine  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build-windows/niz.exe")

ITEMS = ["opadajuci redosled", "zbir deljivih sa 3 na parnim mestima",
         "max na neparnim mestima", "srednja vrednost niza"]
# The name a screen reader hears for each edit box: the text on its row.
NAMES = {"Edit1": "unesi broj elemenata niza", "Edit2": "niz", "Edit3": ITEMS[0],
         "Edit4": ITEMS[1], "Edit5": ITEMS[2], "Edit6": ITEMS[3]}
# Message box: the icon (a static control showing an icon).
SS_ICON = 0x3
# The list boxes' window class, and the role a screen reader hears for an edit box.
LIST_BOX_CLASS = "TListEdit"
ROLE_SYSTEM_TEXT = 0x2A
UIA_EDIT_CONTROL = 50004


class WineProgramTest(test_e2e.ProgramTest):
    """Every case of the Linux program's end-to-end tests, on niz.exe."""

    def setUp(self):
        self.niz = WineNiz(EXE)


class WindowsTest(test_e2e.ProgramSteps, unittest.TestCase):
    def setUp(self):
        self.niz = WineNiz(EXE)

    def test_the_window_is_made_of_the_systems_controls_in_their_places(self):
        form = self.niz.form()
        classes = {}
        for name in CONTROLS:
            classes[name] = self.niz.control(name, form)["class"].upper()
        self.assertEqual(classes, {n: ("BUTTON" if n.startswith("Button") else "EDIT") for n in CONTROLS})
        texts = sorted(c["text"] for c in form["children"] if c["class"].upper() in ("BUTTON", "STATIC"))
        self.assertEqual(texts, sorted(["unesi broj elemenata niza", "kreiraj", "odaberi ", "radi", *ITEMS]))
        self.assertEqual([c["text"] for c in form["children"] if c["class"].upper() == "EDIT"], [""] * 6)

    def test_the_edit_boxes_have_the_names_of_their_rows(self):
        # As a screen reader asks for them (AccessibleObjectFromWindow): wine's
        # annotation service keeps no name, so under wine they come from the
        # boxes' own answer to WM_GETOBJECT.
        form = self.niz.form()
        self.assertEqual({n: self.niz.control(n, form)["name"] for n in NAMES}, NAMES)

    def test_the_error_box_is_the_systems_modal_stop_box(self):
        self.create("x")
        self.niz.error_box()
        box = wait_for(self.niz.message_box, what="the message box")
        self.assertEqual(box["title"], self.niz.title)
        buttons = [c["text"] for c in box["children"] if c["class"].upper() == "BUTTON"]
        self.assertEqual(buttons, ["OK"])
        self.assertTrue(any(c["class"].upper() == "STATIC" and c["style"] & 0x1F == SS_ICON
                            for c in box["children"]), box["children"])
        self.assertIn("'x' is not a valid integer value.", [c["text"] for c in box["children"]])
        # Modal to the form: the form takes no clicks until the box is closed.
        self.assertFalse(self.niz.form()["enabled"])
        self.niz.close_error_box(self.niz.error_box(), key="space")
        self.assertTrue(self.niz.form()["enabled"])

    def test_keyboard_only(self):
        # The focus starts in Edit1; Tab goes to "kreiraj", the space bar presses it.
        form = self.niz.form()
        self.assertEqual(form["focus"], self.niz.control("Edit1", form)["hwnd"])
        self.niz.type("9")
        self.niz.key("Tab", "space")
        self.niz.sync()
        drawn = parse_list(self.niz.read("Edit2"), leading=3)
        self.assertEqual(len(drawn), 9)
        # Tab to the group, the arrows pick an item, Tab past the result boxes to
        # "radi", Enter presses it.
        self.niz.key("Tab", "Tab", "Down", "Down")
        self.niz.key(*["Tab"] * 5, "Return")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit5"), str(max(drawn[0::2])))
        # Shift+Tab back to Edit1, a bad count, Tab to "kreiraj"; Enter closes the box.
        self.niz.key(*["shift+Tab"] * 8, "ctrl+a", "BackSpace", "minus", "1", "Tab", "space")
        box = self.niz.error_box()
        self.assertIn("Range check error.", self.niz.error_text(box))
        self.niz.close_error_box(box, key="Return")
        self.assertEqual(parse_list(self.niz.read("Edit2"), leading=3), drawn)

    def test_the_mean_takes_the_users_decimal_separator(self):
        self.niz.kill()
        env = os.environ.copy()
        env.update(LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
        self.niz = WineNiz(EXE, env=env)
        self.create("7")
        drawn = parse_list(self.niz.read("Edit2"), leading=3)
        self.run_item(3)
        self.assertEqual(self.niz.read("Edit6"), general_text(sum(drawn) / len(drawn), sep=","))

    def test_resizing_keeps_every_control_in_its_place(self):
        before = self.niz.form()
        xdo("windowsize", "--sync", self.niz.wid, 900, 600)
        wait_for(lambda: self.niz.form()["client"][2:] == [900, 600], what="the new size")
        after = self.niz.form()
        self.assertEqual([c["rect"] for c in after["children"]], [c["rect"] for c in before["children"]])
        xdo("windowsize", "--sync", self.niz.wid, 300, 200)
        wait_for(lambda: self.niz.form()["client"][2:] == [300, 200], what="the smaller size")
        self.assertEqual([c["rect"] for c in self.niz.form()["children"]],
                         [c["rect"] for c in before["children"]])
        # The program goes on working at the new size.
        xdo("windowsize", "--sync", self.niz.wid, 700, 450)
        self.create("5")
        self.assertEqual(len(parse_list(self.niz.read("Edit2"), leading=3)), 5)

    def test_the_window_managers_close_ends_the_program_with_status_zero(self):
        xdo("windowactivate", "--sync", self.niz.wid)
        self.niz.key("alt+F4")
        self.assertEqual(self.niz.proc.wait(timeout=20), 0)

    def test_escape_leaves_the_window_open(self):
        xdo("windowactivate", "--sync", self.niz.wid)
        self.niz.key("Escape")
        self.niz.sync()
        self.assertIsNone(self.niz.proc.poll())

    def test_the_clipboard_goes_both_ways(self):
        self.create("6")
        listed = self.niz.read("Edit2")
        self.niz.click("Edit2")
        self.niz.key("ctrl+a", "ctrl+c")
        self.niz.sync()
        self.assertEqual(wait_for(lambda: get_clipboard() == listed and listed, what="the copy"), listed)
        # A paste keeps its first line only, spaces included.
        self.niz.paste_into("Edit4", "12 \r\n34")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit4"), "12 ")

    def type_and_paste_into_edit4(self):
        """A typed run and a paste: two steps of the box's history."""
        self.niz.click("Edit4")
        self.niz.type("12")
        self.niz.sync()
        set_clipboard("34")
        self.niz.key("ctrl+v")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit4"), "1234")

    def keys_give(self, key, text):
        self.niz.key(key)
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit4"), text, key)

    def test_undo_and_redo_step_by_step_by_their_keys(self):
        self.type_and_paste_into_edit4()
        for key, text in [("ctrl+z", "12"), ("ctrl+z", ""), ("ctrl+y", "12"), ("ctrl+shift+z", "1234"),
                          ("ctrl+z", "12")]:
            self.keys_give(key, text)

    def test_the_menus_undo_takes_the_same_history(self):
        self.type_and_paste_into_edit4()
        self.keys_give("ctrl+z", "12")
        self.keys_give("ctrl+shift+z", "1234")
        # The edit box's own menu, at the pointer: its Undo is the history's step.
        l, t, w, h = CONTROLS["Edit4"]
        xdo("mousemove", "--sync", self.niz.x + self.niz.s(l + w / 2), self.niz.y + self.niz.s(t + h / 2))
        xdo("click", "--delay", "0", 3)
        menu = wait_for(self.niz.menus, what="the edit box's menu")[0]
        # Wine gives no other process a menu's items; the system does.
        items = [i["text"].replace("&", "").split("\t")[0] for i in menu.get("menu", [])]
        if items:
            self.assertIn("Undo", items)
        self.niz.key("u")
        wait_for(lambda: not self.niz.menus(), what="the menu to close")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit4"), "12")

    def test_shift_f10_opens_the_menu_at_the_caret_and_escape_closes_it(self):
        self.niz.click("Edit1")
        self.niz.key("shift+F10")
        wait_for(self.niz.menus, what="the menu at the caret")
        self.niz.key("Escape")
        wait_for(lambda: not self.niz.menus(), what="the menu to close")
        self.assertIsNone(self.niz.proc.poll())


class ListBoxTest(test_e2e.ProgramSteps, unittest.TestCase):
    """Edit2 and Edit3 once they show a list: the list box of the program's own."""

    def setUp(self):
        self.niz = WineNiz(EXE)

    def test_the_lists_are_list_boxes_named_by_their_rows(self):
        self.create("10000")
        self.niz.sync()
        form = self.niz.form()
        box = self.niz.control("Edit2", form)
        self.assertEqual((box["class"], box["name"], box["role"]), (LIST_BOX_CLASS, NAMES["Edit2"], ROLE_SYSTEM_TEXT))
        self.assertEqual(self.niz.control("Edit1", form)["class"].upper(), "EDIT")
        drawn = parse_list(box["text"], leading=3)
        self.assertEqual(len(drawn), 10000)
        self.assertEqual(box["length"], len(box["text"]))
        self.run_item(0)
        self.niz.sync()
        form = self.niz.form()
        sorted_box = self.niz.control("Edit3", form)
        self.assertEqual((sorted_box["class"], sorted_box["name"], sorted_box["role"]),
                         (LIST_BOX_CLASS, NAMES["Edit3"], ROLE_SYSTEM_TEXT))
        self.assertEqual(parse_list(sorted_box["text"], leading=2), sorted(drawn, reverse=True))
        self.assertEqual(parse_list(self.niz.control("Edit2", form)["text"], leading=3), drawn)

    def test_ui_automation_finds_the_list_boxes_own_provider(self):
        """What wine's UI Automation client reads of a list box from another
        process: the box's own provider (wine 8 reads no text pattern)."""
        self.create("10000")
        self.niz.sync()
        box = self.niz.control("Edit2", self.niz.form(automation=True))
        self.assertEqual(box["automation"], {"server_side": True, "name": NAMES["Edit2"], "type": UIA_EDIT_CONTROL})

    def test_a_million_elements_show_their_start_and_copy_out_whole(self):
        self.create("1000000")
        self.niz.sync()
        form = self.niz.form(limit=60)
        box = self.niz.control("Edit2", form)
        self.assertEqual(box["text"][:1], " ")
        self.assertEqual(len(box["text"]), 60)
        self.assertGreater(box["length"], 3000000)
        # The whole elements of the start: values the program draws.
        start = parse_list(box["text"][:box["text"].rindex("  ")], leading=3)
        self.assertGreaterEqual(len(start), 10)
        self.assertTrue(all(0 <= v <= 99 for v in start), start)
        self.niz.click("Edit2")
        self.niz.key("ctrl+a", "ctrl+c")
        self.niz.sync()
        copied = clipboard(limit=60)
        self.assertEqual((copied["text"], copied["length"]), (box["text"], box["length"]))
        self.run_item(0)
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit3", limit=8), "  99  99")

    def test_typing_and_deleting_in_the_list_and_undo(self):
        self.create("5")
        listed = self.niz.read("Edit2")
        self.niz.click("Edit2")
        self.niz.key("End")
        self.niz.type("78")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit2"), listed + "78")
        self.niz.key("BackSpace", "Home", "Delete")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit2"), listed[1:] + "7")
        for key, text in [("ctrl+z", listed + "7"), ("ctrl+z", listed + "78"), ("ctrl+z", listed),
                          ("ctrl+y", listed + "78"), ("ctrl+shift+z", listed + "7")]:
            self.niz.key(key)
            self.niz.sync()
            self.assertEqual(self.niz.read("Edit2"), text, key)
        # A part of the list copied and read back by another program.
        self.niz.key("Home", "shift+End", "ctrl+c")
        self.niz.sync()
        self.assertEqual(clipboard()["text"], listed + "7")
        # The box's menu, at the pointer, keeps the selection: its Delete takes
        # it, one step of the history.
        l, t, w, h = CONTROLS["Edit2"]
        at = (self.niz.x + self.niz.s(l + w / 2), self.niz.y + self.niz.s(t + h / 2))
        if pointer_position() != at:  # xdotool's move waits 15 s for a pointer already there
            xdo("mousemove", "--sync", *at)
        xdo("click", "--delay", "0", 3)
        wait_for(self.niz.menus, what="the list box's menu")
        self.niz.key("d")
        wait_for(lambda: not self.niz.menus(), what="the menu to close")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit2"), "")
        self.niz.key("ctrl+z")
        self.niz.sync()
        self.assertEqual(self.niz.read("Edit2"), listed + "7")


class DensityTest(unittest.TestCase):
    """The layout at twice the designed density (192 pixels per inch, the
    user's setting in the prefix, restored after)."""

    def setUp(self):
        self.setting(192)
        self.addCleanup(self.setting, 96)

    @staticmethod
    def setting(dpi):
        wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", dpi, "/f")

    def test_the_layout_scales_with_the_density_and_the_program_works_there(self):
        niz = WineNiz(EXE, dpi=192)
        try:
            form = niz.form()
            for name in CONTROLS:  # each at twice its designed place and size
                niz.control(name, form)
            niz.type_into("Edit1", "8")
            niz.press("Button1")
            self.assertEqual(len(parse_list(niz.read("Edit2"), leading=3)), 8)
            self.assertEqual(niz.close(), 0)
        finally:
            niz.kill()


class TitleTest(unittest.TestCase):
    def test_the_boxs_caption_follows_the_executable_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            exe = os.path.join(tmp, "MojNiz.exe")
            shutil.copy(EXE, exe)
            niz = WineNiz(exe)
            try:
                self.assertEqual(niz.title, "Mojniz")
                niz.type_into("Edit1", "x")
                niz.press("Button1")
                box = niz.error_box()
                self.assertEqual(niz.message_box()["title"], "Mojniz")
                self.assertIn("'x' is not a valid integer value.", niz.error_text(box))
                niz.close_error_box(box)
                self.assertEqual(niz.form()["title"], "Form1")
            finally:
                niz.kill()


if __name__ == "__main__":
    unittest.main()
