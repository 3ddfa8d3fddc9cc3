"""End-to-end tests: the built program in its own X display, used only from
outside with the mouse, the keyboard and the clipboard."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nizdriver import SENTINEL, Niz, parse_list, set_clipboard  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")
SCREENSHOT = os.environ.get("NIZ_SCREENSHOT")


def general_text(value, sep="."):
    """The 15-digit general format, laid out from the rules; printf's exact
    rounding supplies the digits."""
    if value == 0:
        return "0"
    sign = "-" if value < 0 else ""
    mantissa, exp = ("%.14e" % abs(value)).split("e")
    digits = mantissa.replace(".", "").rstrip("0")
    e = int(exp) + 1
    if -3 <= e <= 15:
        if e >= 1:
            whole = digits[:e].ljust(e, "0")
            rest = digits[e:]
            return sign + whole + (sep + rest if rest else "")
        return sign + "0" + sep + "0" * (-e) + digits
    text = digits[0] + (sep + digits[1:] if len(digits) > 1 else "")
    return sign + text + "E" + ("-" if e - 1 < 0 else "") + str(abs(e - 1))


class ProgramSteps:
    """The steps every end-to-end case takes with the program in self.niz, on
    either platform's build."""

    def tearDown(self):
        self.niz.kill()

    def create(self, count_text):
        self.niz.type_into("Edit1", count_text)
        self.niz.press("Button1")

    def run_item(self, index):
        self.niz.select_item(index)
        self.niz.press("Button2")


class ProgramTest(ProgramSteps, unittest.TestCase):
    def setUp(self):
        self.niz = Niz(EXE)

    def expect_error(self, message, key="Return"):
        box = self.niz.error_box()
        copied = self.niz.error_text(box)
        self.assertIn(self.niz.title, copied)
        self.assertIn(message, copied)
        self.niz.close_error_box(box, key)

    def test_create_lists_the_elements_after_one_space(self):
        self.create("25")
        values = parse_list(self.niz.read("Edit2"), leading=3)
        self.assertEqual(len(values), 25)
        self.assertTrue(all(0 <= v <= 99 for v in values), values)

    def test_zero_count_gives_a_single_space(self):
        self.create("0")
        self.assertEqual(self.niz.read("Edit2"), " ")

    def expect_results_of(self, values):
        """Operations 1, 2 and 3 run, and their results those of values."""
        self.run_item(1)
        self.assertEqual(self.niz.read("Edit4"), str(sum(v for v in values[0::2] if v % 3 == 0)))
        self.run_item(2)
        self.assertEqual(self.niz.read("Edit5"), str(max(values[0::2])))
        self.run_item(3)
        self.assertEqual(self.niz.read("Edit6"), general_text(sum(values) / len(values)))

    def test_every_operation_shows_its_result_beside_its_item(self):
        # The list copied whole out of Edit2 (Ctrl+A, Ctrl+C) is the array the
        # operations and the sort work on: " ", then "  " and each value.
        for count in (40, 10_000):
            with self.subTest(count=count):
                self.create(str(count))
                drawn = parse_list(self.niz.read("Edit2"), leading=3)
                self.assertEqual(len(drawn), count)
                self.assertTrue(all(0 <= v <= 99 for v in drawn))
                self.expect_results_of(drawn)

                self.run_item(0)
                ordered = sorted(drawn, reverse=True)
                self.assertEqual(self.niz.read("Edit3"), "".join(f"  {v}" for v in ordered))
                self.assertEqual(parse_list(self.niz.read("Edit2"), leading=3), drawn)
                if SCREENSHOT and count == 40:
                    self.niz.screenshot(SCREENSHOT)

                # Later operations work on the sorted order.
                self.expect_results_of(ordered)

    def test_the_lists_take_keys_and_ctrl_z_takes_each_back(self):
        # Each edit of a key, in the list of Edit2 after "kreiraj" and in the
        # sort's list in Edit3, shows in what the box copies; Ctrl+Z gives the
        # list back as the program made it.
        self.create("10000")
        self.run_item(0)
        edits = [
            ("End, then a key", ("End", "7"), lambda t: t + "7"),
            ("Home, then Delete", ("Home", "Delete"), lambda t: t[1:]),
            ("Home, Right, then a key", ("Home", "Right", "x"), lambda t: t[:1] + "x" + t[1:]),
            ("End, then BackSpace", ("End", "BackSpace"), lambda t: t[:-1]),
            ("all selected, then a key", ("ctrl+a", "5"), lambda t: "5"),
        ]
        for box in ("Edit2", "Edit3"):
            made = self.niz.read(box)
            self.assertGreater(len(made), 30_000)
            for what, keys, edited in edits:
                with self.subTest(box=box, edit=what):
                    self.niz.click(box)
                    self.niz.key(*keys)
                    self.assertEqual(self.niz.read(box), edited(made))
                    self.niz.key("ctrl+z")
                    self.assertEqual(self.niz.read(box), made)

    def test_a_copy_of_a_list_of_ten_million_is_whole_and_the_window_answers_meanwhile(self):
        # 39 MB, more than one request carries: served by INCR a piece at a
        # time, while the window goes on answering.
        self.create("10000000")
        set_clipboard(SENTINEL)
        self.niz.click("Edit2")
        self.niz.key("ctrl+a", "ctrl+c")
        self.niz.sync()
        reader = subprocess.Popen(["xclip", "-selection", "clipboard", "-o"], stdout=subprocess.PIPE)
        pings = 0
        while reader.poll() is None and pings < 100:
            self.niz.sync(timeout=10)
            pings += 1
        text = reader.communicate(timeout=60)[0].decode("ascii")
        self.assertEqual(reader.returncode, 0)
        self.assertTrue(re.fullmatch(r" (  (?:[1-9]?[0-9])){10000000}", text), text[:60] + " … " + text[-60:])
        drawn = [int(v) for v in text[3:].split("  ")]
        self.expect_results_of(drawn)
        print(f"\n  {len(text)} bytes copied; {pings} pings answered while they were read", file=sys.stderr)

    def test_a_new_array_leaves_the_old_results_in_place(self):
        self.create("12")
        self.run_item(2)
        old_max = self.niz.read("Edit5")
        self.create("3")
        self.assertEqual(len(parse_list(self.niz.read("Edit2"), leading=3)), 3)
        self.assertEqual(self.niz.read("Edit5"), old_max)

    def test_bad_counts_show_the_error_box_and_keep_the_array(self):
        self.create("7")
        before = self.niz.read("Edit2")
        cases = [
            ("12a", "'12a' is not a valid integer value."),
            ("5 ", "'5 ' is not a valid integer value."),
            ("2147483648", "'2147483648' is not a valid integer value."),
            ("-1", "Range check error."),
            ("$FFFFFFFF", "Range check error."),
            ("536870912", "Range check error."),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                self.create(text)
                self.expect_error(message)
                self.assertEqual(self.niz.read("Edit2"), before)
        # The program goes on: the next good count works.
        self.create("0x1F")
        self.assertEqual(len(parse_list(self.niz.read("Edit2"), leading=3)), 31)

    def test_operations_before_any_array(self):
        self.run_item(3)
        self.expect_error("Invalid floating point operation.", key="Escape")
        self.assertEqual(self.niz.read("Edit6"), "")
        self.run_item(1)
        self.assertEqual(self.niz.read("Edit4"), "0")
        self.niz.type_into("Edit3", "typed")
        self.run_item(0)
        self.assertEqual(self.niz.read("Edit3"), "")

    def test_radi_with_no_item_selected_changes_nothing(self):
        self.create("4")
        self.niz.type_into("Edit4", "x")
        self.niz.press("Button2")
        self.assertEqual(self.niz.read("Edit4"), "x")
        self.assertEqual(self.niz.read("Edit3"), "")

    def test_closing_the_window_ends_the_program_with_status_zero(self):
        self.create("3")
        self.assertEqual(self.niz.close(), 0)


class TitleTest(unittest.TestCase):
    def test_error_box_caption_follows_the_executable_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            exe = os.path.join(tmp, "MojNiz")
            shutil.copy(EXE, exe)
            niz = Niz(exe)
            try:
                self.assertEqual(niz.title, "Mojniz")
                niz.type_into("Edit1", "x")
                niz.press("Button1")
                box = niz.error_box()
                self.assertIn("'x' is not a valid integer value.", niz.error_text(box))
                niz.close_error_box(box)
            finally:
                niz.kill()


if __name__ == "__main__":
    unittest.main()
