"""What the cross build produced: the program needs only Windows' own DLLs, carries its archive
as a resource, and the plug-in binds to the framework inside the running program."""

import subprocess
import unittest

import kiva_wine as wine

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll", "winmm.dll",
               "msvcrt.dll"}


class Build(unittest.TestCase):
    def test_only_system_dlls(self):
        for name, allowed in (("Kiva.scr", SYSTEM_DLLS), ("ZRObject.dll", SYSTEM_DLLS | {"kiva.scr"})):
            with self.subTest(module=name):
                dlls = {dll.lower() for dll in wine.imported_dlls(wine.BIN / name)}
                self.assertEqual(dlls - allowed, set())

    def test_plugin_imports_the_framework_from_the_program(self):
        self.assertIn("Kiva.scr", wine.imported_dlls(wine.BIN / "ZRObject.dll"))

    def test_archive_is_the_resource_idr_data_of_type_dat(self):
        out = subprocess.run([wine.OBJDUMP, "-p", str(wine.BIN / "Kiva.scr")], capture_output=True,
                             text=True, timeout=30, check=True).stdout
        resources = out[out.index("The .rsrc Resource Directory section"):]
        self.assertRegex(resources, r"name: \[val: [0-9a-f]+ len 3\]: DAT")
        self.assertRegex(resources, r"name: \[val: [0-9a-f]+ len 8\]: IDR_DATA")
        size = (wine.NATIVE_BUILD / "art" / "data.zrmf").stat().st_size
        self.assertRegex(resources, rf"Size: 0x{size:x}\b")


if __name__ == "__main__":
    unittest.main(verbosity=2)
