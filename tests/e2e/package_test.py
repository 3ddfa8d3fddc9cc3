"""The Debian package: built once from a copy of the source by dpkg-source and
dpkg-buildpackage (BuildTest, the fixture of the others), looked at from all
sides as the archive would (PackageTest), its unpacked program used
(UnpackedProgramTest), and, as root, installed into this system with apt-get,
used and purged again (SystemInstallTest).

The package and its build log stay in <build>/package/.
Every tool these tests call must be there: a missing one fails the test."""

import email.utils
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from install_test import (BUILD, SOURCE, VERSION, TreeChecks, desktop_entry,  # noqa: E402
                          A11Y_MODULE, expected_files, files_under, opaque, png_rgba, run, PICTURE_SIZE)
from nizdriver import Niz, parse_list  # noqa: E402

OUT = os.path.join(BUILD, "package")
ARCH = run("dpkg", "--print-architecture").strip()
DEB = os.path.join(OUT, f"niz_{VERSION}_{ARCH}.deb")
CHANGES = os.path.join(OUT, f"niz_{VERSION}_{ARCH}.changes")
DSC = os.path.join(OUT, f"niz_{VERSION}.dsc")


def package_files():
    """What the package installs under /usr: what `cmake --install` does, the
    manual page compressed, and the package's own documents."""
    files = {f for f in expected_files() if not f.startswith("share/man/") and f != A11Y_MODULE}
    multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip()
    return files | {"share/man/man1/niz.1.gz", "share/doc/niz/changelog.gz",
                    "share/doc/niz/copyright", f"lib/{multiarch}/niz/niz-a11y.so",
                    "share/lintian/overrides/niz"}


def copy_source(dest):
    """The source as a checkout has it: what git tracks and what it would add,
    without build trees; a plain copy without them where there is no git."""
    r = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                        "--exclude-standard"], capture_output=True, timeout=60)
    if r.returncode == 0:
        for name in filter(None, r.stdout.decode().split("\0")):
            src = os.path.join(SOURCE, name)
            if os.path.isfile(src):  # not one deleted from the work tree
                os.makedirs(os.path.dirname(os.path.join(dest, name)), exist_ok=True)
                shutil.copy2(src, os.path.join(dest, name))
    else:
        build = os.path.realpath(BUILD)
        shutil.copytree(SOURCE, dest, ignore=lambda d, names: [
            n for n in names if n == ".git" or os.path.realpath(os.path.join(d, n)) == build
            or n == "build" or n.startswith(("build-", "obj-"))])


class BuildTest(unittest.TestCase):
    def test_dpkg_buildpackage_builds_the_package(self):
        shutil.rmtree(OUT, ignore_errors=True)
        tree = os.path.join(OUT, f"niz-{VERSION}")
        os.makedirs(tree)
        copy_source(tree)
        # The source package first, from the tree as it was checked out.
        run("dpkg-source", "--build", os.path.basename(tree), cwd=OUT)
        # Without the tests: tools/test runs them on its own build, and the
        # package build's run of the display-free ones is for the archive's.
        env = dict(os.environ, DEB_BUILD_OPTIONS=f"nocheck parallel={min(os.cpu_count(), 4)}")
        for name in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "MAKEFLAGS", "DESTDIR"):
            env.pop(name, None)
        with open(os.path.join(OUT, "build.log"), "w") as log:
            r = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b", "-Pnocheck"], cwd=tree,
                               env=env, stdout=log, stderr=subprocess.STDOUT, timeout=1200)
        self.assertEqual(r.returncode, 0, f"see {log.name}")
        debs = sorted(f for f in os.listdir(OUT) if f.endswith(".deb"))
        self.assertEqual(debs, [f"niz-dbgsym_{VERSION}_{ARCH}.deb", os.path.basename(DEB)])
        shutil.rmtree(tree)


class Unpacked:
    """The package unpacked once into a scratch root."""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(DEB):
            raise AssertionError(f"no {DEB}: package.build makes it")
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        run("dpkg", "-x", DEB, cls.root)
        cls.prefix = os.path.join(cls.root, "usr")
        cls.exe = os.path.join(cls.prefix, "bin/niz")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()


class PackageTest(Unpacked, TreeChecks, unittest.TestCase):
    def field(self, name):
        return run("dpkg-deb", "--field", DEB, name).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "niz")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), ARCH)
        # A summary and a long description in lines that fit a terminal.
        lines = run("dpkg-deb", "--field", DEB, "Description").splitlines()
        self.assertGreater(len(lines), 1)
        self.assertTrue(all(len(line) < 80 for line in lines), lines)
        # The quotation marks around the button's name survive the packaging.
        self.assertIn('"kreiraj"', " ".join(lines))

    def test_depends_on_every_library_the_program_needs(self):
        depends = [re.match(r"[a-z0-9][a-z0-9.+-]*", d.strip()).group(0)
                   for d in self.field("Depends").split(",")]
        self.assertEqual(len(depends), len(set(depends)), depends)
        # The fonts that the program's texts were laid out for.
        self.assertIn("fonts-liberation2", depends)
        # Every library the program is linked against directly, found by the
        # dynamic loader and traced to the Debian package that ships it.
        # The accessibility module's too: it is loaded only with a bus, but
        # then it must load.
        module = os.path.join(self.root, "usr", next(f for f in package_files() if f.endswith("niz-a11y.so")))
        for binary, must in ((self.exe, "libfltk.so.1.3"), (module, "libatk-bridge-2.0.so.0")):
            needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run("readelf", "-d", binary))
            found = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", binary), re.M))
            self.assertIn(must, needed)
            for soname in needed:
                with self.subTest(binary=os.path.basename(binary), library=soname):
                    self.assertIn(soname, found)
                    self.assertIn(self.owner(found[soname]), depends)

    @staticmethod
    def owner(path):
        # With the merged /usr, the loader's path and the packaged one may
        # differ by the /usr in front.
        other = path[4:] if path.startswith("/usr/") else "/usr" + path
        for candidate in (path, other):
            r = subprocess.run(["dpkg", "--search", candidate], capture_output=True,
                               text=True, timeout=60)
            if r.returncode == 0:
                return r.stdout.split(":")[0]
        raise AssertionError(f"no package ships {path}")

    def test_unpacked_tree(self):
        self.assertEqual(files_under(self.root), {"usr/" + f for f in package_files()})
        self.check_tree(self.prefix, package_files())

    def test_lintian_finds_nothing(self):
        # The .changes names both binary packages, the program's and its debug
        # symbols; the .dsc the source package.
        for what in (CHANGES, DSC):
            with self.subTest(package=os.path.basename(what)):
                r = subprocess.run(["lintian", "-EvIL", "+pedantic", what], capture_output=True,
                                   text=True, timeout=600)
                tags = [line for line in r.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
                self.assertEqual((r.returncode, tags), (0, []), r.stdout + r.stderr)

    def test_every_lintian_override_says_why(self):
        for name in ("debian/niz.lintian-overrides", "debian/source/lintian-overrides"):
            path = os.path.join(SOURCE, name)
            if not os.path.exists(path):
                continue
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
            for i, line in enumerate(lines):
                if line.strip() and not line.startswith("#"):
                    with self.subTest(override=line):
                        self.assertTrue(i > 0 and re.match(r"# \S", lines[i - 1]),
                                        f"{name}: no reason on the line before")

    def test_the_program_is_hardened(self):
        # Debian 12's start files carry no control-flow marking, so no program
        # linked there can show it.
        run("hardening-check", "--nocfprotection", self.exe)

    def test_documents_agree_on_the_release(self):
        changelog = os.path.join(self.prefix, "share/doc/niz/changelog.gz")
        with gzip.open(changelog, "rt", encoding="utf-8") as f:
            head = f.readline()
            trailer = next(line for line in f if line.startswith(" -- "))
        self.assertRegex(head, rf"^niz \({re.escape(VERSION)}\) ")
        maintainer, date = re.match(r" -- (.+?)  (.+)$", trailer).groups()
        self.assertEqual(self.field("Maintainer"), maintainer)
        name, mail = email.utils.parseaddr(maintainer)

        metainfo = ET.parse(os.path.join(
            self.prefix, f"share/metainfo/{os.environ['NIZ_APP_ID']}.metainfo.xml")).getroot()
        release = metainfo.find("releases/release")
        self.assertEqual(release.get("version"), VERSION)
        self.assertEqual(release.get("date"),
                         email.utils.parsedate_to_datetime(date).date().isoformat())
        self.assertEqual(metainfo.findtext("developer_name"), name)
        self.assertEqual(metainfo.findtext("update_contact"), mail)
        homepage = metainfo.findtext("url[@type='homepage']")
        self.assertEqual(self.field("Homepage"), homepage)
        screenshot = metainfo.findtext("screenshots/screenshot/image")
        self.assertTrue(screenshot.endswith("/docs/screenshot.png"), screenshot)
        self.assertTrue(os.path.exists(os.path.join(SOURCE, "docs/screenshot.png")))

        with open(os.path.join(self.prefix, "share/doc/niz/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertRegex(copyright, rf"(?m)^Source: {re.escape(homepage)}$")
        self.assertRegex(copyright, rf"(?m)^Upstream-Contact: {re.escape(maintainer)}$")
        self.assertEqual(metainfo.findtext("project_license"), "MIT")
        self.assertRegex(copyright, r"(?m)^Files: \*\nCopyright: .+\nLicense: Expat$")


class UnpackedProgramTest(Unpacked, unittest.TestCase):
    def test_the_unpacked_program_works_and_matches_its_entry(self):
        niz = Niz(self.exe)
        try:
            niz.type_into("Edit1", "12")
            niz.press("Button1")
            values = parse_list(niz.read("Edit2"), leading=3)
            self.assertEqual(len(values), 12)
            self.assertTrue(all(0 <= v <= 99 for v in values), values)

            # The desktop matches a window to its entry by its class, and falls
            # back to the instance name as the entry's file name.
            entry = desktop_entry(os.path.join(self.prefix, "share/applications/niz.desktop"))
            wm_class = run("xprop", "-id", str(niz.wid), "WM_CLASS")
            self.assertEqual(re.findall(r'"([^"]*)"', wm_class),
                             ["niz", entry["StartupWMClass"]], wm_class)

            # The window shows the very picture the menu shows.
            icon = os.path.join(self.prefix, f"share/icons/hicolor/{PICTURE_SIZE}x{PICTURE_SIZE}/apps/niz.png")
            shown, menu = self.window_icon(niz.wid, PICTURE_SIZE), opaque(png_rgba(icon))
            self.assertEqual(len(shown), len(menu))
            differ = sum(a != b for a, b in zip(shown, menu))
            self.assertEqual(differ, 0, f"{differ} of {len(menu)} pixels differ")

            self.assertEqual(niz.close(), 0)
        finally:
            niz.kill()

    def window_icon(self, wid, size):
        """The size x size picture of the window's _NET_WM_ICON, as (r, g, b, a)."""
        # xprop cuts long values short unless told a length.
        text = run("xprop", "-id", str(wid), "-len", str(1 << 26), "-notype", "32c", "_NET_WM_ICON")
        values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])]
        sizes = []
        i = 0
        while i + 2 <= len(values):
            w, h = values[i], values[i + 1]
            argb = values[i + 2:i + 2 + w * h]
            self.assertEqual(len(argb), w * h, f"the {w}x{h} icon is cut short")
            i += 2 + w * h
            sizes.append((w, h))
            if (w, h) == (size, size):
                return opaque([(v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24 & 255) for v in argb])
        self.fail(f"no {size}x{size} window icon among {sizes}")


class AutopkgtestTest(Unpacked, unittest.TestCase):
    """The package's own test (debian/tests), run here as autopkgtest runs it
    in a testbed where the package is installed: the unpacked program first on
    the PATH, a scratch AUTOPKGTEST_TMP, and a failure for anything on stderr
    (no test declares allow-stderr)."""

    def test_the_packages_own_tests_pass_against_the_unpacked_program(self):
        with open(os.path.join(SOURCE, "debian/tests/control"), encoding="utf-8") as f:
            stanzas = [s for s in re.split(r"\n\s*\n", f.read()) if re.search(r"(?m)^Tests:", s)]
        self.assertTrue(stanzas)
        for stanza in stanzas:
            fields = dict(re.findall(r"(?m)^([A-Za-z-]+):\s*(.*(?:\n[ \t].*)*)", stanza))
            self.assertNotIn("allow-stderr", fields.get("Restrictions", ""))
            depends = [d.strip() for d in fields["Depends"].split(",")]
            self.assertIn("niz", depends)
            # The test's tools must be here; the program is the unpacked one.
            for package in (d for d in depends if d != "niz"):
                with self.subTest(depends=package):
                    self.assertTrue(installed(package), f"{package} is not installed here")
            for name in fields["Tests"].split():
                script = os.path.join(SOURCE, "debian/tests", name)
                self.assertTrue(os.access(script, os.X_OK), script)
                with tempfile.TemporaryDirectory() as tmp, self.subTest(test=name):
                    env = dict(os.environ, AUTOPKGTEST_TMP=tmp,
                               PATH=os.path.join(self.prefix, "bin") + os.pathsep + os.environ["PATH"])
                    env.pop("NIZ", None)
                    env.pop("DISPLAY", None)
                    r = subprocess.run([script], capture_output=True, text=True, timeout=120, env=env)
                    self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
                    self.assertTrue(r.stdout.endswith("ok\n"), r.stdout)


def installed(package):
    r = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Status}", package],
                       capture_output=True, text=True, timeout=60)
    return r.returncode == 0 and r.stdout not in ("", "not-installed")


def owners(path):
    r = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True, timeout=60)
    return r.stdout if r.returncode == 0 else ""


def apt_get(*args):
    # Waits for another apt or dpkg of this machine to finish first.
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    r = subprocess.run(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", *args],
                       capture_output=True, text=True, timeout=900, env=env, cwd=OUT)
    if r.returncode != 0:
        raise AssertionError(f"apt-get {' '.join(args)} ended with {r.returncode}:\n"
                             f"{r.stdout}{r.stderr}")


@unittest.skipUnless(os.geteuid() == 0, "installing into the system needs root")
class SystemInstallTest(unittest.TestCase):
    def test_install_use_and_purge_leave_nothing_behind(self):
        if installed("niz"):
            self.skipTest("a niz package is installed on this system already; left alone")
        apt_get("install", "--no-install-recommends", "./" + os.path.basename(DEB))
        try:
            self.assertTrue(installed("niz"))
            paths = run("dpkg-query", "-L", "niz").split()
            self.assertEqual({p[len("/usr/"):] for p in paths if os.path.isfile(p)},
                             package_files())
            run("hardening-check", "--nocfprotection", "/usr/bin/niz")
            self.assertEqual(run("man", "-w", "niz").strip(), "/usr/share/man/man1/niz.1.gz")

            # Started by its name, as the menu entry does.
            niz = Niz(shutil.which("niz"))
            try:
                niz.type_into("Edit1", "7")
                niz.press("Button1")
                self.assertEqual(len(parse_list(niz.read("Edit2"), leading=3)), 7)
                self.assertEqual(niz.close(), 0)
            finally:
                niz.kill()
        finally:
            apt_get("purge", "niz")

        self.assertFalse(installed("niz"))
        left = [p for p in paths if p != "/." and os.path.lexists(p) and not owners(p)]
        self.assertEqual(left, [])
        info = "/var/lib/dpkg/info"
        self.assertEqual([f for f in os.listdir(info) if f.startswith(("niz.", "niz:"))], [])


if __name__ == "__main__":
    # All skipped: 77, which CTest reports as skipped.
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.testsRun and len(result.skipped) == result.testsRun else 0)
