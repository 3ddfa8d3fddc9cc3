"""A private accessibility desktop for a test: a D-Bus session bus of its own,
the accessibility bus launcher on it and the AT-SPI registry on the bus it
launches, all stopped again at the end. Needs DISPLAY (the launcher names its
bus on the X screen, where programs and clients find it)."""

import os
import subprocess
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.01)


def app_of(desktop, pid):
    """The application of that process on the bus, once it shows a window."""
    for app in desktop:
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app
    return None


def _run(*args, env):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=20)


class Session:
    def __init__(self):
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "NO_AT_BRIDGE")}
        assert "DISPLAY" in self.env, "needs an X display"

    def _start(self, *args):
        p = subprocess.Popen(list(args), env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def __enter__(self):
        try:
            bus = self._start("dbus-daemon", "--session", "--nofork", "--print-address=1")
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
            self._start(LAUNCHER, "--launch-immediately")
            # The launcher puts its bus's address on the X screen once it runs.
            def a11y_address():
                out = _run("xprop", "-root", "AT_SPI_BUS", env=self.env).stdout
                return out.split("=", 1)[1].strip().strip('"') if "=" in out else None
            self.address = wait_for(a11y_address, 20, "the accessibility bus")
            self.env["AT_SPI_BUS_ADDRESS"] = self.address
            self._start(REGISTRY)
            def registry_runs():
                out = _run("dbus-send", f"--bus={self.address}", "--print-reply",
                           "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.atspi.Registry",
                           env=self.env).stdout
                return "boolean true" in out
            wait_for(registry_runs, 20, "the registry")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
            if p.stdout:
                p.stdout.close()
        self.procs.clear()


if __name__ == "__main__":
    # atspi_session.py -- command args...: the command on a private
    # accessibility desktop; its exit status is the command's.
    import sys
    args = sys.argv[1:]
    if args[:1] == ["--"]:
        args = args[1:]
    with Session() as s:
        sys.exit(subprocess.run(args, env=s.env).returncode)
