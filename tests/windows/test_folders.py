"""The folders a user may have: names outside the code page (Wine's is 1252, as a Western
Windows), blanks and parentheses, for the zip unpacked by hand and for the installer's /D; each
copy started as Windows starts a screen saver (its path, /s, System32 as the working directory)
shows the whole scene, bodies included. And a program path longer than Windows' 259 characters,
which must never be taken for the folder it was cut to."""

import shutil
import unittest
import zipfile

import kiva_wine as wine
from test_install import SETUP, SETUP_SECONDS, ZIP, uninstall
from test_screen_saver import body_pixels, shot

FOLDERS = (r"C:\users\Użytkownik\Downloads\Kiva", r"C:\users\写真\Kiva",
           r"C:\users\Public\My Games (2)\Kiva")
SYSTEM_ERRORS = r"C:\windows\system32\errors.txt"


def unzip(folder):
    """The zip unpacked into a Windows folder, with the tests' windowed platform.cfg."""
    host = wine.session().host_path(folder)
    host.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(ZIP) as archive:
        archive.extractall(host)
    (host / "platform.cfg").write_text(wine.WINDOWED_CFG)
    return host


class Folders(unittest.TestCase):
    def assert_whole_scene(self, program, name):
        wine.session().host_path(SYSTEM_ERRORS).unlink(missing_ok=True)
        with wine.Kiva(["/s"], installed=program) as kiva:
            kiva.start()
            kiva.wait_window()
            bodies = body_pixels(shot(self, kiva, name))
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            self.assertIn("Exited message loop.", kiva.debug())
            self.assertGreater(bodies, 300, "no firecracker bodies: the plug-in was not loaded")
            self.assertEqual(kiva.errors(), "")
        self.assertFalse(wine.session().host_path(SYSTEM_ERRORS).exists())

    def test_unzipped(self):
        for index, folder in enumerate(FOLDERS):
            with self.subTest(folder=folder):
                host = unzip(folder)
                try:
                    self.assert_whole_scene(folder + r"\Kiva.scr", f"folder-zip-{index}.png")
                finally:
                    shutil.rmtree(host)

    def test_installed(self):
        for index, folder in enumerate(FOLDERS[:2]):
            with self.subTest(folder=folder):
                code, output = wine.session().wine_run(SETUP, "/S", "/D=" + folder, timeout=SETUP_SECONDS)
                self.assertEqual(code, 0, output)
                host = wine.session().host_path(folder)
                try:
                    (host / "platform.cfg").write_text(wine.WINDOWED_CFG)
                    self.assert_whole_scene(folder + r"\Kiva.scr", f"folder-installed-{index}.png")
                finally:
                    uninstall(folder)


class LongPath(unittest.TestCase):
    def test_never_the_folder_it_was_cut_to(self):
        # C:\deep\aaa...\bbb...\Kiva.scr: 300 characters, the 260th inside the last folder's
        # name, so a path cut there ends at the first folder, whose platform.cfg gives itself away.
        first = r"C:\deep" + "\\" + "a" * 120
        folder = first + "\\" + "b" * (300 - len(first) - 1 - len("\\Kiva.scr"))
        program = folder + r"\Kiva.scr"
        self.assertEqual(len(program), 300)
        host = wine.session().host_path(folder)
        host.mkdir(parents=True)
        try:
            for name in ("Kiva.scr", "ZRObject.dll"):
                shutil.copy2(wine.BIN / name, host / name)
            (host / "platform.cfg").write_text(wine.WINDOWED_CFG)
            (wine.session().host_path(first) / "platform.cfg").write_text("trap = yes\n")
            with wine.Kiva(["/s"], installed=program) as kiva:
                kiva.start()
                wine.wait_until(lambda: not kiva.running() or wine.find_windows(), 20,
                                what="the program to end or show a window")
                shown = bool(wine.find_windows())
                if shown:
                    # Wine lets a working directory be that long: its own folder, in full.
                    kiva.wait_window()
                    kiva.wait_debug("Entering message loop...")
                    kiva.key("Escape")
                else:
                    # Windows does not: one line says why nothing shows.
                    self.assertNotIn("trap", kiva.debug(), "it read the platform.cfg of the folder it was cut to")
                    errors = wine.session().host_path(SYSTEM_ERRORS)
                    lines = errors.read_text() if errors.exists() else ""
                    self.assertEqual(len(lines.splitlines()), 1, lines)
                    self.assertIn("Unable to continue!", lines)
                # A folder that cannot be had is a failure.
                self.assertEqual(kiva.wait(), 0 if shown else 1)
                self.assertNotIn("trap", kiva.debug(), "it read the platform.cfg of the folder it was cut to")
        finally:
            shutil.rmtree(wine.session().host_path(r"C:\deep"))
            wine.session().host_path(SYSTEM_ERRORS).unlink(missing_ok=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
