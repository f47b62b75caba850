"""What users download (scripts/package --windows makes it): the installer installs silently into
Program Files, makes Kiva the screen saver and registers its uninstaller; the installed Kiva runs
as Windows starts it; the uninstaller takes it all away again, but another screen saver the user
has chosen since stays. And the zip's list."""

import re
import time
import unittest
import zipfile

import kiva_wine as wine
from test_screen_saver import ARTIFACTS, assert_scene

VERSION = re.search(r"^project\(Kiva VERSION ([0-9.]+) ", (wine.SOURCE / "CMakeLists.txt").read_text(),
                    re.M).group(1)
DIST = wine.SOURCE / "dist"
SETUP = DIST / f"Kiva-{VERSION}-setup.exe"
ZIP = DIST / f"Kiva-{VERSION}-windows.zip"

FOLDER = r"C:\Program Files\Kiva"
PROGRAM = FOLDER + r"\Kiva.scr"
DESKTOP = r"HKCU\Control Panel\Desktop"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiva"
FILES = {"Kiva.scr", "ZRObject.dll", "platform.cfg"}
SETTLE_SECONDS = 1.0
# Silent runs of the installer and the uninstaller (the uninstaller runs on from a copy of
# itself in the temporary folder, so its end is seen as the folder going).
SETUP_SECONDS = 60


def reg_value(key, name):
    """The data of one registry value, or None when it is not there."""
    text = wine.session().reg_query(key, name)
    if text is None:
        return None
    found = re.search(rf"^\s*{re.escape(name)}\s+REG_\w+\s+(.*?)\s*$", text, re.M)
    return found.group(1) if found else None


def install():
    code, output = wine.session().wine_run(SETUP, "/S", timeout=SETUP_SECONDS)
    assert code == 0, f"the installer failed ({code}): {output}"
    return wine.session().host_path(FOLDER)


def uninstall():
    folder = wine.session().host_path(FOLDER)
    code, output = wine.session().wine_run(FOLDER + r"\Uninstall.exe", "/S", timeout=SETUP_SECONDS)
    assert code == 0, f"the uninstaller failed ({code}): {output}"
    wine.wait_until(lambda: not folder.exists(), SETUP_SECONDS, step=0.1, what="the folder to go")


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = install()

    @classmethod
    def tearDownClass(cls):
        uninstall()

    def test_files_screen_saver_and_uninstall_entry(self):
        self.assertEqual({p.name for p in self.folder.iterdir()}, FILES | {"Uninstall.exe"})
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), PROGRAM)
        self.assertEqual(reg_value(DESKTOP, "ScreenSaveActive"), "1")
        expected = {
            "DisplayName": "Kiva", "DisplayVersion": VERSION, "Publisher": "Kiva Display Works",
            "DisplayIcon": PROGRAM + ",0", "UninstallString": f'"{FOLDER}\\Uninstall.exe"',
            "QuietUninstallString": f'"{FOLDER}\\Uninstall.exe" /S', "NoModify": "0x1", "NoRepair": "0x1",
        }
        for name, data in expected.items():
            with self.subTest(value=name):
                self.assertEqual(reg_value(UNINSTALL, name), data)
        # In KB: the three files and the uninstaller.
        size = int(reg_value(UNINSTALL, "EstimatedSize"), 16)
        self.assertEqual(size, sum(p.stat().st_size for p in self.folder.iterdir()) // 1024)

    def test_installed_program_covers_the_screen_and_leaves_before_it_ends(self):
        with wine.Kiva(["/s"], installed=PROGRAM) as kiva:
            kiva.start()
            window = kiva.wait_window()
            kiva.wait_debug("Entering message loop...")
            self.assertEqual(wine.window_geometry(window), (0, 0, *wine.SCREEN))
            time.sleep(SETTLE_SECONDS)
            ARTIFACTS.mkdir(parents=True, exist_ok=True)
            assert_scene(self, wine.read_pixels(kiva.screenshot(ARTIFACTS / "installed.png"))[2], *wine.SCREEN)

            kiva.key("Escape")
            # The window leaves the screen while the program still shuts down.
            hidden_while_running = False
            while kiva.running():
                if not wine.find_windows(visible=True):
                    hidden_while_running = kiva.running()
                    break
            self.assertTrue(hidden_while_running, "the window was still up when the program ended")
            # Wine's own lines say where a crash at exit came from.
            self.assertEqual(kiva.wait(), 0, kiva.stderr()[-4000:])
            self.assertIn("Exited message loop.", kiva.debug())
            self.assertEqual(kiva.errors(), "")
            self.assertEqual(wine.find_windows(), [])


class Uninstalled(unittest.TestCase):
    def test_everything_goes(self):
        install()
        uninstall()
        self.assertFalse(wine.session().host_path(FOLDER).exists())
        self.assertIsNone(wine.session().reg_query(UNINSTALL))
        self.assertIsNone(reg_value(DESKTOP, "SCRNSAVE.EXE"))

    def test_another_screen_saver_chosen_since_stays(self):
        install()
        other = r"C:\windows\system32\other.scr"
        code, output = wine.session().wine_run("reg", "add", DESKTOP, "/v", "SCRNSAVE.EXE", "/d", other, "/f")
        self.assertEqual(code, 0, output)
        uninstall()
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), other)
        self.assertIsNone(wine.session().reg_query(UNINSTALL))
        wine.session().wine_run("reg", "delete", DESKTOP, "/v", "SCRNSAVE.EXE", "/f")


class Zip(unittest.TestCase):
    def test_three_files_and_the_readme(self):
        with zipfile.ZipFile(ZIP) as archive:
            self.assertEqual(sorted(archive.namelist()), sorted(FILES | {"README.txt"}))
            readme = archive.read("README.txt").decode("ascii")
            self.assertIn("Install", readme)
            self.assertIn(VERSION, readme)
            self.assertEqual(archive.read("platform.cfg"), (wine.BIN / "platform.cfg").read_bytes())


if __name__ == "__main__":
    unittest.main(verbosity=2)
