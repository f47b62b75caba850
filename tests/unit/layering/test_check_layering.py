"""scripts/check-layering over a scratch tree of its own: a tree that keeps the rules passes, and
one planted line that breaks them fails it with that line named."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("KIVA_SOURCE", pathlib.Path(__file__).resolve().parents[3]))

# A file of the system's code that keeps the rules: the standard library, GL and tarn/ only.
CLEAN = """#include <vector>
#include <GL/gl.h>
#include "tarn/Tarn.h"
int Sum(const std::vector<int>& v);
"""


class CheckLayering(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp(prefix="kiva-layering-"))
        self.addCleanup(shutil.rmtree, self.tree)
        (self.tree / "scripts").mkdir()
        shutil.copy(SOURCE / "scripts" / "check-layering", self.tree / "scripts" / "check-layering")
        (self.tree / "framework" / "include" / "tarn").mkdir(parents=True)
        (self.tree / "framework" / "include" / "tarn" / "Tarn.h").write_text("#pragma once\n")
        (self.tree / "app").mkdir()
        subprocess.run(["git", "init", "-q", str(self.tree)], check=True)

    def check(self):
        return subprocess.run(["python3", str(self.tree / "scripts" / "check-layering")], capture_output=True,
                              text=True, timeout=30)

    def test_a_platform_test_in_the_systems_code_is_named_and_fails_the_check(self):
        (self.tree / "app" / "Clean.cpp").write_text(CLEAN)
        clean = self.check()
        self.assertEqual(clean.returncode, 0, clean.stderr)
        self.assertEqual(clean.stderr, "")

        for planted in ("#ifdef _WIN32", "#if defined(__linux__)", "  #  elif _WIN64"):
            with self.subTest(planted=planted):
                (self.tree / "app" / "Planted.cpp").write_text(f"int a;\n{planted}\nint b;\n#endif\n")
                broken = self.check()
                self.assertEqual(broken.returncode, 1, broken.stderr)
                lines = broken.stderr.splitlines()
                self.assertEqual(len(lines), 2, broken.stderr)
                self.assertTrue(lines[0].startswith(f"app/Planted.cpp:2: {planted.strip()}: "), lines[0])
                self.assertIn("no platform tests outside the backends", lines[0])
                self.assertIn("1 include(s) break the layering", lines[1])

    def test_the_same_test_in_a_backend_is_its_own_business(self):
        (self.tree / "framework" / "linux").mkdir(parents=True)
        (self.tree / "framework" / "linux" / "Backend.cpp").write_text("#ifdef __linux__\nint a;\n#endif\n")
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
