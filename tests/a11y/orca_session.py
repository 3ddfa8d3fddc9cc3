"""Debian's Orca on a private accessibility desktop (atspi_session.Session), in
a home and preferences folder of its own, its speech written only to its debug
file: what a blind user would hear, as a log. Used by the screen-reader test and
its benchmark. Needs DISPLAY and the session's environment."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

ORCA = os.environ.get("NIZ_ORCA", "/usr/bin/orca")
# "06:52:55.163417 - SPEECH OUTPUT: 'niz entry ...'{'established': False}" or,
# for an echoed key, "... SPEECH OUTPUT: 'tab ' {...}".
SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{.*\}$")


class OrcaCannotStart(Exception):
    pass


def seconds_of_day(t):
    """A wall-clock time as Orca stamps its log lines (UTC, given TZ=UTC)."""
    return t % 86400


class Orca:
    """One Orca, started on the session's buses; stop() ends it and reads
    what it said. Orca writes its debug file in blocks, so the log is whole
    only once it has exited."""

    def __init__(self, env, ready_timeout=30):
        if not os.access(ORCA, os.X_OK):
            raise OrcaCannotStart(f"{ORCA} is not installed")
        self.dir = tempfile.mkdtemp(prefix="niz-orca-")
        home = os.path.join(self.dir, "home")
        prefs = os.path.join(home, ".local", "share", "orca")
        runtime = os.path.join(self.dir, "run")
        os.makedirs(prefs)
        os.makedirs(runtime, mode=0o700)
        # No speech server: Orca still logs every utterance, and a missing or
        # slow speech-dispatcher can neither delay nor sound it.
        with open(os.path.join(prefs, "user-settings.conf"), "w", encoding="utf-8") as f:
            json.dump({"general": {}, "pronunciations": {}, "keybindings": {},
                       "profiles": {"default": {"profile": ["Default", "default"], "speechServerFactory": ""}}}, f)
        self.env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime,
                        GSETTINGS_BACKEND="memory", TZ="UTC", LC_ALL="C.UTF-8", LANG="C.UTF-8")
        self.log = os.path.join(self.dir, "orca.log")
        self.out = open(os.path.join(self.dir, "orca.out"), "wb")
        self.proc = subprocess.Popen([ORCA, "--debug-file", self.log, "-u", prefs], env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.STDOUT)
        self.ready_timeout = ready_timeout

    def wait_ready(self, desktop):
        """Until Orca is on the bus (its last step before it listens); raises
        OrcaCannotStart when it exits or does not come."""
        end = time.monotonic() + self.ready_timeout
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise OrcaCannotStart(f"Orca exited with {self.proc.returncode}: {self.output()}")
            for app in desktop:
                if app is not None and app.get_process_id() == self.proc.pid:
                    time.sleep(0.3)  # its listeners are registered just before
                    return
            time.sleep(0.05)
        raise OrcaCannotStart(f"Orca did not come on the bus within {self.ready_timeout} s: {self.output()}")

    def output(self):
        self.out.flush()
        with open(os.path.join(self.dir, "orca.out"), "rb") as f:
            return " ".join(f.read().decode(errors="replace")[-2000:].split())

    def stop(self, wake, timeout=20):
        """Ends Orca with SIGINT and waits for it. Its handler runs only when
        Orca next runs Python, so wake() must make an event it hears (a key)."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            end = time.monotonic() + timeout
            while self.proc.poll() is None and time.monotonic() < end:
                wake()
                try:
                    self.proc.wait(timeout=1)
                except subprocess.TimeoutExpired:
                    pass
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("Orca did not end on SIGINT")
        self.out.close()

    def speech(self):
        """[(seconds of the day, utterance)] in the order spoken."""
        said = []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = SPEECH.match(line.rstrip("\n"))
                if m:
                    h, mi, s, text = m.groups()
                    said.append((int(h) * 3600 + int(mi) * 60 + float(s), text))
        return said

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)
