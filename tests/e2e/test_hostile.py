"""The program among hostile programs on the same desktop: what another program
sends over X or puts on the buses may be forged, huge, endless or never
answered, and none of it may crash the program, freeze it, make its window deaf
or grow its memory without bound. Each test class runs the built program in a
display of its own and attacks it from a connection of the test's own."""

import os
import select
import socket
import sys
import tempfile
import threading
import time
import unittest

from Xlib import X, Xatom, display, error
from Xlib.ext import damage
from Xlib.protocol import event

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nizdriver import Niz, clipboard_owner, parse_list, wait_for, xdo  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build/niz")

# A count whose list is larger than one request of the display carries (16 MB
# on the tests' display): the program serves it by INCR. And one whose list
# goes in one reply: a list box's copy is served from its view a piece (1 MiB)
# at a time, and in one reply only up to a piece (250,000 elements: about
# 975,000 bytes).
INCR_COUNT = 5_000_000
DIRECT_COUNT = 250_000
# The INCR transfers the program serves at once (its clipboard server's bound).
MOST_IN_FLIGHT = 8


def rss_bytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS")


def mib(n):
    return f"{n / 2**20:.1f} MiB"


class Attacker:
    """The test's own connection, with the atoms it speaks."""

    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        a = self.d.intern_atom
        self.clipboard, self.targets, self.utf8, self.incr = a("CLIPBOARD"), a("TARGETS"), a("UTF8_STRING"), a("INCR")
        self.multiple, self.atom_pair = a("MULTIPLE"), a("ATOM_PAIR")
        self.prop = a("TEST_HOSTILE")
        self.atom = a

    def close(self):
        self.d.close()

    def window(self):
        return self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)

    def replies(self, count, timeout=30):
        """The next count SelectionNotify events sent to the test's windows."""
        got, end = [], time.monotonic() + timeout
        while len(got) < count and time.monotonic() < end:
            while self.d.pending_events() and len(got) < count:
                e = self.d.next_event()
                if e.type == X.SelectionNotify:
                    got.append(e)
            if len(got) < count:
                self.d.sync()
                if not self.d.pending_events():
                    time.sleep(0.005)
        return got


def start(test, env=None, wrapper=()):
    niz = Niz(EXE, env=env, wrapper=wrapper)
    test.addCleanup(niz.kill)
    return niz


def away():
    """Moves the pointer off the window: xdotool's click waits long for a pointer
    that is already where it is asked to go."""
    xdo("mousemove", 1, 1)


def copy_list(niz, count):
    """Makes a list of count elements and copies it: the program owns the clipboard."""
    before = clipboard_owner()
    niz.type_into("Edit1", str(count))
    niz.press("Button1")
    niz.click("Edit2")
    niz.key("ctrl+a", "ctrl+c")
    niz.sync()
    wait_for(lambda: clipboard_owner() not in (before, X.NONE), what="the program to own the clipboard")


def incr_size(a, window, prop):
    """The size an INCR reply announces on window's property, or None."""
    p = window.get_full_property(prop, X.AnyPropertyType)
    return int(p.value[0]) if p is not None and p.property_type == a.incr else None


class SelectionTest(unittest.TestCase):
    """Selection requests and replies that are forged or name the program's own windows."""

    def setUp(self):
        self.a = Attacker()
        self.addCleanup(self.a.close)
        away()  # from where the last test left the pointer

    def test_a_request_that_names_the_programs_own_window_leaves_its_events_alone(self):
        niz = start(self)
        copy_list(niz, INCR_COUNT)
        main = self.a.d.create_resource_object("window", niz.wid)
        self.assertTrue(main.get_attributes().all_event_masks & X.KeyPressMask)
        # The main window listens on its property changes already; the window
        # the clipboard is served from does not.
        server = self.a.d.create_resource_object("window", clipboard_owner())
        for case, own in (("the main window", main), ("the clipboard's own window", server)):
            with self.subTest(case):
                before = own.get_attributes().all_event_masks
                # Served by INCR, the transfer would listen on the requestor's property changes.
                own.convert_selection(self.a.clipboard, self.a.utf8, self.a.prop, X.CurrentTime)
                self.a.d.sync()
                niz.sync()
                self.assertEqual(own.get_attributes().all_event_masks, before)
        # The window takes keys and clicks as before.
        niz.type_into("Edit1", "4")
        niz.press("Button1")
        self.assertEqual(len(parse_list(niz.read("Edit2"), leading=3)), 4)

    def test_a_transfer_to_another_programs_window_gives_it_back_the_mask_it_had(self):
        niz = start(self)
        copy_list(niz, INCR_COUNT)
        # The program listens on the root window's properties (FLTK does, for
        # the desktop's work area); no other client of the test's display does.
        # On a window of the test's own, nobody listens.
        cases = (("the root window, listened on already", self.a.root, X.PropertyChangeMask),
                 ("a window nobody listens on", self.a.window(), 0))
        for case, requestor, had in cases:
            with self.subTest(case):
                self.assertEqual(requestor.get_attributes().all_event_masks & X.PropertyChangeMask, had)
                had = requestor.get_attributes().all_event_masks
                requestor.convert_selection(self.a.clipboard, self.a.utf8, self.a.prop, X.CurrentTime)
                self.a.d.sync()
                niz.sync()
                # Read to its end by polling, without listening: the closing empty piece.
                size = incr_size(self.a, requestor, self.a.prop)
                self.assertIsNotNone(size)
                received, end = 0, time.monotonic() + 60
                requestor.delete_property(self.a.prop)
                self.a.d.sync()
                while time.monotonic() < end:
                    p = requestor.get_full_property(self.a.prop, X.AnyPropertyType)
                    if p is None:
                        time.sleep(0.002)
                        continue
                    requestor.delete_property(self.a.prop)
                    self.a.d.sync()
                    if len(p.value) == 0:
                        break
                    received += len(p.value)
                self.assertEqual(received, size)
                niz.sync()
                self.assertEqual(requestor.get_attributes().all_event_masks, had)

    def test_forged_selection_notices_reach_no_reader_unchecked(self):
        niz = start(self)
        a = self.a
        own = a.d.create_resource_object("window", niz.wid)
        mine = a.window()
        xdnd, secondary = a.atom("XdndSelection"), Xatom.SECONDARY
        junk = b"\xff" * (1 << 17)  # "atoms" in 8-bit items, a megabyte of them in all
        cases = [("drag and drop's selection, on its property", xdnd, own, xdnd),
                 ("drag and drop's selection, on the drop's property", xdnd, own, secondary),
                 ("a selection the reader does not claim", secondary, own, a.prop),
                 ("the clipboard, for a window not the program's", a.clipboard, mine, a.prop)]
        for case, selection, requestor, prop in cases:
            with self.subTest(case):
                for mode in [X.PropModeReplace] + [X.PropModeAppend] * 7:
                    requestor.change_property(prop, Xatom.ATOM, 8, junk, mode)
                own.send_event(event.SelectionNotify(time=X.CurrentTime, requestor=requestor, selection=selection,
                                                     target=a.targets, property=prop))
                a.d.sync()
                niz.sync(timeout=20)
                self.assertIsNone(niz.proc.poll())
                if requestor == mine:  # another program's property is not the program's to take
                    self.assertIsNotNone(mine.get_property(prop, X.AnyPropertyType, 0, 1))
        # And a paste still arrives.
        niz.paste_into("Edit1", "5")
        away()
        self.assertEqual(niz.read("Edit1"), "5")

    def drop_on_edit1(self, niz, answer, finished_within=10):
        """Drags from a window of the test's own and drops on Edit1 (the XDND
        protocol as a source speaks it); answer(request) puts the drop's data
        on the program's property, and may return another property or another
        window for the answer to name. Whether the source was told the drop is
        done."""
        a = self.a
        source = a.window()
        xdnd = {n: a.atom(n) for n in ("XdndSelection", "XdndEnter", "XdndPosition", "XdndDrop", "XdndStatus",
                                       "XdndFinished", "XdndActionCopy")}
        source.set_selection_owner(xdnd["XdndSelection"], X.CurrentTime)
        own = a.d.create_resource_object("window", niz.wid)

        def send(message, data):
            own.send_event(event.ClientMessage(window=own, client_type=xdnd[message], data=(32, data)))
            a.d.flush()

        def next_event(accept, timeout=10):
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                while a.d.pending_events():
                    e = a.d.next_event()
                    if accept(e):
                        return e
                a.d.sync()
                time.sleep(0.005)
            return None

        x, y = niz.x + 196, niz.y + 34
        send("XdndEnter", [source.id, 5 << 24, a.utf8, 0, 0])
        send("XdndPosition", [source.id, 0, (x << 16) | y, X.CurrentTime, xdnd["XdndActionCopy"]])
        status = next_event(lambda e: e.type == X.ClientMessage and e.client_type == xdnd["XdndStatus"])
        self.assertIsNotNone(status)
        self.assertEqual(status.data[1][1] & 1, 1, "the box did not take the drag")
        send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
        request = next_event(lambda e: e.type == X.SelectionRequest)
        self.assertIsNotNone(request, "the program did not ask for the drop's text")
        named = answer(request)
        requestor = named if hasattr(named, "change_property") else request.requestor
        named = named if isinstance(named, int) else request.property
        request.requestor.send_event(event.SelectionNotify(time=request.time, requestor=requestor,
                                                           selection=request.selection, target=request.target,
                                                           property=named))
        a.d.flush()
        finished = next_event(lambda e: e.type == X.ClientMessage and e.client_type == xdnd["XdndFinished"],
                              timeout=finished_within)
        niz.sync()
        return finished is not None

    def test_a_drop_is_read_checked_and_its_source_told_it_is_done(self):
        niz = start(self)
        a = self.a
        niz.type_into("Edit1", "")
        away()
        junk = b"\xff" * (1 << 17)

        def elsewhere(r):
            r.requestor.change_property(a.prop, a.utf8, 8, b"42")
            return a.prop

        other = a.window()

        def on_another_window(r):
            other.change_property(r.property, a.utf8, 8, b"42")
            return other

        # The source is told the drop is done (None: not waited for, when the
        # answer names another window and is no answer to the drop).
        cases = [("atoms in 8-bit items", lambda r: [r.requestor.change_property(r.property, Xatom.ATOM, 8, junk, m)
                                                     for m in [X.PropModeReplace] + [X.PropModeAppend] * 7], "", True),
                 ("text on a property of the window not asked for", elsewhere, "", True),
                 ("text on another window, the answer naming it", on_another_window, "", None),
                 ("text", lambda r: r.requestor.change_property(r.property, a.utf8, 8, b"42"), "42", True)]
        for case, answer, dropped, told in cases:
            with self.subTest(case):
                finished = self.drop_on_edit1(niz, answer, finished_within=0 if told is None else 10)
                if told is not None:
                    self.assertTrue(finished, "the source was not told the drop is done")
                self.assertIsNone(niz.proc.poll())
                away()
                self.assertEqual(niz.read("Edit1"), dropped)
        # Nor was the other window's property the program's to take.
        self.assertIsNotNone(other.get_property(Xatom.SECONDARY, X.AnyPropertyType, 0, 1))

    def provoke_x_errors(self, niz):
        """Thousands of X errors, then the window still takes keys and clicks."""
        niz.type_into("Edit1", "12")
        niz.key("ctrl+a", "ctrl+c")
        niz.sync()
        gone = self.a.window()
        gone.destroy()
        self.a.d.sync()
        # Each request names a window that is gone: each answer is an X error.
        for _ in range(3000):
            niz_window = self.a.d.create_resource_object("window", niz.wid)
            niz_window.send_event(event.SelectionRequest(time=X.CurrentTime, owner=niz_window, requestor=gone,
                                                         selection=self.a.clipboard, target=self.a.targets,
                                                         property=self.a.prop))
        self.a.d.sync()
        niz.sync(timeout=20)
        away()
        niz.type_into("Edit1", "3")
        niz.press("Button1")
        self.assertEqual(len(parse_list(niz.read("Edit2"), leading=3)), 3)

    def test_x_errors_another_program_provokes_never_stop_the_window(self):
        with self.subTest("a standard error nobody reads"):
            niz = start(self)  # Niz's pipe, read only here after the end
            self.provoke_x_errors(niz)
            niz.proc.kill()
            niz.proc.wait()
            told = niz.proc.stderr.read().decode(errors="replace").splitlines()
            self.assertLessEqual(len(told), 5, told[:10])
            self.assertTrue(all(line.startswith("niz: ") for line in told), told[:10])
        with self.subTest("a standard error already full"), tempfile.TemporaryDirectory() as tmp:
            # A pipe (a named one, held open here for reading) filled to the
            # brim before the program starts: any line it writes would wait.
            fifo = os.path.join(tmp, "stderr")
            os.mkfifo(fifo)
            held = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
            self.addCleanup(os.close, held)
            try:
                while True:
                    os.write(held, b"x" * 4096)
            except BlockingIOError:
                pass
            niz = start(self, wrapper=("sh", "-c", 'exec "$1" 2>"$0"', fifo))  # the program is $1
            self.provoke_x_errors(niz)


class MemoryTest(unittest.TestCase):
    """Requests that nobody reads: the text served is one copy, and the
    transfers in flight are bounded."""

    def setUp(self):
        self.a = Attacker()
        self.addCleanup(self.a.close)
        self.niz = start(self)
        copy_list(self.niz, INCR_COUNT)
        time.sleep(0.2)
        self.before = rss_bytes(self.niz.proc.pid)

    def grown(self):
        return rss_bytes(self.niz.proc.pid) - self.before

    def test_incr_requests_nobody_reads_share_one_copy_and_are_bounded(self):
        a, figures, size = self.a, [], None
        for total in (50, 500):
            windows = [a.window() for _ in range(total - sum(n for n, _ in figures))]
            for w in windows:
                w.convert_selection(a.clipboard, a.utf8, a.prop, X.CurrentTime)
            a.d.flush()
            replies = a.replies(len(windows))
            self.assertEqual(len(replies), len(windows))
            accepted = [r for r in replies if r.property != X.NONE]
            if size is None:
                self.assertTrue(accepted, "no request was served")
                size = incr_size(a, accepted[0].requestor, a.prop)
                self.assertGreater(size, 16 << 20)
            self.niz.sync()
            figures.append((len(windows), self.grown()))
            # Beyond the transfers in flight, a new one is refused.
            self.assertLess(len(accepted), len(windows))
            self.assertLessEqual(len(accepted), MOST_IN_FLIGHT)
            self.assertLess(self.grown(), 3 * size, f"after {total} requests")
        print(f"\n  a text of {mib(size)}: after 50 unread INCR requests {mib(figures[0][1])} more, "
              f"after 500 {mib(figures[1][1])} more", file=sys.stderr)

    def test_a_multiple_of_64_pairs_shares_one_copy_and_is_bounded(self):
        a = self.a
        w = a.window()
        targets = [a.utf8 if i % 2 == 0 else Xatom.STRING for i in range(64)]
        props = [a.atom(f"TEST_PAIR_{i}") for i in range(64)]
        w.change_property(a.prop, a.atom_pair, 32, [x for pair in zip(targets, props) for x in pair])
        w.convert_selection(a.clipboard, a.multiple, a.prop, X.CurrentTime)
        a.d.flush()
        replies = a.replies(1)
        self.assertEqual(len(replies), 1)
        self.assertEqual(replies[0].property, a.prop)
        pairs = list(w.get_full_property(a.prop, X.AnyPropertyType).value)
        served = [p for p in pairs[1::2] if p != X.NONE]
        self.assertTrue(served, "no pair was served")
        self.assertLess(len(served), 64)
        self.assertLessEqual(len(served), MOST_IN_FLIGHT)
        size = incr_size(a, w, served[0])
        self.niz.sync()
        grown = self.grown()
        # The text in UTF-8 and in Latin-1: two copies at most.
        self.assertLess(grown, 3 * size)
        print(f"\n  a text of {mib(size)}: after a MULTIPLE of 64 pairs {mib(grown)} more "
              f"({len(served)} pairs served)", file=sys.stderr)


class FloodingManager(threading.Thread):
    """A clipboard manager that, asked to save the clipboard, floods its owner
    with requests for the text and never answers."""

    def __init__(self, requests):
        super().__init__(daemon=True)
        self.requests = requests
        self.a = Attacker()
        self.manager, self.save = self.a.atom("CLIPBOARD_MANAGER"), self.a.atom("SAVE_TARGETS")
        self.win = self.a.window()
        self.win.set_selection_owner(self.manager, X.CurrentTime)
        self.a.d.sync()
        self.asked = threading.Event()
        self.answered = 0  # the program's answers to the flood
        self.refused = 0  # those of them without the text
        self.stopping = False

    def stop(self):
        self.stopping = True
        self.join(10)
        self.a.close()

    def answers(self):
        """The program's answers to the flood, once it has ended: the thread
        stopped, those still queued counted here."""
        self.stopping = True
        self.join(10)
        d = self.a.d
        d.sync()
        while d.pending_events():
            e = d.next_event()
            if e.type == X.SelectionNotify:
                self.count(e)
        return self.answered

    def count(self, e):
        self.answered += 1
        if e.property == X.NONE:
            self.refused += 1

    def run(self):
        d = self.a.d
        while not self.stopping:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionNotify:
                    self.count(e)
                if e.type == X.SelectionRequest and e.target == self.save and not self.asked.is_set():
                    self.asked.set()
                    for _ in range(self.requests):
                        self.win.convert_selection(self.a.clipboard, self.a.utf8, self.a.prop, X.CurrentTime)
                    d.flush()
            time.sleep(0.005)


class HandOverTest(unittest.TestCase):
    def test_a_manager_that_floods_requests_at_hand_over_holds_the_program_a_second(self):
        flood = 5000
        manager = FloodingManager(flood)
        manager.start()
        self.addCleanup(manager.stop)
        niz = start(self)
        copy_list(niz, DIRECT_COUNT)  # each request answered in one reply of its whole text
        started = time.monotonic()
        self.assertEqual(niz.close(timeout=120), 0)  # it ends at all
        took = time.monotonic() - started
        self.assertTrue(manager.asked.is_set())
        # The hand-over's second ends it with most of the flood unanswered:
        # answering all of it (5000 replies of about 1 MB each) would have kept
        # it as long as the flood lasted. Those answered carried the text: a
        # refusal costs nothing and would not show the bound.
        answered = manager.answers()
        self.assertLess(answered, flood)
        self.assertEqual(manager.refused, 0)
        print(f"\n  the program ended {took:.2f} s after it was asked to close, under a flood of {flood} "
              f"requests, {answered} of them answered", file=sys.stderr)


class SilentBus(threading.Thread):
    """A D-Bus address whose socket accepts connections and never says a word."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(path)
        self.sock.listen(16)
        self.address = f"unix:path={path}"
        self.held = []

    def run(self):
        try:
            while True:
                self.held.append(self.sock.accept()[0])
        except OSError:
            pass

    def stop(self):
        self.sock.close()
        for c in self.held:
            c.close()


class BusTest(unittest.TestCase):
    def test_a_bus_that_never_answers_leaves_the_program_working_without_accessibility(self):
        with tempfile.TemporaryDirectory() as tmp:
            bus = SilentBus(os.path.join(tmp, "bus"))
            bus.start()
            self.addCleanup(bus.stop)
            for name in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
                with self.subTest(name):
                    env = {k: v for k, v in os.environ.items()
                           if k not in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "NO_AT_BRIDGE")}
                    env[name] = bus.address
                    reached = len(bus.held)
                    niz = start(self, env=env)
                    wait_for(lambda: len(bus.held) > reached, timeout=20, what="the program to reach the bus")
                    # The window answers while the bus keeps the program
                    # waiting, until it has given the bus up and said so.
                    told = b""
                    end = time.monotonic() + 30
                    while b"\n" not in told and time.monotonic() < end:
                        niz.sync(timeout=10)
                        if select.select([niz.proc.stderr], [], [], 0.25)[0]:
                            told += os.read(niz.proc.stderr.fileno(), 4096)
                    niz.type_into("Edit1", "3")
                    niz.press("Button1")
                    self.assertEqual(len(parse_list(niz.read("Edit2"), leading=3)), 3)
                    self.assertEqual(niz.close(), 0)
                    told = (told + niz.proc.stderr.read()).decode(errors="replace").splitlines()
                    said = [line for line in told if line.startswith("niz: ")]
                    self.assertEqual(len(said), 1, told)
                    self.assertIn("accessibility", said[0])
            # Closed while the bus still keeps it waiting, the program ends.
            reached = len(bus.held)
            niz = start(self, env=dict(env, DBUS_SESSION_BUS_ADDRESS=bus.address))
            wait_for(lambda: len(bus.held) > reached, timeout=20, what="the program to reach the bus")
            self.assertEqual(niz.close(timeout=10), 0)


class HugeWindowTest(unittest.TestCase):
    """A window sized past the screens draws only the part on them: filling all
    of one of 32,767 pixels a side takes the server seconds, and the window
    answers nothing meanwhile, not even the window manager's ping (its answer
    time is measured by tools/bench). What the program draws is seen through
    the damage the server records on the window's back buffer."""

    def back_buffer(self, a, niz, own):
        """The drawable, not a window, that the program made as large as its window."""
        size = own.get_geometry()
        base = next(c.resource_base for c in a.d.res_query_clients().clients
                    if niz.wid & ~c.resource_mask == c.resource_base)
        for rid in range(base, base + 4096):
            try:
                g = a.d.create_resource_object("pixmap", rid).get_geometry()
                if (g.width, g.height) != (size.width, size.height):
                    continue
                a.d.create_resource_object("window", rid).get_attributes()
            except error.XError as e:  # no drawable there, or one that is no window
                if isinstance(e, error.BadWindow):
                    return a.d.create_resource_object("pixmap", rid)
        self.fail("no back buffer found")

    def drawn(self, a, niz, own):
        """The bounds of what the program draws for an exposure of its whole window."""
        size = own.get_geometry()
        buffer = self.back_buffer(a, niz, own)
        damage_id = buffer.damage_create(damage.DamageReportRawRectangles)
        a.d.sync()
        own.send_event(event.Expose(window=own, x=0, y=0, width=size.width, height=size.height, count=0),
                       X.ExposureMask)
        a.d.sync()
        # Answered after the events before it, and the second after the
        # drawing they caused: the damage is recorded before it.
        niz.sync(timeout=30)
        niz.sync(timeout=30)
        a.d.sync()
        areas = []
        while a.d.pending_events():
            e = a.d.next_event()
            if e.type == a.d.extension_event.DamageNotify:
                areas.append(e.area)
        a.d.damage_destroy(damage_id)
        self.assertTrue(areas, "nothing drawn")
        return (max(r.x + r.width for r in areas) - min(r.x for r in areas),
                max(r.y + r.height for r in areas) - min(r.y for r in areas))

    def test_a_window_sized_past_the_screens_draws_only_the_part_on_them(self):
        niz = start(self)
        a = Attacker()
        self.addCleanup(a.close)
        a.d.damage_query_version()  # asked before the extension's first request, as its protocol says
        own = a.d.create_resource_object("window", niz.wid)
        screen = a.d.screen()
        for width, height in ((40000, 40000), (696, 480), (40000, 40000)):
            with self.subTest(width=width, height=height):
                own.configure(width=width, height=height)
                a.d.sync()
                niz.sync(timeout=30)  # it answers at all
                size = own.get_geometry()
                w, h = self.drawn(a, niz, own)
                # A window within the screen is drawn whole; of a larger one,
                # at most a screen's worth.
                if width <= screen.width_in_pixels:
                    self.assertEqual((w, h), (size.width, size.height))
                self.assertLessEqual(w, screen.width_in_pixels)
                self.assertLessEqual(h, screen.height_in_pixels)
        niz.type_into("Edit1", "3")
        niz.press("Button1")
        self.assertEqual(len(parse_list(niz.read("Edit2"), leading=3)), 3)


if __name__ == "__main__":
    unittest.main()
