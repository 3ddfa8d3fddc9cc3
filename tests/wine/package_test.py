"""The Windows program as a user gets it: niz.exe's resources (its icon of every
size, its version, its manifest) and the system DLLs it needs alone, the
portable zip, and the MSI installer installed, used and removed under wine.
Every tool these tests call must be there: a missing one fails the test."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from winedriver import WineNiz, wine  # noqa: E402

EXE = os.environ.get("NIZ_EXE", "build-windows/niz.exe")
ZIP = os.environ.get("NIZ_ZIP", "")
MSI = os.environ.get("NIZ_MSI", "")
VERSION = os.environ.get("NIZ_VERSION", "")
SOURCE = os.environ.get("NIZ_SOURCE", os.path.dirname(os.path.dirname(HERE)))
OBJDUMP = os.environ.get("NIZ_OBJDUMP", "x86_64-w64-mingw32-objdump")

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# What every Windows has: the program may need nothing else beside it.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "shell32.dll",
               "ole32.dll", "oleaut32.dll", "oleacc.dll", "advapi32.dll", "msvcrt.dll", "uxtheme.dll",
               "imm32.dll", "shlwapi.dll", "uuid.dll", "version.dll", "bcrypt.dll", "ntdll.dll",
               "ucrtbase.dll", "dwmapi.dll", "shcore.dll", "secur32.dll", "ws2_32.dll", "winmm.dll"}


def run(*args, timeout=120, cwd=None):
    r = subprocess.run([str(a) for a in args], capture_output=True, timeout=timeout, cwd=cwd)
    if r.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} ended with {r.returncode}:\n"
                             f"{r.stdout.decode(errors='replace')}{r.stderr.decode(errors='replace')}")
    return r.stdout


def resource(exe, kind, name=None):
    """One resource of a program file, as wrestool extracts it: an icon group
    as an icon file, any other kind as it is stored."""
    args = ["wrestool", "-x", *([] if kind == 14 else ["--raw"]), f"--type={kind}"] + ([f"--name={name}"] if name else []) + [exe]
    return run(*args)


class ResourcesTest(unittest.TestCase):
    def test_the_icon_has_every_size_of_the_menu_icons(self):
        with tempfile.TemporaryDirectory() as tmp:
            ico = os.path.join(tmp, "niz.ico")
            with open(ico, "wb") as f:
                f.write(resource(EXE, 14))  # the icon group, with its pictures
            listed = run("icotool", "-l", ico).decode()
            sizes = sorted(int(w) for w in re.findall(r"--width=(\d+)", listed))
            self.assertEqual(sizes, ICON_SIZES)
            # The pictures are the committed icons themselves.
            out = os.path.join(tmp, "out")
            os.mkdir(out)
            run("icotool", "-x", "-o", out, ico)
            for size in (22, 128):
                got = [n for n in os.listdir(out) if f"_{size}x{size}x" in n]
                self.assertEqual(len(got), 1, os.listdir(out))
                diff = subprocess.run(["compare", "-metric", "AE", os.path.join(out, got[0]),
                                       os.path.join(SOURCE, "packaging", "icons", f"niz-{size}.png"), "null:"],
                                      capture_output=True, text=True)
                self.assertEqual(diff.stderr.strip(), "0", f"the {size} pixel icon differs")

    def test_the_version_resource_gives_the_project_version(self):
        data = resource(EXE, 16)
        # VS_FIXEDFILEINFO: its signature, then the file and product versions.
        at = data.index(struct.pack("<I", 0xFEEF04BD))
        ms, ls, pms, pls = struct.unpack_from("<4I", data, at + 8)
        want = [int(p) for p in VERSION.split(".")] + [0]
        self.assertEqual([ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF], want)
        self.assertEqual([pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF], want)
        text = data.decode("utf-16-le", errors="replace")
        for key, value in [("ProductName", "niz"), ("FileVersion", VERSION), ("OriginalFilename", "niz.exe")]:
            self.assertRegex(text, key + "\x00+" + re.escape(value) + "\x00", key)

    def test_the_manifest_asks_for_per_monitor_dpi_and_the_common_controls(self):
        manifest = resource(EXE, 24, 1).decode("utf-8")
        self.assertIn("PerMonitorV2", manifest)
        self.assertIn("true/pm", manifest)
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', manifest)
        self.assertIn('level="asInvoker"', manifest)
        self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", manifest)  # Windows 10 and 11
        self.assertRegex(manifest, r'assemblyIdentity type="win32" name="niz" version="' +
                         re.escape(VERSION) + r'\.0"')

    def test_the_program_needs_no_dll_beyond_the_systems(self):
        dump = run(OBJDUMP, "-p", EXE).decode()
        self.assertIn("file format pei-x86-64", run(OBJDUMP, "-f", EXE).decode())
        dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertTrue(dlls, "no imports read")
        self.assertLessEqual(dlls, SYSTEM_DLLS)
        # A program of the desktop (the GUI subsystem), not of the console.
        self.assertRegex(dump, r"Subsystem\s+0*2\b")


class PackageFilesTest(unittest.TestCase):
    def test_the_zip_holds_one_folder_with_the_program_and_its_licence(self):
        with zipfile.ZipFile(ZIP) as z:
            self.assertEqual(sorted(z.namelist()), ["niz/LICENSE.txt", "niz/niz.exe"])
            with open(EXE, "rb") as f:
                self.assertEqual(z.read("niz/niz.exe"), f.read())
            self.assertIsNone(z.testzip())

    def test_the_installer_names_the_product_its_version_and_its_entries(self):
        props = dict(line.split("\t", 1) for line in run("msiinfo", "export", MSI, "Property").decode()
                     .splitlines()[3:] if "\t" in line)
        self.assertEqual(props["ProductName"], "niz")
        self.assertEqual(props["ProductVersion"], VERSION)
        self.assertEqual(props["ALLUSERS"], "1")
        # The upgrade code names niz across versions: a change would install a second niz.
        self.assertEqual(props["UpgradeCode"].lower(), "{6b0e6c2e-5d0f-4c63-9a49-3f4d8e1b2a71}")
        summary = run("msiinfo", "suminfo", MSI).decode()
        self.assertIn("Template: x64;1033", summary)
        shortcuts = run("msiinfo", "export", MSI, "Shortcut").decode().splitlines()[3:]
        self.assertEqual(len(shortcuts), 1)
        self.assertEqual(shortcuts[0].split("\t")[1:5], ["ProgramMenuFolder", "niz", "Program", "[#niz.exe]"])


def start_menu_links(prefix):
    found = []
    for root, _, files in os.walk(os.path.join(prefix, "drive_c")):
        if "Start Menu" in root:
            found += [os.path.join(root, f) for f in files if f.lower() == "niz.lnk"]
    return found


def uninstall_entries():
    r = subprocess.run(["wine", "reg", "query", r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                        "/s"], capture_output=True, text=True, timeout=60)
    entries, current = {}, None
    for line in r.stdout.splitlines():
        if line.startswith("HKEY_"):
            current = line.strip()
            entries[current] = {}
        elif current and line.strip():
            parts = line.split(None, 2)
            if len(parts) == 3:
                entries[current][parts[0]] = parts[2].strip()
    return {k: v for k, v in entries.items() if v.get("DisplayName") == "niz"}


class WinePrefixTest(unittest.TestCase):
    def setUp(self):
        self.prefix = os.environ["WINEPREFIX"]

    def start_and_close(self, exe):
        niz = WineNiz(exe)
        try:
            self.assertEqual(niz.form()["title"], "Form1")
            niz.type_into("Edit1", "3")
            niz.press("Button1")
            self.assertEqual(len(niz.read("Edit2").split()), 3)
            self.assertEqual(niz.close(), 0)
        finally:
            niz.kill()


class ZipTest(WinePrefixTest):
    def test_the_unpacked_program_runs(self):
        with tempfile.TemporaryDirectory() as tmp:
            with zipfile.ZipFile(ZIP) as z:
                z.extractall(tmp)
            self.start_and_close(os.path.join(tmp, "niz", "niz.exe"))


class MsiTest(WinePrefixTest):
    def test_install_start_and_uninstall(self):
        program = os.path.join(self.prefix, "drive_c", "Program Files", "niz")
        self.assertFalse(os.path.exists(program))
        wine("msiexec", "/i", MSI, "/qn", timeout=300)
        try:
            with open(EXE, "rb") as built, open(os.path.join(program, "niz.exe"), "rb") as installed:
                self.assertEqual(installed.read(), built.read())
            self.assertTrue(os.path.isfile(os.path.join(program, "LICENSE.txt")))
            self.assertEqual(len(start_menu_links(self.prefix)), 1)
            entries = uninstall_entries()
            self.assertEqual(len(entries), 1, entries)
            entry = next(iter(entries.values()))
            self.assertEqual(entry.get("DisplayVersion"), VERSION)
            self.assertEqual(entry.get("Publisher"), "niz developers")
            self.assertRegex(entry.get("UninstallString", ""), r"(?i)msiexec")
            self.start_and_close(os.path.join(program, "niz.exe"))
        finally:
            wine("msiexec", "/x", MSI, "/qn", timeout=300)
        self.assertFalse(os.path.exists(os.path.join(program, "niz.exe")))
        self.assertEqual(start_menu_links(self.prefix), [])
        self.assertEqual(uninstall_entries(), {})


if __name__ == "__main__":
    unittest.main()
