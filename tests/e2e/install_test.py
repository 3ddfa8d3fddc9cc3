"""The program as a user gets it: its menu icons and manual page, installed by
`cmake --install` into a scratch prefix, and the README's screenshot made by its
script. package_test.py looks at the Debian package.

Every tool these tests call must be there: a missing one fails the test."""

import configparser
import gettext
import os
import re
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))

BUILD = os.environ.get("NIZ_BUILD", "build")
EXE = os.environ.get("NIZ_EXE", os.path.join(BUILD, "niz"))
SOURCE = os.environ.get("NIZ_SOURCE", os.path.dirname(os.path.dirname(HERE)))
VERSION = os.environ.get("NIZ_VERSION", "")
APP_ID = os.environ.get("NIZ_APP_ID", "")
CMAKE = os.environ.get("NIZ_CMAKE", "cmake")

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# The message catalogs and a caption of the edit box's menu in each.
CATALOGS = {"sr": "&Опозови", "sr@latin": "&Opozovi"}
# The picture kept in the source, and so the size at which the window icon is
# shown unscaled.
PICTURE_SIZE = 256


def run(*args, timeout=120, cwd=None):
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout, cwd=cwd)
    if r.returncode != 0:
        raise AssertionError(f"{' '.join(args)} ended with {r.returncode}:\n{r.stdout}{r.stderr}")
    return r.stdout


# The accessibility module where `cmake --install` puts it (its library folder
# is lib/ but for a /usr prefix, where Debian's multiarch folder is used).
A11Y_MODULE = "lib/niz/niz-a11y.so"


def expected_files():
    files = {"bin/niz", A11Y_MODULE, "share/applications/niz.desktop",
             f"share/metainfo/{APP_ID}.metainfo.xml"}
    files |= {f"share/icons/hicolor/{n}x{n}/apps/niz.png" for n in ICON_SIZES}
    files.add("share/icons/hicolor/scalable/apps/niz.svg")
    files.add("share/man/man1/niz.1")
    files |= {f"share/locale/{lang}/LC_MESSAGES/niz.mo" for lang in CATALOGS}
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


def flat(path, size=None):
    """The RGB bytes of a picture over magenta, so that the colour a fully
    transparent pixel hides does not count."""
    resize = ["-resize", f"{size}x{size}"] if size else []
    return subprocess.run(["convert", "-background", "#FF00FF", path, *resize, "-flatten",
                           "-depth", "8", "rgb:-"], check=True, capture_output=True,
                          timeout=60).stdout


def rmse(a, b):
    """Root mean square difference of two pictures, as a fraction of full scale."""
    r = subprocess.run(["compare", "-metric", "RMSE", a, b, "null:"], capture_output=True,
                       text=True, timeout=60)
    return float(re.search(r"\(([0-9.e+-]+)\)", r.stderr).group(1))


def opaque(pixels):
    # Fully transparent pixels show nothing, whatever colour they hide.
    return [p if p[3] else (0, 0, 0, 0) for p in pixels]


class IconTest(unittest.TestCase):
    """The menu icons kept in the source."""

    ICONS = os.path.join(SOURCE, "packaging/icons")
    PICTURE = os.path.join(SOURCE, "window/MainIcon.xpm")

    def icon(self, n):
        return os.path.join(self.ICONS, f"niz-{n}.png")

    def test_kept_icons_are_what_their_pictures_make(self):
        with tempfile.TemporaryDirectory() as tmp:
            run(os.path.join(self.ICONS, "update"), tmp)
            for n in ICON_SIZES:
                with self.subTest(size=n):
                    self.assertEqual(png_size(self.icon(n)), (n, n))
                    self.assertEqual(flat(self.icon(n)), flat(os.path.join(tmp, f"niz-{n}.png")))

    def test_the_largest_is_the_window_picture_itself(self):
        self.assertEqual(flat(self.icon(PICTURE_SIZE)), flat(self.PICTURE))

    def test_the_smallest_are_drawn_for_their_size(self):
        # Drawn pixel by pixel in the picture's own colours: a scaled-down copy
        # would blend them into colours between.
        colours = set(opaque(png_rgba(self.PICTURE)))
        for n in (16, 32):
            with self.subTest(size=n):
                pixels = opaque(png_rgba(self.icon(n)))
                self.assertEqual(len(pixels), n * n)
                # (The first few colours that are not of the picture.)
                self.assertEqual(sorted(set(pixels) - colours)[:5], [])
                # Each of its own colours, as the large picture has them.
                self.assertEqual(set(pixels), colours)

    def test_the_scalable_icon_is_the_same_picture(self):
        svg = os.path.join(self.ICONS, "niz.svg")
        root = ET.parse(svg).getroot()
        self.assertEqual(root.get("viewBox"), f"0 0 {PICTURE_SIZE} {PICTURE_SIZE}")
        with tempfile.TemporaryDirectory() as tmp:
            drawn = os.path.join(tmp, "svg.png")
            run("convert", "-background", "none", svg, drawn)
            self.assertEqual(png_size(drawn), (PICTURE_SIZE, PICTURE_SIZE))
            # Only the edges of the rounded frame may differ, by smoothing.
            self.assertLess(rmse(drawn, self.PICTURE), 0.015)


def render_manual(page):
    """The page as man shows it, and what groff said while making it (man
    --warnings, as lintian runs it)."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    r = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                       capture_output=True, text=True, timeout=60, env=env)
    assert r.returncode == 0, r.stderr
    warnings = r.stderr
    # Wide, so that no word of the page is hyphenated.
    shown = subprocess.run(["man", "-l", page], capture_output=True, text=True,
                           timeout=60, env=dict(env, MANWIDTH="250")).stdout
    return shown, warnings


class ManualTest(unittest.TestCase):
    PAGE = os.path.join(BUILD, "packaging/niz.1")

    def test_the_page_renders_without_warnings(self):
        shown, warnings = render_manual(self.PAGE)
        self.assertEqual(warnings, "")
        self.assertIn(f"niz {VERSION}", shown)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "USAGE", "DIAGNOSTICS", "FILES",
                        "EXIT STATUS"):
            self.assertRegex(shown, rf"(?m)^{section}$")

    def test_the_page_names_every_message_of_the_program(self):
        # Joined into one line each, as the page may break them anywhere.
        shown = " ".join(render_manual(self.PAGE)[0].split())
        for message in ("'text' is not a valid integer value.", "Range check error.",
                        "Out of memory.", "Invalid floating point operation."):
            self.assertIn(message, shown)
        self.assertIn("reads no file, writes no file", shown)


class TreeChecks:
    """What an installed tree must hold, wherever it was installed to."""

    def check_tree(self, prefix, files=None):
        """prefix holds files (those of `cmake --install` unless given) and no others."""
        files = files or expected_files()
        self.assertEqual(files_under(prefix), files)

        exe = os.path.join(prefix, "bin/niz")
        self.assertTrue(os.access(exe, os.X_OK), exe)
        with open(exe, "rb") as f:
            program = f.read()
        self.assertEqual(program[:4], b"\x7fELF")
        # The program finds its accessibility module where it was installed:
        # the way there from its own folder is written into it.
        module = [f for f in files if f.endswith("/niz/niz-a11y.so")]
        self.assertEqual(len(module), 1, files)
        way = re.search(rb"\.\./[\w./-]*/niz-a11y\.so", program)
        self.assertIsNotNone(way)
        self.assertTrue(os.path.samefile(os.path.join(prefix, "bin", way.group().decode()),
                                         os.path.join(prefix, module[0])))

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
        svg = os.path.join(prefix, f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")
        self.assertEqual(ET.parse(svg).getroot().tag, "{http://www.w3.org/2000/svg}svg")

        # Both validators of AppStream data, at their strictest; the screenshot's
        # address is not fetched.
        metainfo = os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")
        run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
        run("appstream-util", "validate-strict", "--nonet", metainfo)
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.find("launchable[@type='desktop-id']").text,
                         os.path.basename(desktop))
        self.assertEqual(component.findtext("provides/binary"), "niz")

        page, = [f for f in files if f.startswith("share/man/man1/niz.1")]
        shown, warnings = render_manual(os.path.join(prefix, page))
        self.assertEqual(warnings, "")
        self.assertRegex(shown, r"(?m)^NAME\n +niz - ")
        # The catalogs where the installed program looks: share/locale beside bin.
        for lang, undo in CATALOGS.items():
            with open(os.path.join(prefix, f"share/locale/{lang}/LC_MESSAGES/niz.mo"), "rb") as f:
                self.assertEqual(gettext.GNUTranslations(f).gettext("&Undo"), undo, lang)


class InstallTest(TreeChecks, unittest.TestCase):
    def test_install_into_a_prefix(self):
        with tempfile.TemporaryDirectory() as prefix:
            run(CMAKE, "--install", BUILD, "--prefix", prefix)
            self.check_tree(prefix)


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
