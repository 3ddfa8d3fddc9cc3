"""The program on a desktop: it keeps to itself (reads no settings files of its
own, writes nothing) and follows the desktop's conventions. Each test class runs
the built program in a display of its own and looks at it from outside."""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nizdriver import Niz, parse_list  # noqa: E402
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


if __name__ == "__main__":
    unittest.main()
