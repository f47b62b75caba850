"""What users download (scripts/package --windows makes it): the installer installs silently into
Program Files, makes Kiva the screen saver and registers its uninstaller; the installed Kiva runs
as Windows starts it; the uninstaller takes it all away again, but another screen saver the user
has chosen since stays. Neither reports a success it did not have: a write that fails ends the
install with exit code 2 and no registry change, a file still in use keeps the uninstall entry;
a running Kiva is ended first; files Kiva did not put there are never touched; an upgrade goes
where the last install is and keeps an edited platform.cfg. And the zip's list."""

import pathlib
import re
import shutil
import subprocess
import time
import unittest
import zipfile

import kiva_wine as wine
from test_build import version_info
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
FILES = {"Kiva.scr", "ZRObject.dll", "platform.cfg", "README.txt", "LICENSE.txt"}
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


FAILED = 2  # the exit code of a run that could not do its work
# Holds a file open, as a program running it does, until stdin closes.
FILE_HOLDER = r"""
#include <windows.h>
#include <stdio.h>
int wmain(int argc, wchar_t** argv) {
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    printf(file != INVALID_HANDLE_VALUE ? "held\n" : "not held\n");
    fflush(stdout);
    getchar();
    return 0;
}
"""


def setup(*args):
    """Runs the installer silently; (exit code, output). A /D= folder goes last and unquoted, as
    the installer wants it: Wine would quote one argument with blanks, so it goes as words."""
    words = [word for arg in args for word in (arg.split(" ") if arg.startswith("/D=") else [arg])]
    return wine.session().wine_run(SETUP, "/S", *words, timeout=SETUP_SECONDS)


def install(*args):
    code, output = setup(*args)
    assert code == 0, f"the installer failed ({code}): {output}"
    return wine.session().host_path(reg_value(UNINSTALL, "InstallLocation"))


def uninstall(folder=FOLDER):
    host = wine.session().host_path(folder)
    code, output = wine.session().wine_run(folder + r"\Uninstall.exe", "/S", timeout=SETUP_SECONDS)
    assert code == 0, f"the uninstaller failed ({code}): {output}"
    # The entry goes last, and the copy that did the work ends after it: the next installer
    # would find it still running.
    wine.wait_until(lambda: not host.exists() and wine.session().reg_query(UNINSTALL) is None, SETUP_SECONDS,
                    step=0.1, what="the folder and the entry to go")
    # NSIS names that copy ~nsuN.tmp\Un.exe.
    wine.wait_until(lambda: not wine.session().processes("\\~nsu"), SETUP_SECONDS, step=0.05,
                    what="the uninstaller's working copy to end")


def uninstall_waited(folder=FOLDER):
    """The uninstaller run as a caller that waits for its code runs it: from a copy, in place of
    the copy it makes of itself (_?= names the folder); its exit code."""
    copy = wine.session().root / "KivaUninstall.exe"
    shutil.copy2(wine.session().host_path(folder) / "Uninstall.exe", copy)
    try:
        # Last and unquoted, as /D= for the installer.
        code, _ = wine.session().wine_run(copy, "/S", *("_?=" + folder).split(" "), timeout=SETUP_SECONDS)
    finally:
        copy.unlink()
    return code


def set_screen_saver(path):
    code, output = wine.session().wine_run("reg", "add", DESKTOP, "/v", "SCRNSAVE.EXE", "/d", path, "/f")
    assert code == 0, output


def short_path(path):
    """The short (8.3) form of an existing path, as GetShortPathNameW gives it (cmd's %~s)."""
    script = r"C:\windows\temp\short-path.bat"
    wine.session().host_path(script).write_text(f'@for %%I in ("{path}") do @echo %%~sI\r\n')
    code, output = wine.session().wine_run("cmd", "/c", script)
    assert code == 0 and output.strip(), output
    return output.strip()


def package_file(name):
    with zipfile.ZipFile(ZIP) as archive:
        return archive.read(name)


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
            # The version the build gave the program, so that Programs and Features tells builds apart.
            "DisplayVersion": version_info(self.folder / "Kiva.scr")[1]["ProductVersion"],
            "DisplayName": "Kiva", "Publisher": "Kiva Display Works",
            "DisplayIcon": PROGRAM + ",0", "UninstallString": f'"{FOLDER}\\Uninstall.exe"',
            "QuietUninstallString": f'"{FOLDER}\\Uninstall.exe" /S', "NoModify": "0x1", "NoRepair": "0x1",
        }
        for name, data in expected.items():
            with self.subTest(value=name):
                self.assertEqual(reg_value(UNINSTALL, name), data)
        # In KB: the three files and the uninstaller.
        size = int(reg_value(UNINSTALL, "EstimatedSize"), 16)
        self.assertEqual(size, sum(p.stat().st_size for p in self.folder.iterdir()) // 1024)

    def test_each_program_says_what_it_is(self):
        self.assertEqual(version_info(SETUP)[1]["FileDescription"], "Kiva screen saver setup")
        self.assertEqual(version_info(self.folder / "Uninstall.exe")[1]["FileDescription"], "Kiva uninstaller")

    def test_installed_program_covers_the_screen_and_leaves_before_it_ends(self):
        with wine.Kiva(["/s"], installed=PROGRAM) as kiva:
            window = kiva.start_display()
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
        # The screen saver setting as the installer writes it, and in the short form Screen Saver
        # Settings writes, in any case; also once Kiva.scr is gone (an uninstall that stopped at a
        # later file, run again).
        for form in ("as installed", "short", "short, lower case", "short, Kiva.scr gone"):
            with self.subTest(setting=form):
                folder = install()
                if form != "as installed":
                    short = short_path(PROGRAM)
                    self.assertNotEqual(short.lower(), PROGRAM.lower())
                    set_screen_saver(short.lower() if "lower" in form else short)
                if "gone" in form:
                    (folder / "Kiva.scr").unlink()
                uninstall()
                self.assertFalse(wine.session().host_path(FOLDER).exists())
                self.assertIsNone(wine.session().reg_query(UNINSTALL))
                self.assertIsNone(reg_value(DESKTOP, "SCRNSAVE.EXE"))

    def test_another_screen_saver_chosen_since_stays(self):
        install()
        other = r"C:\windows\system32\other.scr"
        set_screen_saver(other)
        uninstall()
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), other)
        self.assertIsNone(wine.session().reg_query(UNINSTALL))
        wine.session().wine_run("reg", "delete", DESKTOP, "/v", "SCRNSAVE.EXE", "/f")


class Clean(unittest.TestCase):
    """Each case starts and ends with nothing installed."""

    def tearDown(self):
        location = reg_value(UNINSTALL, "InstallLocation")
        if location:
            uninstall(location)


class Truthful(Clean):

    def test_uninstall_ends_a_running_kiva_first(self):
        install()
        with wine.Kiva(["/s"], installed=PROGRAM) as kiva:
            kiva.start_display()
            uninstall()
            self.assertEqual(kiva.wait(), 0)
        self.assertIsNone(wine.session().reg_query(UNINSTALL))

    def test_uninstall_that_cannot_remove_a_file_keeps_the_entry_and_fails(self):
        folder = install()
        with wine.Holder("file_holder", FILE_HOLDER, PROGRAM):
            self.assertEqual(uninstall_waited(), FAILED)
            self.assertTrue((folder / "Kiva.scr").exists())
            self.assertTrue((folder / "Uninstall.exe").exists())
            self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), FOLDER)
            self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), PROGRAM)
        uninstall()  # once the file is free, the kept entry's uninstaller does it all

    def test_reinstall_ends_a_running_kiva_and_replaces_every_file(self):
        folder = install()
        # An older copy, running.
        for name in ("Kiva.scr", "ZRObject.dll"):
            with open(folder / name, "ab") as file:
                file.write(b"older")
        with wine.Kiva(["/s"], installed=PROGRAM) as kiva:
            kiva.start_display()
            install()
            self.assertEqual(kiva.wait(), 0)
        for name in ("Kiva.scr", "ZRObject.dll", "README.txt", "platform.cfg"):
            with self.subTest(file=name):
                self.assertEqual((folder / name).read_bytes(), package_file(name))

    def test_a_write_that_fails_ends_with_2_and_changes_nothing(self):
        # An earlier Kiva with a folder in the way of one file: the others stay as they were.
        folder = install()
        other = r"C:\windows\system32\other.scr"
        set_screen_saver(other)
        (folder / "ZRObject.dll").unlink()
        (folder / "ZRObject.dll").mkdir()
        with open(folder / "Kiva.scr", "ab") as file:
            file.write(b"older")
        older = (folder / "Kiva.scr").read_bytes()
        code, output = setup()
        self.assertEqual(code, FAILED, output)
        self.assertEqual((folder / "Kiva.scr").read_bytes(), older)
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), other)
        (folder / "ZRObject.dll").rmdir()
        uninstall()
        wine.session().wine_run("reg", "delete", DESKTOP, "/v", "SCRNSAVE.EXE", "/f")

        # A fresh install whose folder cannot be made: no entry, nothing left.
        blocked = wine.session().host_path(r"C:\users\Public\blocked")
        blocked.write_text("a file where the folder would go")
        try:
            code, output = setup(r"/D=C:\users\Public\blocked\Kiva")
            self.assertEqual(code, FAILED, output)
            self.assertIsNone(wine.session().reg_query(UNINSTALL))
            self.assertIsNone(reg_value(DESKTOP, "SCRNSAVE.EXE"))
            self.assertEqual(blocked.read_text(), "a file where the folder would go")
        finally:
            blocked.unlink()

    def test_files_it_did_not_put_there_stay_untouched(self):
        for folder, files in ((r"C:\users\Public\Documents", {"errors.txt": "the user's own\n"}),
                              (r"C:\Program Files\OtherApp", {"Uninstall.exe": "OtherApp's", "platform.cfg": "x = 1"})):
            with self.subTest(folder=folder):
                host = wine.session().host_path(folder)
                host.mkdir(parents=True, exist_ok=True)
                for name, text in files.items():
                    (host / name).write_text(text)
                installed = install("/D=" + folder)
                self.assertEqual(installed, host / "Kiva")
                self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), folder + r"\Kiva\Kiva.scr")
                uninstall(folder + r"\Kiva")
                self.assertEqual({p.name: p.read_text() for p in host.iterdir() if p.name in files}, files)
                self.assertFalse(installed.exists())
                for name in files:
                    (host / name).unlink()

    def test_upgrade_goes_where_the_last_install_is_and_keeps_an_edited_platform(self):
        folder = install(r"/D=C:\Games\Kiva")
        self.assertEqual(folder, wine.session().host_path(r"C:\Games\Kiva"))
        edited = "fullscreen = no\n"
        (folder / "platform.cfg").write_text(edited)
        self.assertEqual(install(), folder)
        self.assertFalse(wine.session().host_path(FOLDER).exists())
        self.assertEqual((folder / "platform.cfg").read_text(), edited)
        self.assertEqual((folder / "platform.cfg.new").read_bytes(), package_file("platform.cfg"))
        # Upgraded again with the default in place: no new default beside it.
        (folder / "platform.cfg").write_bytes(package_file("platform.cfg"))
        install()
        self.assertFalse((folder / "platform.cfg.new").exists())
        # The folders the first install made go with the uninstall.
        uninstall(r"C:\Games\Kiva")
        self.assertFalse(wine.session().host_path(r"C:\Games").exists())


def names(folder):
    return {p.name for p in folder.iterdir()}


GAMES, OTHER, ORPHAN = r"C:\Games\Kiva", r"C:\Other\Kiva", r"C:\Orphan\Kiva"
INSTALLED = FILES | {"Uninstall.exe"}

class OneKiva(Clean):
    """One Kiva at a time: a second installer or uninstaller started while one runs ends with
    exit code 2; an install into another folder moves the registered Kiva there; a copy that is
    not the registered one neither counts as other files nor takes the entry away."""

    def tearDown(self):
        super().tearDown()
        for folder in (GAMES, OTHER, ORPHAN):
            shutil.rmtree(wine.session().host_path(folder).parent, ignore_errors=True)

    def test_a_second_installer_or_uninstaller_while_one_runs_ends_with_2(self):
        folder = install()
        before = {p.name: p.read_bytes() for p in folder.iterdir()}
        session = wine.session()
        # The first: an interactive installer, waiting on its first page.
        first = subprocess.Popen([session.wine, str(SETUP)], env=session.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wine.wait_until(lambda: session.xdotool("search", "--name", "^Kiva Setup", check=False).strip(),
                            SETUP_SECONDS, step=0.1, what="the first installer's window")
            for second in (lambda: setup()[0], lambda: setup("/D=" + OTHER)[0], uninstall_waited):
                self.assertEqual(second(), FAILED)
        finally:
            first.kill()
            first.wait(30)
        # Exactly the one copy, as it was.
        self.assertEqual({p.name: p.read_bytes() for p in folder.iterdir()}, before)
        self.assertFalse(session.host_path(r"C:\Other").exists())
        self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), FOLDER)
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), PROGRAM)

    def test_an_install_elsewhere_moves_it(self):
        session = wine.session()
        first = install("/D=" + GAMES)
        (first / "notes.txt").write_text("the user's own\n")
        # The user's settings are nobody's business but the program's.
        _, appdata = session.wine_run("cmd", "/c", "echo %APPDATA%")
        settings = session.host_path(appdata.strip() + r"\Kiva\platform.cfg")
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text("fullscreen = no\n")
        try:
            second = install("/D=" + OTHER)
            self.assertEqual(second, session.host_path(OTHER))
            self.assertEqual(names(second), INSTALLED)
            self.assertEqual(names(first), {"notes.txt"})
            self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), OTHER + r"\Kiva.scr")
            # Back into the earlier folder, emptied: no Kiva inside it, and the folders the moved
            # copy's install made go with it.
            (first / "notes.txt").unlink()
            self.assertEqual(install("/D=" + GAMES), first)
            self.assertEqual(names(first), INSTALLED)
            self.assertFalse(session.host_path(r"C:\Other").exists())
            self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), GAMES + r"\Kiva.scr")
            self.assertEqual(settings.read_text(), "fullscreen = no\n")
        finally:
            shutil.rmtree(settings.parent)

    def test_an_earlier_copy_that_cannot_be_removed_ends_the_move_with_2_and_changes_nothing(self):
        first = install("/D=" + GAMES)
        before = {p.name: p.read_bytes() for p in first.iterdir()}
        # The second of its files: one that went first would not come back.
        with wine.Holder("file_holder", FILE_HOLDER, GAMES + r"\ZRObject.dll"):
            code, output = setup("/D=" + OTHER)
            self.assertEqual(code, FAILED, output)
        self.assertEqual({p.name: p.read_bytes() for p in first.iterdir()}, before)
        self.assertFalse(wine.session().host_path(r"C:\Other").exists())
        self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), GAMES)
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), GAMES + r"\Kiva.scr")

    def test_a_copy_that_is_not_the_registered_one(self):
        session = wine.session()
        install()
        orphan = session.host_path(ORPHAN)
        # Its uninstaller takes its own files only: the entry and the setting name another Kiva.
        shutil.copytree(session.host_path(FOLDER), orphan)
        self.assertEqual(uninstall_waited(ORPHAN), 0)
        self.assertFalse(orphan.exists())
        self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), FOLDER)
        self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), PROGRAM)
        # An install into its folder takes it for an earlier Kiva, not for other files.
        shutil.copytree(session.host_path(FOLDER), orphan)
        self.assertEqual(install("/D=" + ORPHAN), orphan)
        self.assertEqual(names(orphan), INSTALLED)
        self.assertFalse(session.host_path(FOLDER).exists())


def set_desktop(name, data):
    code, output = wine.session().wine_run("reg", "add", DESKTOP, "/v", name, "/d", data, "/f")
    assert code == 0, output


def saver_setting():
    return reg_value(DESKTOP, "SCRNSAVE.EXE"), reg_value(DESKTOP, "ScreenSaveActive")


# Takes the installer's pages as they come, each at its default: it clicks the dialog's default
# button (id 1) once it is enabled and reads "Next >", then "Install", then "Close"; it prints
# each text it clicked and ends with 0, or with 1 when a page does not come within a minute.
PAGES = r"""
#include <windows.h>
#include <stdio.h>
#include <string.h>
static HWND setup;
static BOOL CALLBACK Find(HWND window, LPARAM unused) {
    char title[64];
    (void)unused;
    GetWindowTextA(window, title, sizeof title);  /* "Kiva Setup ", with a blank for a subtitle */
    if (strncmp(title, "Kiva Setup", 10) != 0) return TRUE;
    setup = window;
    return FALSE;
}
int main(void) {
    const char* pages[] = {"Next >", "Install", "Close"};
    int page = 0, tries;
    for (tries = 0; tries < 1200 && page < 3; ++tries, Sleep(50)) {
        HWND button;
        setup = NULL;
        EnumWindows(Find, 0);
        char text[64], *from, *to;
        if (!setup || !(button = GetDlgItem(setup, 1)) || !IsWindowEnabled(button)) continue;
        GetWindowTextA(button, text, sizeof text);
        for (from = to = text; *from; ++from)  /* without the access key's & */
            if (*from != '&') *to++ = *from;
        *to = 0;
        if (strcmp(text, pages[page]) != 0) continue;
        printf("%s\n", text);
        fflush(stdout);
        SendMessageA(button, BM_CLICK, 0, 0);
        ++page;
    }
    return page == 3 ? 0 : 1;
}
"""


def setup_interactively():
    """Runs the installer with its pages, each page taken at its default; its exit code."""
    session = wine.session()
    run = subprocess.Popen([session.wine, str(SETUP)], env=session.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        code, output = session.wine_run(wine.helper("setup_pages", PAGES), timeout=SETUP_SECONDS + 10)
        assert code == 0, f"the installer's pages did not come: {output}"
        return run.wait(SETUP_SECONDS)
    finally:
        if run.poll() is None:
            run.kill()
            run.wait(30)


class UsersChoice(Clean):
    """An upgrade or a move changes the screen saver setting and ScreenSaveActive only when they
    named the Kiva it replaces (the setting then follows it) or when the user ticks "Make Kiva my
    screen saver", whose default is that same rule. A first install makes Kiva the saver."""

    OTHER_SAVER = r"C:\windows\system32\other.scr"

    def tearDown(self):
        super().tearDown()
        for name in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            wine.session().wine_run("reg", "delete", DESKTOP, "/v", name, "/f")
        shutil.rmtree(wine.session().host_path(OTHER).parent, ignore_errors=True)

    def test_upgrade_and_move_keep_the_users_own_choice(self):
        cases = [
            # (what the user had, the setting before, after the upgrade, after the move)
            ("another saver, savers off", (self.OTHER_SAVER, "0"), (self.OTHER_SAVER, "0"),
             (self.OTHER_SAVER, "0")),
            ("another saver, savers on", (self.OTHER_SAVER, "1"), (self.OTHER_SAVER, "1"), (self.OTHER_SAVER, "1")),
            ("Kiva, savers off", (PROGRAM, "0"), (PROGRAM, "0"), (OTHER + r"\Kiva.scr", "0")),
            ("Kiva in its short form, savers on", ("short", "1"), (PROGRAM, "1"), (OTHER + r"\Kiva.scr", "1")),
        ]
        for how in ("silently", "with the pages' defaults"):
            for case, before, upgraded, moved in cases:
                with self.subTest(how=how, case=case):
                    self.assertEqual(install(), wine.session().host_path(FOLDER))
                    self.assertEqual(saver_setting(), (PROGRAM, "1"), "a first install makes Kiva the saver")
                    set_desktop("SCRNSAVE.EXE", short_path(PROGRAM) if before[0] == "short" else before[0])
                    set_desktop("ScreenSaveActive", before[1])
                    # An older copy: the upgrade is seen to replace it.
                    with open(wine.session().host_path(PROGRAM), "ab") as file:
                        file.write(b"older")
                    if how == "silently":
                        install()
                    else:
                        self.assertEqual(setup_interactively(), 0)
                    self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), FOLDER)
                    self.assertEqual(wine.session().host_path(PROGRAM).read_bytes(), package_file("Kiva.scr"))
                    self.assertEqual(saver_setting(), upgraded, "upgraded")
                    install("/D=" + OTHER)
                    self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), OTHER)
                    self.assertEqual(saver_setting(), moved, "moved")
                    uninstall(OTHER)
                    for name in ("SCRNSAVE.EXE", "ScreenSaveActive"):
                        wine.session().wine_run("reg", "delete", DESKTOP, "/v", name, "/f")

    def test_a_first_install_with_the_pages_defaults_makes_kiva_the_saver(self):
        set_desktop("SCRNSAVE.EXE", self.OTHER_SAVER)
        set_desktop("ScreenSaveActive", "0")
        self.assertEqual(setup_interactively(), 0)
        self.assertEqual(saver_setting(), (PROGRAM, "1"))


class QuotedFolder(Clean):
    """A launcher passes "/D=C:\\Program Files\\Kiva", quoted for its blanks (Wine quotes an
    argument with blanks the same way): the folder it names, or exit code 2 with nothing changed."""

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(wine.session().host_path(r"C:\Program Files\Quoted Kiva"), ignore_errors=True)

    def test_a_quoted_folder_is_where_it_installs(self):
        for folder in (r"C:\Program Files\Quoted Kiva", FOLDER):
            with self.subTest(folder=folder):
                code, output = wine.session().wine_run(SETUP, "/S", "/D=" + folder, timeout=SETUP_SECONDS)
                self.assertEqual(code, 0, output)
                self.assertEqual(reg_value(UNINSTALL, "InstallLocation"), folder)
                self.assertEqual(names(wine.session().host_path(folder)), INSTALLED)
                self.assertEqual(reg_value(DESKTOP, "SCRNSAVE.EXE"), folder + r"\Kiva.scr")
                uninstall(folder)

    def test_a_quoted_folder_it_cannot_take_ends_with_2_and_changes_nothing(self):
        for folder in (r"Program Files\Kiva", r"C:\Program Files\Ki?va", r"C:\Program Files\Kiva:2", " "):
            with self.subTest(folder=folder):
                code, output = wine.session().wine_run(SETUP, "/S", "/D=" + folder, timeout=SETUP_SECONDS)
                self.assertEqual(code, FAILED, output)
                self.assertIsNone(wine.session().reg_query(UNINSTALL))
                self.assertFalse(wine.session().host_path(FOLDER).exists())
                self.assertIsNone(reg_value(DESKTOP, "SCRNSAVE.EXE"))


class Zip(unittest.TestCase):
    def test_three_files_and_the_readme(self):
        with zipfile.ZipFile(ZIP) as archive:
            self.assertEqual(sorted(archive.namelist()), sorted(FILES))
            readme = archive.read("README.txt").decode("ascii")
            shipped = archive.read("platform.cfg").decode("ascii")
        # As Notepad wants them: CR LF, every line.
        for name, text in (("README.txt", readme), ("platform.cfg", shipped)):
            with self.subTest(file=name):
                self.assertEqual(text.count("\n"), text.count("\r\n"))
                self.assertTrue(text.endswith("\r\n"))
        self.assertIn(VERSION, readme)
        for words in ("right-click Kiva.scr and choose Install", "click Settings", r"%APPDATA%\Kiva\platform.cfg"):
            self.assertIn(words, readme.replace("\r\n", " ").replace("  ", " "))
        # The keys and their defaults, from the program's own list.
        self.assertRegex(readme, r"\n  fireworks +1 to 20, default 3 ")
        self.assertNotIn("@", readme)
        # The settings of the build, under a header that points to the README and Settings.
        keys = [line for line in shipped.splitlines() if line and not line.startswith("#")]
        built = (wine.BIN / "platform.cfg").read_text().splitlines()
        self.assertEqual(keys, [line for line in built if line and not line.startswith("#")])
        self.assertIn("README.txt", shipped)
        self.assertIn("Settings", shipped)

    def test_the_licence_and_the_notices_of_what_the_static_link_carries(self):
        with zipfile.ZipFile(ZIP) as archive:
            text = archive.read("LICENSE.txt").decode("utf-8")
        self.assertEqual(text.count("\n"), text.count("\r\n"))
        licence = (pathlib.Path(__file__).resolve().parents[2] / "LICENSE").read_text()
        self.assertTrue(text.replace("\r\n", "\n").startswith(licence))
        for words in ("winpthreads", "GCC Runtime Library Exception", "ZPL-2.1", "Lockless Inc."):
            self.assertIn(words, text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
