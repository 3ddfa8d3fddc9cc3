"""The program as a user gets it: installed by `cmake --install` into a scratch
prefix, packaged by CPack and unpacked into a scratch root, the unpacked program
started and used, and the README's screenshot made by its script.

Every tool these tests call must be there: a missing one fails the test."""

import configparser
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from nizdriver import Niz, parse_list  # noqa: E402

BUILD = os.environ.get("NIZ_BUILD", "build")
EXE = os.environ.get("NIZ_EXE", os.path.join(BUILD, "niz"))
SOURCE = os.environ.get("NIZ_SOURCE", os.path.dirname(os.path.dirname(HERE)))
VERSION = os.environ.get("NIZ_VERSION", "")
APP_ID = os.environ.get("NIZ_APP_ID", "")
CMAKE = os.environ.get("NIZ_CMAKE", "cmake")
CPACK = os.environ.get("NIZ_CPACK", "cpack")
# The accessibility module, and the way from the program's folder to it.
A11Y_MODULE = os.environ.get("NIZ_A11Y_MODULE", "lib/niz/niz-a11y.so")
A11Y_FROM_BINDIR = os.environ.get("NIZ_A11Y_MODULE_FROM_BINDIR", "../lib/niz/niz-a11y.so")

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# The picture kept in the source, and so the size at which the window icon is
# shown unscaled.
PICTURE_SIZE = 256


def run(*args, timeout=120):
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise AssertionError(f"{' '.join(args)} ended with {r.returncode}:\n{r.stdout}{r.stderr}")
    return r.stdout


def expected_files():
    files = {"bin/niz", A11Y_MODULE, "share/applications/niz.desktop",
             f"share/metainfo/{APP_ID}.metainfo.xml"}
    files |= {f"share/icons/hicolor/{n}x{n}/apps/niz.png" for n in ICON_SIZES}
    return files


def files_under(root):
    return {os.path.relpath(os.path.join(d, f), root)
            for d, _, names in os.walk(root) for f in names}


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, comment_prefixes=("#",))
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def png_rgba(path):
    """The pixels of a PNG as (r, g, b, a) tuples, row by row, as ImageMagick reads them."""
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True, timeout=60).stdout
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


class TreeChecks:
    """What an installed tree must hold, wherever it was installed to."""

    def check_tree(self, prefix):
        self.assertEqual(files_under(prefix), expected_files())

        exe = os.path.join(prefix, "bin/niz")
        self.assertTrue(os.access(exe, os.X_OK), exe)
        with open(exe, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        # The program finds its accessibility module where it was installed.
        self.assertTrue(os.path.samefile(os.path.join(prefix, "bin", A11Y_FROM_BINDIR),
                                         os.path.join(prefix, A11Y_MODULE)))

        desktop = os.path.join(prefix, "share/applications/niz.desktop")
        # Warnings and hints count as failures too: the validator says nothing
        # about a clean entry.
        r = subprocess.run(["desktop-file-validate", desktop], capture_output=True,
                           text=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        entry = desktop_entry(desktop)
        # The menu starts the installed program and shows the installed icon.
        self.assertEqual(entry["Exec"].split()[0], "niz")
        for n in ICON_SIZES:
            icon = os.path.join(prefix, f"share/icons/hicolor/{n}x{n}/apps/{entry['Icon']}.png")
            self.assertEqual(png_size(icon), (n, n), icon)

        metainfo = os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")
        run("appstreamcli", "validate", "--no-net", "--strict", metainfo)
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.find("launchable[@type='desktop-id']").text,
                         os.path.basename(desktop))
        self.assertEqual(component.findtext("provides/binary"), "niz")


class InstallTest(TreeChecks, unittest.TestCase):
    def test_install_into_a_prefix(self):
        with tempfile.TemporaryDirectory() as prefix:
            run(CMAKE, "--install", BUILD, "--prefix", prefix)
            self.check_tree(prefix)


class PackageTest(TreeChecks, unittest.TestCase):
    """Built once by CPack and unpacked once; the cases look at it from all sides."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = os.path.join(cls.tmp.name, "out")
        run(CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out, timeout=300)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(cls.tmp.name, "root")
        run("dpkg", "-x", cls.deb, cls.root)
        cls.prefix = os.path.join(cls.root, "usr")
        cls.exe = os.path.join(cls.prefix, "bin/niz")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "niz")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), run("dpkg", "--print-architecture").strip())
        # A summary and a long description in lines that fit a terminal.
        lines = run("dpkg-deb", "--field", self.deb, "Description").splitlines()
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
        # The accessibility module's libraries too: it is loaded only with a
        # bus, but then it must load.
        module = os.path.join(self.prefix, A11Y_MODULE)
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
        self.check_tree(self.prefix)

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
            shown, menu = self.window_icon(niz.wid, PICTURE_SIZE), self.opaque(png_rgba(icon))
            self.assertEqual(len(shown), len(menu))
            differ = sum(a != b for a, b in zip(shown, menu))
            self.assertEqual(differ, 0, f"{differ} of {len(menu)} pixels differ")

            self.assertEqual(niz.close(), 0)
        finally:
            niz.kill()

    @staticmethod
    def opaque(pixels):
        # Fully transparent pixels show nothing, whatever colour they hide.
        return [p if p[3] else (0, 0, 0, 0) for p in pixels]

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
                return self.opaque([(v >> 16 & 255, v >> 8 & 255, v & 255, v >> 24 & 255) for v in argb])
        self.fail(f"no {size}x{size} window icon among {sizes}")


class ScreenshotTest(unittest.TestCase):
    def test_the_script_captures_the_window_at_the_size_of_the_readme_picture(self):
        # The script itself checks every result box against the listed array.
        with tempfile.TemporaryDirectory() as tmp:
            shot = os.path.join(tmp, "screenshot.png")
            run(os.path.join(SOURCE, "tools/screenshot"), "--program", EXE,
                "--output", shot)
            self.assertEqual(png_size(shot), png_size(os.path.join(SOURCE, "docs/screenshot.png")))


if __name__ == "__main__":
    unittest.main()
