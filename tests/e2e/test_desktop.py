"""The program on a desktop: it keeps to itself (reads no settings files of its
own, writes nothing) and follows the desktop's conventions. Each test class runs
the built program in a display of its own and looks at it from outside."""

import os
import re
import select
import socket
import sys
import tempfile
import threading
import time
import unittest

from Xlib import X, Xatom, display
from Xlib.protocol import event

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nizdriver import Niz, get_clipboard, parse_list, set_clipboard, wait_for  # noqa: E402
from test_e2e import general_text  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")

# System calls on files that change something, and the flags of an open that can.
CHANGING_CALLS = re.compile(r"\b(mkdir|mkdirat|rmdir|unlink|unlinkat|rename|renameat2?|link|linkat|symlink|"
                            r"symlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|utimensat|utimes|mknod|"
                            r"mknodat|creat)\(")
WRITING_OPEN = re.compile(r"\bopen(at)?\(.*O_(WRONLY|RDWR|CREAT|TRUNC)")


class FilesTest(unittest.TestCase):
    def test_a_session_writes_nothing_and_reads_the_regional_settings_at_start(self):
        with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as logs:
            trace = os.path.join(logs, "trace")
            env = os.environ.copy()
            env.pop("LC_ALL", None)
            env.update(HOME=home, LANG="C.UTF-8", LC_NUMERIC="de_DE.UTF-8")
            # LeakSanitizer cannot work under ptrace: a sanitizer build is traced without it.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            niz = Niz(EXE, env=env, wrapper=["strace", "-f", "-qq", "-e", "trace=%file", "-o", trace])
            try:
                # Read at start-up, before any mean asks for it.
                with open(trace) as f:
                    read = re.search(r"/de_DE[^/]*/LC_NUMERIC", f.read()) is not None
                self.assertTrue(read, "the regional settings were not read at start-up")
                niz.type_into("Edit1", "7")
                niz.press("Button1")
                drawn = parse_list(niz.read("Edit2"), leading=3)
                niz.select_item(3)
                niz.press("Button2")
                self.assertEqual(niz.read("Edit6"), general_text(sum(drawn) / len(drawn), sep=","))
                self.assertEqual(niz.close(), 0)
            finally:
                niz.kill()
            with open(trace) as f:
                calls = f.read().splitlines()
            changing = [c for c in calls if CHANGING_CALLS.search(c) or WRITING_OPEN.search(c)]
            self.assertEqual(changing, [])
            self.assertEqual(os.listdir(home), [])


def wait_event(d, accept, timeout=10):
    """The first event that accept() takes, of those the display sends within timeout."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        while d.pending_events():
            e = d.next_event()
            if accept(e):
                return e
        d.sync()
        if not d.pending_events():
            time.sleep(0.005)
    return None


class WindowManagerTest(unittest.TestCase):
    """What a window manager and a launcher read of the window and ask of it."""

    def setUp(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.atom = self.d.intern_atom

    def tearDown(self):
        self.d.close()

    def start(self, startup_id=None):
        env = os.environ.copy()
        env.pop("DESKTOP_STARTUP_ID", None)
        if startup_id is not None:
            env["DESKTOP_STARTUP_ID"] = startup_id
        niz = Niz(EXE, env=env)
        self.addCleanup(niz.kill)
        return niz, self.d.create_resource_object("window", niz.wid)

    def startup_messages(self):
        """The startup-notification messages broadcast on the root window so far."""
        begin, more = self.atom("_NET_STARTUP_INFO_BEGIN"), self.atom("_NET_STARTUP_INFO")
        messages, pieces = [], {}
        self.d.sync()
        while self.d.pending_events():
            e = self.d.next_event()
            if e.type != X.ClientMessage or e.client_type not in (begin, more):
                continue
            text = pieces.pop(e.window.id, b"") if e.client_type == more else b""
            text += bytes(e.data[1])
            if b"\0" in text:
                messages.append(text[:text.index(b"\0")].decode())
            else:
                pieces[e.window.id] = text
        return messages

    def test_the_window_says_whose_it_is_and_answers_the_ping(self):
        niz, win = self.start()
        protocols = win.get_full_property(self.atom("WM_PROTOCOLS"), Xatom.ATOM).value
        self.assertIn(self.atom("WM_DELETE_WINDOW"), protocols)
        self.assertIn(self.atom("_NET_WM_PING"), protocols)
        self.assertEqual(list(win.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL).value),
                         [niz.proc.pid])
        self.assertEqual(win.get_wm_client_machine(), socket.gethostname())

        # The window manager's ping comes back to the root window, the same.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        protocols_atom, ping = self.atom("WM_PROTOCOLS"), self.atom("_NET_WM_PING")
        for stamp in (1234, 5678):
            win.send_event(event.ClientMessage(window=win, client_type=protocols_atom,
                                               data=(32, [ping, stamp, niz.wid, 0, 0])))
            self.d.flush()
            reply = wait_event(self.d, lambda e: e.type == X.ClientMessage and e.client_type == protocols_atom)
            self.assertIsNotNone(reply, "no answer to the ping")
            self.assertEqual(reply.window.id, self.root.id)
            self.assertEqual(list(reply.data[1][:3]), [ping, stamp, niz.wid])
        # And the program goes on as before.
        niz.type_into("Edit1", "3")
        niz.press("Button1")
        self.assertNotEqual(niz.read("Edit2"), "")

    def test_a_program_started_with_a_startup_id_ends_the_launchers_notice(self):
        # The menu entry tells the launcher that the program will say so.
        with open(os.environ["NIZ_DESKTOP_ENTRY"]) as f:
            self.assertIn("StartupNotify=true", f.read().splitlines())
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self.d.sync()
        startup_id = "launcher-17-vm-niz-0_TIME4242"
        niz, win = self.start(startup_id)
        prop = win.get_full_property(self.atom("_NET_STARTUP_ID"), self.atom("UTF8_STRING"))
        self.assertIsNotNone(prop)
        self.assertEqual(prop.value.decode(), startup_id)
        # The message may still be on its way after the window is there.
        messages = []
        end = time.monotonic() + 5
        while not messages and time.monotonic() < end:
            messages = self.startup_messages()
            time.sleep(0.01)
        self.assertEqual(messages, [f'remove: ID="{startup_id}"'])

    def test_a_program_started_without_one_sends_no_notice(self):
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self.d.sync()
        niz, win = self.start()
        niz.sync()
        self.assertIsNone(win.get_full_property(self.atom("_NET_STARTUP_ID"), X.AnyPropertyType))
        self.assertEqual(self.startup_messages(), [])


class ClipboardManager(threading.Thread):
    """A clipboard manager of the test's own, on a connection of its own: asked
    to save the clipboard (SAVE_TARGETS), it asks the owner for its targets and
    its text, takes the clipboard over and answers; then it serves the text.
    One that does not answer only notes that it was asked. One that asks by
    MULTIPLE, as some desktops' managers do, asks for the text, its Latin-1
    form and a target no owner has in one request, and keeps what each gave."""

    def __init__(self, answers=True, multiple=False):
        super().__init__(daemon=True)
        self.answers = answers
        self.multiple = multiple
        self.multiple_results = None
        self.d = display.Display()
        a = self.d.intern_atom
        self.manager, self.clipboard, self.save = a("CLIPBOARD_MANAGER"), a("CLIPBOARD"), a("SAVE_TARGETS")
        self.targets_atom, self.utf8 = a("TARGETS"), a("UTF8_STRING")
        self.prop = a("TEST_MANAGER_DATA")
        self.multiple_atom, self.atom_pair = a("MULTIPLE"), a("ATOM_PAIR")
        self.pair_props = [a("TEST_MANAGER_UTF8"), a("TEST_MANAGER_LATIN1"), a("TEST_MANAGER_NONE")]
        self.unknown_target = a("TEST_NO_SUCH_TARGET")
        self.win = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.win.set_selection_owner(self.manager, X.CurrentTime)
        self.d.sync()
        self.asked = threading.Event()
        self.saved_targets, self.saved = [], None
        self.request = None
        self.stopping = False

    def stop(self):
        self.stopping = True
        self.join(5)
        self.d.close()

    def run(self):
        while not self.stopping:
            while self.d.pending_events():
                self.handle(self.d.next_event())
            select.select([self.d.fileno()], [], [], 0.02)

    def reply(self, request, prop):
        request.requestor.send_event(event.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=prop))
        self.d.flush()

    def handle(self, e):
        if e.type == X.SelectionRequest and e.selection == self.manager and e.target == self.save:
            self.asked.set()
            if self.answers:
                self.request = e
                self.win.convert_selection(self.clipboard, self.targets_atom, self.prop, X.CurrentTime)
                self.d.flush()
        elif e.type == X.SelectionRequest and e.selection == self.clipboard:
            if e.target == self.targets_atom:
                e.requestor.change_property(e.property, Xatom.ATOM, 32, [self.targets_atom, self.utf8])
            elif e.target == self.utf8 and self.saved is not None:
                e.requestor.change_property(e.property, self.utf8, 8, self.saved)
            else:
                self.reply(e, X.NONE)
                return
            self.reply(e, e.property)
        elif e.type == X.SelectionNotify and e.selection == self.clipboard and self.request is not None:
            got = self.win.get_full_property(self.prop, X.AnyPropertyType) if e.property != X.NONE else None
            if e.target == self.targets_atom:
                self.saved_targets = list(got.value) if got else []
                if self.multiple:
                    targets = [self.utf8, Xatom.STRING, self.unknown_target]
                    pairs = [x for t, p in zip(targets, self.pair_props) for x in (t, p)]
                    self.win.change_property(self.prop, self.atom_pair, 32, pairs)
                    self.win.convert_selection(self.clipboard, self.multiple_atom, self.prop, X.CurrentTime)
                else:
                    self.win.convert_selection(self.clipboard, self.utf8, self.prop, X.CurrentTime)
                self.d.flush()
            elif e.target in (self.utf8, self.multiple_atom):
                if e.target == self.multiple_atom:
                    pairs = list(got.value) if got and e.property != X.NONE else []
                    self.multiple_results = []
                    for prop in pairs[1::2]:
                        value = self.win.get_full_property(prop, X.AnyPropertyType) if prop != X.NONE else None
                        self.multiple_results.append(bytes(value.value) if value else None)
                    self.saved = self.multiple_results[0] if self.multiple_results else None
                else:
                    self.saved = bytes(got.value) if got else None
                self.win.set_selection_owner(self.clipboard, X.CurrentTime)
                self.reply(self.request, self.request.property)
                self.request = None


class ClipboardManagerTest(unittest.TestCase):
    def start_with_a_list_on_the_clipboard(self):
        niz = Niz(EXE)
        self.addCleanup(niz.kill)
        niz.type_into("Edit1", "25")
        niz.press("Button1")
        text = niz.read("Edit2")  # copied: the program owns the clipboard now
        self.assertEqual(len(parse_list(text, leading=3)), 25)
        return niz, text

    def test_a_list_copied_from_the_program_stays_on_the_clipboard_after_it_closes(self):
        manager = ClipboardManager()
        manager.start()
        self.addCleanup(manager.stop)
        niz, text = self.start_with_a_list_on_the_clipboard()
        self.assertEqual(niz.close(), 0)
        self.assertTrue(manager.asked.is_set(), "the program did not ask the manager")
        self.assertIn(manager.utf8, manager.saved_targets)
        self.assertEqual(manager.saved, text.encode())
        self.assertEqual(get_clipboard(), text)

    def test_a_manager_that_asks_by_multiple_gets_each_form_and_a_refusal_for_the_unknown(self):
        manager = ClipboardManager(multiple=True)
        manager.start()
        self.addCleanup(manager.stop)
        niz, text = self.start_with_a_list_on_the_clipboard()
        self.assertEqual(niz.close(), 0)
        self.assertIn(manager.multiple_atom, manager.saved_targets)
        self.assertEqual(manager.multiple_results, [text.encode(), text.encode("latin-1"), None])
        self.assertEqual(get_clipboard(), text)

    def test_a_manager_that_does_not_answer_does_not_keep_the_program(self):
        manager = ClipboardManager(answers=False)
        manager.start()
        self.addCleanup(manager.stop)
        niz, _ = self.start_with_a_list_on_the_clipboard()
        self.assertEqual(niz.close(timeout=10), 0)
        self.assertTrue(manager.asked.is_set())

    def test_a_clipboard_another_program_took_is_not_the_programs_to_hand_over(self):
        manager = ClipboardManager()
        manager.start()
        self.addCleanup(manager.stop)
        niz, _ = self.start_with_a_list_on_the_clipboard()
        set_clipboard("another program's text")
        # xclip returns before its background child has taken the clipboard.
        wait_for(lambda: get_clipboard() == "another program's text", what="xclip to take the clipboard")
        self.assertEqual(niz.close(), 0)
        self.assertFalse(manager.asked.is_set())
        self.assertEqual(get_clipboard(), "another program's text")


if __name__ == "__main__":
    unittest.main()
