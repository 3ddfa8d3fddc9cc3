"""The program as a screen reader uses it: the built program on a private
accessibility desktop (tests/a11y/atspi_session.py), driven only through
AT-SPI with pyatspi, the interface Orca uses. Needs DISPLAY."""

import os
import statistics
import subprocess
import sys
import time
import unittest
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from atspi_session import Session, app_of  # noqa: E402
from nizdriver import ask_to_close, find_windows, parse_list  # noqa: E402
from test_e2e import general_text  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")
TITLE = "niz"
ITEMS = ["opadajuci redosled", "zbir deljivih sa 3 na parnim mestima",
         "max na neparnim mestima", "srednja vrednost niza"]
LABEL = "unesi broj elemenata niza"
EVENTS = ["object:state-changed:focused", "object:state-changed:checked",
          "object:text-changed", "object:text-caret-moved", "window:create",
          "window:activate", "window:deactivate", "window:destroy", "object:state-changed:selected",
          "object:text-selection-changed"]
# The most a read of a range gives at once (the module's ReadBytes), in
# characters of the list, which are bytes.
READ_BYTES = 1 << 20
MENU = ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"]
# mnemonic;path;shortcut, as GTK gives a menu item's key binding.
BINDINGS = ["u;;<Control>z", "r;;<Control><Shift>z", "t;;<Control>x", "c;;<Control>c", "p;;<Control>v",
            "d;;Delete", "a;;<Control>a"]

pyatspi = None
GLib = None
# pyatspi calls the names of libatspi that it has itself deprecated.
warnings.simplefilter("ignore", DeprecationWarning)
warnings.simplefilter("ignore", ImportWarning)


def pump_until(predicate, timeout=20, what="condition"):
    """Runs the client's main context (which delivers the events) until the
    predicate holds."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + timeout
    while True:
        while ctx.pending():
            ctx.iteration(False)
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        ctx.iteration(True)  # the 10 ms tick below wakes it at the latest


def states(acc):
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def relations(acc):
    return {(pyatspi.relationToString(r.getRelationType()),
             tuple(r.getTarget(i).name for i in range(r.getNTargets())))
            for r in acc.getRelationSet()}


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, -1)


class AccessibilityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global pyatspi, GLib
        cls.session = Session().__enter__()
        try:
            # The client library finds the bus when first used.
            os.environ.update(cls.session.env)
            import pyatspi as _pyatspi
            from gi.repository import GLib as _GLib
            pyatspi, GLib = _pyatspi, _GLib
            GLib.timeout_add(10, lambda: True)
            cls.events = []
            cls.listener = cls.events.append
            pyatspi.Registry.registerEventListener(cls.listener, *EVENTS)
            env = dict(cls.session.env, LC_ALL="C.UTF-8")
            cls.proc = subprocess.Popen([EXE], env=env)
            desktop = pyatspi.Registry.getDesktop(0)
            cls.app = pump_until(lambda: app_of(desktop, cls.proc.pid), what="the program on the bus")
            cls.frame = cls.app[0]
            c = [cls.frame[i] for i in range(cls.frame.childCount)]
            cls.label1, cls.edit1, cls.button1, cls.edit2, cls.group = c[0:5]
            cls.results = c[5:9]
            cls.button2 = c[9]
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        status = None
        if getattr(cls, "proc", None) is not None:
            # Closed as the user closes it, so that it ends the whole way (and,
            # in the sanitizer build, has its leaks checked); ended if it cannot.
            windows = find_windows("^Form1$") if cls.proc.poll() is None else []
            if windows:
                ask_to_close(windows[0])
                try:
                    status = cls.proc.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    pass
            if cls.proc.poll() is None:
                cls.proc.terminate()
                cls.proc.wait(timeout=20)
        if pyatspi is not None and getattr(cls, "listener", None) is not None:
            pyatspi.Registry.deregisterEventListener(cls.listener, *EVENTS)
        cls.session.__exit__(None, None, None)
        if status not in (None, 0):
            raise AssertionError(f"the program ended with status {status} when closed")

    def setUp(self):
        self.events.clear()

    # ---- helpers ----

    def event(self, kind, source=None, detail1=None, any_data=None, timeout=20):
        """The first event so far (or to come) of that kind, from that source."""
        def found():
            for e in self.events:
                if not e.type.startswith(kind):
                    continue
                if source is not None and e.source != source:
                    continue
                if detail1 is not None and e.detail1 != detail1:
                    continue
                if any_data is not None and e.any_data != any_data:
                    continue
                return e
            return None
        try:
            name = source.name if source else "anyone"
        except GLib.GError:
            name = "an object gone from the bus"
        return pump_until(found, timeout, f"{kind} from {name}")

    def set_count(self, text):
        self.edit1.queryEditableText().setTextContents(text)
        pump_until(lambda: text_of(self.edit1) == text, what="the count")
        if text:  # its events are in too, before a test clears them
            self.event("object:text-changed:insert", self.edit1, any_data=text)

    def click(self, acc):
        action = acc.queryAction()
        self.assertEqual(action.getName(0), "click")
        self.assertTrue(action.doAction(0))

    def create(self, count, read=True):
        before = len([e for e in self.events if e.type.startswith("object:text-changed:insert")
                      and e.source == self.edit2])
        self.set_count(str(count))
        self.click(self.button1)
        pump_until(lambda: len([e for e in self.events if e.type.startswith("object:text-changed:insert")
                                and e.source == self.edit2]) > before, timeout=60, what="the list")
        return text_of(self.edit2) if read else None

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, timeout=20)

    def child_of_app(self, role):
        for i in range(self.app.childCount):
            child = self.app[i]
            if child is not None and child.getRole() == role:
                return child
        return None

    def open_menu_on(self, edit):
        """A right-click on the box, as a person opens its menu; the menu's
        window on the bus."""
        box = edit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdo("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", "3")
        window = pump_until(lambda: self.child_of_app(pyatspi.ROLE_WINDOW), what="the menu's window")
        self.addCleanup(self.close_menu)
        return window

    def close_menu(self):
        """Closes a menu a failed test left open, for the tests after it."""
        if self.child_of_app(pyatspi.ROLE_WINDOW) is not None:
            self.xdo("key", "Escape")
            pump_until(lambda: self.child_of_app(pyatspi.ROLE_WINDOW) is None, what="the menu to close")

    def alert(self):
        for i in range(self.app.childCount):
            child = self.app[i]
            if child is not None and child.getRole() == pyatspi.ROLE_ALERT:
                return child
        return None

    # ---- the tree ----

    def test_tree_roles_names_states_and_relations(self):
        self.assertEqual(self.app.getRole(), pyatspi.ROLE_APPLICATION)
        self.assertEqual(self.app.name, TITLE)
        self.assertEqual(self.frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(self.frame.name, "Form1")
        self.assertLessEqual({"showing", "visible", "enabled", "active"}, states(self.frame))

        expected = [(pyatspi.ROLE_LABEL, LABEL), (pyatspi.ROLE_ENTRY, LABEL),
                    (pyatspi.ROLE_PUSH_BUTTON, "kreiraj"), (pyatspi.ROLE_ENTRY, TITLE),
                    (pyatspi.ROLE_PANEL, "odaberi ")]
        expected += [(pyatspi.ROLE_ENTRY, item) for item in ITEMS]
        expected += [(pyatspi.ROLE_PUSH_BUTTON, "radi")]
        got = [(self.frame[i].getRole(), self.frame[i].name) for i in range(self.frame.childCount)]
        self.assertEqual(got, expected)
        for i in range(self.frame.childCount):
            self.assertEqual(self.frame[i].parent, self.frame)
            self.assertEqual(self.frame[i].getIndexInParent(), i)

        items = [self.group[i] for i in range(self.group.childCount)]
        self.assertEqual([(a.getRole(), a.name) for a in items],
                         [(pyatspi.ROLE_RADIO_BUTTON, n) for n in ITEMS])
        for item in items:
            self.assertLessEqual({"enabled", "focusable", "showing", "visible", "checkable"}, states(item))
            self.assertIn(("member of", tuple(ITEMS)), relations(item))

        for edit in [self.edit1, self.edit2] + self.results:
            with self.subTest(edit=edit.name):
                self.assertLessEqual({"enabled", "focusable", "showing", "visible", "editable", "single line"},
                                     states(edit))
                self.assertIsNotNone(edit.queryText())
                self.assertIsNotNone(edit.queryEditableText())
        for button in (self.button1, self.button2):
            self.assertLessEqual({"enabled", "focusable", "showing", "visible"}, states(button))
            self.assertEqual(button.queryAction().nActions, 1)
        self.assertNotIn("focusable", states(self.label1))
        self.assertNotIn("focusable", states(self.group))

        # Each edit box by what a sighted user reads beside it.
        self.assertIn(("labelled by", (LABEL,)), relations(self.edit1))
        self.assertIn(("label for", (LABEL,)), relations(self.label1))
        for edit, item, name in zip(self.results, items, ITEMS):
            self.assertIn(("labelled by", (name,)), relations(edit))
            self.assertIn(("label for", (name,)), relations(item))
        self.assertFalse([r for r in relations(self.edit2) if r[0] == "labelled by"])

        # Places on the screen: each control inside the window, in its order.
        frame_box = self.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for acc in [self.edit1, self.button1, self.edit2, self.button2]:
            box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.assertGreater(box.width, 0)
            self.assertTrue(frame_box.x <= box.x and box.x + box.width <= frame_box.x + frame_box.width, acc.name)
            self.assertTrue(frame_box.y <= box.y and box.y + box.height <= frame_box.y + frame_box.height, acc.name)
        e1 = self.edit1.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        b1 = self.button1.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        self.assertLess(e1.x + e1.width, b1.x)

    # ---- text, actions and their events ----

    def test_kreiraj_through_editable_text_and_the_list_read_back(self):
        self.set_count("")
        self.events.clear()
        self.set_count("12")
        typed = self.event("object:text-changed:insert", self.edit1)
        self.assertEqual((typed.type, typed.detail1, typed.detail2, typed.any_data),
                         ("object:text-changed:insert", 0, 2, "12"))
        self.assertEqual(self.edit1.queryText().caretOffset, 2)  # as typing leaves it

        text = self.create(12)
        values = parse_list(text, leading=3)
        self.assertEqual(len(values), 12)
        self.assertTrue(all(0 <= v <= 99 for v in values))
        # The program's own write, told as the system's, with its text.
        written = self.event("object:text-changed:insert:system", self.edit2)
        self.assertEqual((written.detail1, written.detail2, written.any_data), (0, len(text), text))

        t = self.edit2.queryText()
        self.assertEqual(t.characterCount, len(text))
        self.assertEqual(t.caretOffset, 0)
        second = text.index("  ", 3) + 2  # the second number
        word, start, end = t.getTextAtOffset(second, pyatspi.TEXT_BOUNDARY_WORD_START)
        after_second = text.index("  ", second) + 2 if "  " in text[second:] else len(text)
        self.assertEqual((word, start, end), (text[second:after_second], second, after_second))
        word, start, end = t.getTextBeforeOffset(second, pyatspi.TEXT_BOUNDARY_WORD_START)
        self.assertEqual((word, start, end), (text[3:second], 3, second))
        ch, start, end = t.getTextAtOffset(4, pyatspi.TEXT_BOUNDARY_CHAR)
        self.assertEqual((ch, start, end), (text[4], 4, 5))
        line, start, end = t.getTextAtOffset(7, pyatspi.TEXT_BOUNDARY_LINE_START)
        self.assertEqual((line, start, end), (text, 0, len(text)))
        # One style: one run over the whole text from any offset, the style in the defaults.
        for offset in (0, 7, len(text) - 1, len(text)):
            self.assertEqual(list(t.getAttributeRun(offset, False)), [[], 0, len(text)], offset)
        defaults = t.getDefaultAttributeSet()
        self.assertEqual({k: defaults.get(k) for k in ("editable", "invisible", "direction", "weight", "style")},
                         {"editable": "true", "invisible": "false", "direction": "ltr", "weight": "400",
                          "style": "normal"})
        self.assertTrue(defaults.get("family-name"))
        self.assertEqual(defaults.get("fg-color"), "0,0,0")
        self.assertEqual(sorted(t.getAttributeRun(3, True)[0]), sorted(f"{k}:{v}" for k, v in defaults.items()))
        self.assertEqual(t.getText(3, 8), text[3:8])
        self.assertEqual(chr(t.getCharacterAtOffset(3)), text[3])

        # A second array: the old list is told gone with its text, then the new one.
        self.events.clear()
        new_text = self.create(3)
        removed = self.event("object:text-changed:delete:system", self.edit2)
        self.assertEqual((removed.detail1, removed.detail2, removed.any_data), (0, len(text), text))
        inserted = self.event("object:text-changed:insert:system", self.edit2)
        self.assertEqual(inserted.any_data, new_text)
        self.assertEqual(len(parse_list(new_text, leading=3)), 3)

    def test_editing_through_editable_text_as_typing_would(self):
        self.set_count("1234")
        self.events.clear()
        e = self.edit1.queryEditableText()
        t = self.edit1.queryText()
        self.assertTrue(e.deleteText(1, 3))
        pump_until(lambda: text_of(self.edit1) == "14", what="the deletion")
        gone = self.event("object:text-changed:delete", self.edit1)
        self.assertEqual((gone.type, gone.detail1, gone.detail2, gone.any_data),
                         ("object:text-changed:delete", 1, 2, "23"))
        self.assertTrue(e.insertText(1, "\u0161\u0107", 4))  # two characters, four bytes
        pump_until(lambda: text_of(self.edit1) == "1\u0161\u01074", what="the insertion")
        put = self.event("object:text-changed:insert", self.edit1, any_data="\u0161\u0107")
        self.assertEqual((put.detail1, put.detail2), (1, 2))
        # Offsets count characters, not bytes.
        self.assertEqual(t.characterCount, 4)
        self.assertEqual(t.getText(2, 4), "\u01074")
        self.assertEqual(t.caretOffset, 3)
        self.assertTrue(t.setSelection(0, 1, 3))
        self.assertEqual(t.getSelection(0), (1, 3))
        self.assertEqual(t.getNSelections(), 1)
        self.assertTrue(t.setCaretOffset(1))
        self.assertEqual(t.getNSelections(), 0)
        self.event("object:text-caret-moved", self.edit1, detail1=1)

    def test_typing_by_keyboard_is_told_as_typed(self):
        self.set_count("12")
        box = self.edit1.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The focus elsewhere first, whatever the test before left focused.
        self.assertTrue(self.button1.queryComponent().grabFocus())
        self.event("object:state-changed:focused", self.button1, detail1=1)
        self.events.clear()
        xdo = lambda *a: subprocess.run(["xdotool", *map(str, a)], check=True, timeout=20)  # noqa: E731
        xdo("mousemove", box.x + box.width - 3, box.y + box.height // 2, "click", "1")
        pump_until(lambda: "focused" in states(self.edit1), what="the count box focused")
        xdo("key", "End", "5", "BackSpace", "BackSpace", "Home", "shift+Right", "9")
        pump_until(lambda: text_of(self.edit1) == "9", what="the typed count")
        pump_until(lambda: len([e for e in self.events if e.type.startswith("object:text-changed")
                                and e.source == self.edit1]) >= 5, what="the typing's events")
        told = [(e.type, e.detail1, e.detail2, e.any_data) for e in self.events
                if e.type.startswith("object:text-changed") and e.source == self.edit1]
        self.assertEqual(told, [("object:text-changed:insert", 2, 1, "5"),
                                ("object:text-changed:delete", 2, 1, "5"),
                                ("object:text-changed:delete", 1, 1, "2"),
                                ("object:text-changed:delete", 0, 1, "1"),
                                ("object:text-changed:insert", 0, 1, "9")])
        self.event("object:text-caret-moved", self.edit1, detail1=1)

    def test_keys_reach_a_listener_first_and_a_key_it_takes_never_the_box(self):
        self.set_count("12")
        box = self.edit1.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        heard = []

        def listener(event):
            heard.append((event.type, event.id, event.event_string, event.hw_code > 0))
            return event.event_string == "7"  # a screen reader's own command: the box never sees it
        xdo = lambda *a: subprocess.run(["xdotool", *map(str, a)], check=True, timeout=20)  # noqa: E731
        xdo("mousemove", box.x + box.width - 3, box.y + box.height // 2, "click", "1")
        pump_until(lambda: "focused" in states(self.edit1), what="the count box focused")
        pyatspi.Registry.registerKeystrokeListener(listener, mask=0)
        try:
            xdo("key", "End", "5", "7", "BackSpace", "3")
            pump_until(lambda: len(heard) >= 10, what="the keys")
        finally:
            pyatspi.Registry.deregisterKeystrokeListener(listener, mask=0)
        # "12", End, 5, (7 taken), BackSpace, 3: had the box seen the 7, "1253".
        pump_until(lambda: text_of(self.edit1) == "123", what="the typed count")
        press, release = pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT
        # Each key pressed and released, by its symbol, with what it types or its name.
        self.assertEqual(heard, [(press, 0xFF57, "End", True), (release, 0xFF57, "End", True),
                                 (press, 0x35, "5", True), (release, 0x35, "5", True),
                                 (press, 0x37, "7", True), (release, 0x37, "7", True),
                                 (press, 0xFF08, "BackSpace", True), (release, 0xFF08, "BackSpace", True),
                                 (press, 0x33, "3", True), (release, 0x33, "3", True)])

    def test_each_operation_through_its_item_and_radi(self):
        drawn = parse_list(self.create(40), leading=3)
        items = [self.group[i] for i in range(self.group.childCount)]

        def run(index):
            self.click(items[index])
            pump_until(lambda: "checked" in states(items[index]), what=f"item {index} checked")
            self.assertEqual([("checked" in states(i)) for i in items], [i == index for i in range(4)])
            self.event("object:state-changed:checked", items[index], detail1=1)
            box = self.results[index]
            self.events.clear()
            self.click(self.button2)
            self.event("object:text-changed:insert:system", box)
            return text_of(box)

        self.assertEqual(run(1), str(sum(v for v in drawn[0::2] if v % 3 == 0)))
        self.assertEqual(run(2), str(max(drawn[0::2])))
        self.assertEqual(run(3), general_text(sum(drawn) / len(drawn)))
        ordered = sorted(drawn, reverse=True)
        self.assertEqual(parse_list(run(0), leading=2), ordered)
        self.assertEqual(run(1), str(sum(v for v in ordered[0::2] if v % 3 == 0)))

    def test_a_bad_count_shows_the_error_box_which_ok_closes(self):
        self.set_count("x")
        self.click(self.button1)
        box = pump_until(self.alert, what="the error box")
        self.assertEqual(box.name, TITLE)
        self.assertLessEqual({"modal", "showing", "visible"}, states(box))
        self.assertEqual([(box[i].getRole(), box[i].name) for i in range(box.childCount)],
                         [(pyatspi.ROLE_LABEL, "'x' is not a valid integer value."),
                          (pyatspi.ROLE_PUSH_BUTTON, "OK")])
        self.event("window:create", box)
        ok = box[1]
        self.event("object:state-changed:focused", ok, detail1=1)
        # OK is the box's default button, and says so; nothing else in the tree does.
        self.assertTrue(ok.getState().contains(pyatspi.STATE_IS_DEFAULT))
        for other in (self.button1, self.button2, box[0], box):
            self.assertFalse(other.getState().contains(pyatspi.STATE_IS_DEFAULT), other.name)
        self.event("window:activate", box)
        # While it is open, the window behind it takes no press, focus or
        # typing. (The bridge answers a press at once, before it runs: what
        # counts is that no second box comes, seen by a later request.)
        self.button1.queryAction().doAction(0)
        self.assertFalse(self.edit1.queryComponent().grabFocus())
        self.edit1.queryEditableText().setTextContents("7")
        self.assertEqual(text_of(self.edit1), "x")
        self.assertEqual([self.app[i].getRole() for i in range(self.app.childCount)],
                         [pyatspi.ROLE_FRAME, pyatspi.ROLE_ALERT])
        self.click(ok)
        pump_until(lambda: self.alert() is None, what="the error box to close")
        self.event("window:destroy")
        # The program goes on.
        self.assertEqual(len(parse_list(self.create(5), leading=3)), 5)

    # ---- the edit box's menu ----

    def test_the_edit_boxs_menu_on_the_bus_as_gtk_gives_it(self):
        self.set_count("12")
        self.assertTrue(self.edit1.queryComponent().grabFocus())
        # An earlier test may have left the focus there already: no event then.
        pump_until(lambda: "focused" in states(self.edit1), what="the count box focused")
        self.events.clear()
        window = self.open_menu_on(self.edit1)
        self.event("window:create", window)
        self.event("window:activate", window)
        self.assertEqual(window.childCount, 1)
        menu = window[0]
        self.assertEqual(menu.getRole(), pyatspi.ROLE_MENU)
        self.event("object:state-changed:focused", menu, detail1=1)
        self.event("object:state-changed:focused", self.edit1, detail1=0)
        self.assertLessEqual({"active", "showing", "visible"}, states(window))

        # Its items in order, the groups apart as the menu draws them.
        children = [menu[i] for i in range(menu.childCount)]
        self.assertEqual([c.getRole() for c in children],
                         [pyatspi.ROLE_MENU_ITEM] * 2 + [pyatspi.ROLE_SEPARATOR] + [pyatspi.ROLE_MENU_ITEM] * 4
                         + [pyatspi.ROLE_SEPARATOR, pyatspi.ROLE_MENU_ITEM])
        items = [c for c in children if c.getRole() == pyatspi.ROLE_MENU_ITEM]
        self.assertEqual([i.name for i in items], MENU)
        self.assertEqual([i.queryAction().getKeyBinding(0) for i in items], BINDINGS)
        # A text set through the bus is typed: Undo and Select All can act, and
        # with no selection and nothing undone, neither Redo nor Cut can.
        enabled = {i.name: "enabled" in states(i) for i in items}
        self.assertEqual((enabled["Undo"], enabled["Redo"], enabled["Cut"], enabled["Select All"]),
                         (True, False, False, True))
        for item in items:
            self.assertLessEqual({"selectable", "showing", "visible"}, states(item), item.name)
            self.assertEqual(item.parent, menu)
        # Every row inside the menu's window, one under the other.
        outer = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        rows = [i.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) for i in items]
        for row in rows:
            self.assertGreater(row.height, 0)
            self.assertTrue(outer.x <= row.x and row.x + row.width <= outer.x + outer.width)
            self.assertTrue(outer.y <= row.y and row.y + row.height <= outer.y + outer.height)
        self.assertEqual(sorted(r.y for r in rows), [r.y for r in rows])
        # While it is open, nothing behind it takes the focus.
        self.assertFalse(self.button1.queryComponent().grabFocus())

        # The arrows: each enabled item selected and focused in turn, the one
        # before it no longer.
        first, second = [i for i in items if "enabled" in states(i)][:2]
        self.xdo("key", "Down")
        self.event("object:state-changed:selected", first, detail1=1)
        self.event("object:state-changed:focused", first, detail1=1)
        self.assertLessEqual({"selected", "focused"}, states(first))
        self.xdo("key", "Down")
        self.event("object:state-changed:focused", second, detail1=1)
        self.event("object:state-changed:selected", first, detail1=0)
        self.event("object:state-changed:focused", first, detail1=0)
        self.assertNotIn("focused", states(first))
        # The focus given to an item lights it, as the arrows do.
        self.events.clear()
        self.assertTrue(first.queryComponent().grabFocus())
        self.event("object:state-changed:focused", first, detail1=1)
        self.assertLessEqual({"selected", "focused"}, states(first))
        self.assertNotIn("selected", states(second))

        # Escape closes it: the window gone, the focus back on the box.
        self.events.clear()
        self.xdo("key", "Escape")
        self.event("window:deactivate", window)
        self.event("window:destroy", window)
        self.event("object:state-changed:focused", self.edit1, detail1=1)
        pump_until(lambda: self.child_of_app(pyatspi.ROLE_WINDOW) is None, what="the menu to go")
        self.assertEqual(text_of(self.edit1), "12")

        # Opened from the keyboard, the menu lights its first enabled item at once.
        self.events.clear()
        self.xdo("key", "Menu")
        window = pump_until(lambda: self.child_of_app(pyatspi.ROLE_WINDOW), what="the menu's window")
        self.addCleanup(self.close_menu)
        undo = window[0][0]
        self.assertEqual(undo.name, "Undo")
        self.event("object:state-changed:focused", undo, detail1=1)
        self.assertIn("selected", states(undo))

    def test_a_menu_item_pressed_through_its_action_acts_as_a_click(self):
        self.set_count("345")
        self.assertTrue(self.edit1.queryComponent().grabFocus())
        window = self.open_menu_on(self.edit1)
        items = {i.name: i for i in (window[0][k] for k in range(window[0].childCount))
                 if i.getRole() == pyatspi.ROLE_MENU_ITEM}
        # A disabled item takes no press: the menu stays, the box as it was.
        # (The bridge answers a press before it runs; what counts is what follows.)
        self.assertNotIn("enabled", states(items["Cut"]))
        items["Cut"].queryAction().doAction(0)
        self.assertIsNotNone(self.child_of_app(pyatspi.ROLE_WINDOW))
        self.assertEqual(text_of(self.edit1), "345")
        self.click(items["Select All"])
        pump_until(lambda: self.child_of_app(pyatspi.ROLE_WINDOW) is None, what="the menu to close")
        self.assertEqual(self.edit1.queryText().getSelection(0), (0, 3))
        # And the next item acts on that selection.
        window = self.open_menu_on(self.edit1)
        items = {i.name: i for i in (window[0][k] for k in range(window[0].childCount))
                 if i.getRole() == pyatspi.ROLE_MENU_ITEM}
        self.click(items["Delete"])
        pump_until(lambda: text_of(self.edit1) == "", what="the deletion")
        pump_until(lambda: self.child_of_app(pyatspi.ROLE_WINDOW) is None, what="the menu to close")

    def test_focus_moves_are_told(self):
        self.assertTrue(self.button1.queryComponent().grabFocus())
        self.event("object:state-changed:focused", self.button1, detail1=1)
        self.assertIn("focused", states(self.button1))
        self.assertTrue(self.edit2.queryComponent().grabFocus())
        self.event("object:state-changed:focused", self.button1, detail1=0)
        self.event("object:state-changed:focused", self.edit2, detail1=1)
        self.assertNotIn("focused", states(self.button1))

    # ---- what a client asks that the text cannot give ----

    def test_an_insertion_takes_only_the_whole_characters_its_string_holds(self):
        cases = [("a length far past the string", "7", 100_000, "7"),
                 ("the largest length", "7", 2_147_483_647, "7"),
                 ("a length that cuts a character", "\u0161\u0107", 3, "\u0161"),
                 ("a length inside the only character", "\u0161", 1, ""),
                 ("a length of none", "7", 0, ""),
                 ("a length shorter than the string", "12", 1, "1"),
                 ("no length: the whole string", "\u0161\u0107", -1, "\u0161\u0107")]
        for case, text, length, inserted in cases:
            with self.subTest(case):
                self.set_count("ab")
                self.edit1.queryEditableText().insertText(1, text, length)
                self.assertEqual(text_of(self.edit1), "a" + inserted + "b")
                self.assertEqual(self.edit1.queryText().characterCount, 2 + len(inserted))

    def test_the_extents_of_a_range_are_those_of_its_characters_in_the_text(self):
        self.set_count("12")
        t = self.edit1.queryText()
        coords = pyatspi.DESKTOP_COORDS
        x0, y0, w0, h0 = t.getCharacterExtents(0, coords)
        x1, y1, w1, h1 = t.getCharacterExtents(1, coords)
        self.assertGreater(w0, 0)
        self.assertGreater(x1, x0)
        both = [x0, min(y0, y1), x1 + w1 - x0, max(y0 + h0, y1 + h1) - min(y0, y1)]
        self.assertEqual(list(t.getRangeExtents(0, 2, coords)), both)
        self.assertEqual(list(t.getRangeExtents(1, 2, coords)), [x1, y1, w1, h1])
        # A range past the end of the text is the text's (and as quick to
        # answer however far it reaches).
        for end in (3, 10_000_000, 2_147_483_647):
            with self.subTest(end=end):
                self.assertEqual(list(t.getRangeExtents(0, end, coords)), both)

    # ---- the list box (Edit2 once it shows a list) ----

    def text_events(self, source):
        return [(e.type, e.detail1, e.detail2, e.any_data) for e in self.events
                if e.type.startswith("object:text-changed") and e.source == source]

    def test_the_list_box_is_read_by_ranges_and_its_caret_and_selection_moved(self):
        for count in (10_000, 1_000_000):
            with self.subTest(count=count):
                self.create(count, read=False)
                t = self.edit2.queryText()
                n = t.characterCount
                self.assertGreater(n, 3 * count)
                whole = t.getText(0, -1)
                if n <= READ_BYTES:
                    self.assertEqual(len(whole), n)
                    self.assertEqual(len(parse_list(whole, leading=3)), count)
                else:  # a read is bounded, from the start of what was asked
                    self.assertEqual(len(whole), READ_BYTES)
                    self.assertEqual(t.getText(n - 10, -1), t.getText(n - 10, n))
                self.assertEqual(whole[:3], "   ")
                # Ranges join up, and any range is the same read in two.
                for a in (0, 1, n // 3, n - 40):
                    self.assertEqual(t.getText(a, a + 40), t.getText(a, a + 17) + t.getText(a + 17, a + 40), a)
                    self.assertEqual(t.getText(a, a + 40), whole[a:a + 40] if a + 40 <= len(whole) else t.getText(a, a + 40))
                    word, start, end = t.getTextAtOffset(a + 5, pyatspi.TEXT_BOUNDARY_WORD_START)
                    self.assertTrue(start <= a + 5 < end and word == t.getText(start, end), (a, start, end))
                    self.assertTrue(word.strip().isdigit() and word[0] != " ", (a, word))
                    self.assertEqual(t.getCharacterAtOffset(start), ord(word[0]))
                for a in (0, n // 2, n):
                    line, start, end = t.getTextAtOffset(a, pyatspi.TEXT_BOUNDARY_LINE_START)
                    self.assertTrue(start <= min(a, n - 1) < end <= n and end - start <= 65534 + 256, (a, start, end))
                    self.assertEqual(len(line), end - start)
                    self.assertEqual(line[:20], t.getText(start, start + 20))
                # "kreiraj" leaves the caret at the start: a reader begins there.
                self.assertEqual(t.caretOffset, 0)
                self.assertEqual(t.getNSelections(), 0)
                self.events.clear()
                self.assertTrue(t.setCaretOffset(n // 2))
                self.assertEqual(t.caretOffset, n // 2)
                self.event("object:text-caret-moved", self.edit2, detail1=n // 2)
                self.assertTrue(t.setSelection(0, n - 30, n - 10))
                self.assertEqual(t.getSelection(0), (n - 30, n - 10))
                self.assertEqual(t.getNSelections(), 1)
                self.assertEqual(t.caretOffset, n - 10)
                self.event("object:text-selection-changed", self.edit2)
                self.event("object:text-caret-moved", self.edit2, detail1=n - 10)
                self.assertTrue(t.removeSelection(0))
                self.assertEqual((t.getNSelections(), t.caretOffset), (0, n - 10))
                # Where characters are drawn: the first one on screen, the box
                # for one far off it.
                coords = pyatspi.DESKTOP_COORDS
                box = self.edit2.queryComponent().getExtents(coords)
                self.assertTrue(t.setCaretOffset(0))
                x0, y0, w0, h0 = t.getCharacterExtents(3, coords)
                x1, _, w1, _ = t.getCharacterExtents(4, coords)
                self.assertTrue(box.x < x0 < x1 < box.x + box.width and w0 > 0 and w1 > 0, (box, x0, x1))
                # A point in either half of a character is on that character.
                self.assertEqual(t.getOffsetAtPoint(x1 + 1, y0 + h0 // 2, coords), 4)
                self.assertEqual(t.getOffsetAtPoint(x1 + w1 - 1, y0 + h0 // 2, coords), 4)
                self.assertEqual(list(t.getCharacterExtents(n // 2, coords)), [box.x, box.y, box.width, box.height])

    def test_tab_into_the_list_box_selects_it_all_the_caret_at_its_start(self):
        # A reader reads the line at the caret first: a long list from its start.
        self.create(1_000_000, read=False)
        t = self.edit2.queryText()
        n = t.characterCount
        self.assertTrue(t.setCaretOffset(n // 2))
        box = self.edit1.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdo("mousemove", box.x + box.width - 3, box.y + box.height // 2, "click", "1")
        pump_until(lambda: "focused" in states(self.edit1), what="the count box focused")
        self.xdo("key", "Tab", "Tab")
        pump_until(lambda: "focused" in states(self.edit2), what="the list focused")
        self.assertEqual((t.caretOffset, t.getNSelections(), t.getSelection(0)), (0, 1, (0, n)))
        line, start, end = t.getTextAtOffset(t.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        self.assertEqual((start, line[:3]), (0, "   "))
        # A click to end with: a focus given later is no longer taken as Tab's.
        box = self.edit2.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdo("mousemove", box.x + 10, box.y + box.height // 2, "click", "1")
        pump_until(lambda: t.getNSelections() == 0, what="the click")

    def test_the_list_box_is_edited_through_editable_text_and_by_keys(self):
        for count in (10_000, 1_000_000):
            with self.subTest(count=count):
                self.create(count, read=False)
                t = self.edit2.queryText()
                e = self.edit2.queryEditableText()
                n = t.characterCount
                head = t.getText(0, 40)
                self.events.clear()
                self.assertTrue(e.insertText(5, "77", 2))
                self.assertEqual(t.characterCount, n + 2)
                self.assertEqual(t.getText(0, 42), head[:5] + "77" + head[5:])
                self.assertEqual(t.caretOffset, 7)
                self.event("object:text-changed:insert", self.edit2)
                self.assertEqual(self.text_events(self.edit2), [("object:text-changed:insert", 5, 2, "77")])
                self.events.clear()
                self.assertTrue(e.deleteText(5, 7))
                self.assertEqual(t.getText(0, 40), head)
                self.event("object:text-changed:delete", self.edit2)
                self.assertEqual(self.text_events(self.edit2), [("object:text-changed:delete", 5, 2, "77")])
                # Near the end, by keys: a click into the box, End, a digit and BackSpace.
                tail = t.getText(n - 20, n)
                box = self.edit2.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                self.assertTrue(self.button1.queryComponent().grabFocus())
                self.event("object:state-changed:focused", self.button1, detail1=1)
                self.events.clear()
                self.xdo("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", "1")
                pump_until(lambda: "focused" in states(self.edit2), what="the list focused")
                self.xdo("key", "End", "5")
                pump_until(lambda: t.characterCount == n + 1, what="the typed digit")
                self.event("object:text-changed:insert", self.edit2)
                self.xdo("key", "BackSpace")
                pump_until(lambda: t.characterCount == n, what="the deletion")
                self.event("object:text-changed:delete", self.edit2)
                self.event("object:text-caret-moved", self.edit2, detail1=n)
                self.assertEqual(t.caretOffset, n)
                # Undone, the digit is back, and told so.
                self.xdo("key", "ctrl+z")
                pump_until(lambda: t.characterCount == n + 1, what="the undo")
                pump_until(lambda: len(self.text_events(self.edit2)) >= 3, what="the undo's event")
                self.assertEqual(self.text_events(self.edit2), [("object:text-changed:insert", n, 1, "5"),
                                                                ("object:text-changed:delete", n, 1, "5"),
                                                                ("object:text-changed:insert", n, 1, "5")])
                self.assertEqual(t.getText(n - 20, n + 1), tail + "5")

    # ---- a list of ten million elements ----

    def test_a_list_of_ten_million_is_read_piece_by_piece(self):
        self.create(10_000_000, read=False)
        written = self.event("object:text-changed:insert:system", self.edit2)
        # The event names the whole length but carries only the list's start.
        self.assertLessEqual(len(written.any_data), 64 * 1024)
        self.assertEqual(written.any_data[:3], "   ")
        t = self.edit2.queryText()
        n = t.characterCount
        self.assertGreater(n, 29_000_000)  # at least three characters an element
        self.assertEqual(written.detail2, n)
        times = []
        for offset in [0, 1, n // 3, n // 2, n - 40, n - 5]:
            started = time.perf_counter()
            piece = t.getText(offset, offset + 5)
            times.append(time.perf_counter() - started)
            self.assertEqual(len(piece), min(5, n - offset))
            self.assertTrue(set(piece) <= set(" 0123456789"), piece)
            word, start, end = t.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
            self.assertLessEqual(start, offset)
            self.assertEqual(t.getText(start, end), word)
        self.assertTrue(t.getText(n - 1, n).isdigit())
        # Read as lines of a GTK entry's size at word starts, each as quick to get.
        for offset in (0, n // 2, n - 1, n):
            line, start, end = t.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
            self.assertTrue(start <= min(offset, n - 1) < end <= n and end - start <= 65534 + 256, (offset, start, end))
            self.assertEqual(len(line), end - start)
            self.assertTrue(start == 0 or (line[0] != " " and t.getText(start - 1, start) == " "), (offset, start))
        self.assertEqual(list(t.getAttributeRun(n // 2, False)), [[], 0, n])
        print(f"\n  a 5-character read at any offset of {n} characters, over the bus: median "
              f"{statistics.median(times) * 1000:.3f} ms", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
