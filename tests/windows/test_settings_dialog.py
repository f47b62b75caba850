"""The settings dialog as a Windows user meets it: Screen Saver Settings' Settings button runs
Kiva.scr /c:HWND, Explorer's Configure runs it with no argument. The dialog's values and text are
read from its test trace (TARN_TRACE_SETTINGS) and from the file it saves; the keys reach it as a
keyboard's would, through XTEST."""

import time
import unittest

import kiva_wine as wine

TITLE = "Kiva Settings"
TRACE = {"TARN_TRACE_SETTINGS": "1"}
NEW_FILE = "# Kiva's settings for this user, over platform.cfg in Kiva's folder; written by Kiva Settings\r\n"
# The table's defaults, as the dialog writes the keys it shows (in the table's order).
DEFAULTS = {"fireworks": "3", "sound": "yes", "volume": "100", "flash": "100", "show_fps": "no"}

# A top-level window that stands in for Screen Saver Settings: prints "held" and its handle, and
# serves its window (a dialog's owner is sent messages as the dialog opens) until its stdin closes.
OWNER = r"""
#include <windows.h>
#include <stdio.h>
#include <process.h>
static HWND window;
static unsigned __stdcall WaitForStdin(void* unused) {
    getchar();
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}
int main(void) {
    window = CreateWindowW(L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                           NULL, NULL, NULL, NULL);
    printf("held %llu\n", (unsigned long long)(ULONG_PTR)window);
    fflush(stdout);
    _beginthreadex(NULL, 0, WaitForStdin, NULL, 0, NULL);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (message.message == WM_CLOSE) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
"""


def keys_line(values):
    return ", ".join(f"{key} = {value}" for key, value in values.items())


class Dialog(unittest.TestCase):
    def setUp(self):
        self.windows_path, self.path = wine.session().fresh_user_settings_file(self)

    def open(self, args=("/c",), platform=wine.WINDOWED_CFG):
        """Starts the dialog (the program's folder holding platform) and waits until it is up with
        its values; the run."""
        kiva = wine.Kiva(list(args), env=TRACE, platform=platform)
        self.addCleanup(kiva.close)  # a second close does nothing
        kiva.start()
        try:
            kiva.window = wine.wait_until(lambda: (wine.find_windows(TITLE, visible=True) or [None])[0], 30,
                                          step=0.1, what="the settings dialog")
            kiva.wait_debug("Kiva Settings: open: ")
        except BaseException:
            kiva.close()  # so that the next test's dialog is not the second
            raise
        return kiva

    def opened_with(self, kiva):
        """The values the dialog opened with, as its trace gives them."""
        line = kiva.debug().split("Kiva Settings: open: ", 1)[1].split("\n", 1)[0]
        return dict(item.split(" = ") for item in line.split(", "))

    def close_with(self, kiva, *keys):
        kiva.key(*keys)
        self.assertEqual(kiva.wait(), 0)
        self.assertEqual(wine.find_windows(TITLE), [])

    def saved(self):
        return self.path.read_bytes().decode() if self.path.exists() else None

    def assert_no_display(self, kiva):
        self.assertNotIn("Creating window...", kiva.debug())
        self.assertEqual(kiva.errors(), "")

    def test_each_way_windows_opens_it_and_escape_writes_nothing(self):
        owner = wine.Holder("settings_owner", OWNER, ready=lambda line: line.startswith(b"held "))
        self.addCleanup(owner.close)
        handle = int(owner.line.split()[1])
        cases = [("Explorer's Configure", [], None), ("/c", ["/c"], None),
                 ("Settings button", [f"/c:{handle}"], handle), ("/c HWND", ["/c", str(handle)], handle)]
        for case, args, owned_by in cases:
            with self.subTest(case=case), self.open(args) as kiva:
                self.assertEqual(self.opened_with(kiva), DEFAULTS)
                if owned_by is None:
                    self.assertNotIn("Kiva Settings: owned by", kiva.debug())
                else:
                    self.assertIn(f"Kiva Settings: owned by {owned_by}\n", kiva.debug())
                # It never starts the display.
                self.assertEqual(wine.find_windows(), [])
                self.close_with(kiva, "Escape")
                self.assertIn("Kiva Settings: cancelled", kiva.debug())
                self.assertIsNone(self.saved())
                self.assert_no_display(kiva)
        # Over a file of the user's, Escape leaves it as it was.
        self.path.write_bytes(b"fireworks = 7\n")
        kiva = self.open()
        self.close_with(kiva, "Right", "Escape")
        self.assertEqual(self.saved(), "fireworks = 7\n")

    def test_it_opens_with_the_users_file_and_ok_changes_only_its_own_keys(self):
        self.path.write_bytes(b"# mine\r\nwidth = 640\r\nfireworks = 7\r\n")
        # The program's folder over the defaults, the user's file over both.
        kiva = self.open(platform=wine.WINDOWED_CFG + "fireworks = 5\nvolume = 40\n")
        self.assertEqual(self.opened_with(kiva), dict(DEFAULTS, fireworks="7", volume="40"))
        self.assertNotIn("Kiva Settings: shows: ", kiva.debug(), "fault text over a file without a fault")
        # The focus starts on the Firecrackers slider; Right moves it by one, Enter is OK.
        self.close_with(kiva, "Right", "Return")
        chosen = dict(DEFAULTS, fireworks="8", volume="40")
        self.assertIn("Kiva Settings: saved: " + keys_line(chosen), kiva.debug())
        added = "".join(f"{key} = {value}\r\n" for key, value in chosen.items() if key != "fireworks")
        self.assertEqual(self.saved(), "# mine\r\nwidth = 640\r\nfireworks = 8\r\n" + added)
        self.assert_no_display(kiva)

        # Tab walks to the Sound box, Space unticks it; the LF file stays LF.
        self.path.write_bytes(b"sound = yes\nfireworks = 7\n")
        kiva = self.open()
        self.close_with(kiva, "Tab", "space", "Return")
        self.assertTrue(self.saved().startswith("sound = no\nfireworks = 7\nvolume = 100\n"), self.saved())

    def test_defaults_then_enter_writes_the_tables_defaults(self):
        self.path.write_bytes(b"fireworks = 12\r\nvolume = 20\r\nshow_fps = yes\r\n")
        kiva = self.open()
        self.assertEqual(self.opened_with(kiva), dict(DEFAULTS, fireworks="12", volume="20", show_fps="yes"))
        self.close_with(kiva, "alt+d", "Return")
        self.assertEqual(self.saved(), "fireworks = 3\r\nvolume = 100\r\nshow_fps = no\r\nsound = yes\r\nflash = 100\r\n")

    def test_a_fault_in_the_users_file_is_named_and_the_saved_file_is_clean(self):
        self.path.write_bytes(b"fireworks = 7\r\nflash = bright\r\ncolour = red\r\n")
        kiva = self.open()
        debug = kiva.debug()
        # The text above the controls, as the reader words the faults.
        shown = [line.removeprefix("Kiva Settings: shows: ") for line in debug.splitlines()
                 if line.startswith("Kiva Settings: shows: ")]
        self.assertEqual(shown[:2], [f"{self.windows_path}:2: bad value 'bright' for flash "
                                     "(expected a whole number of per cent from 0 to 100)",
                                     f"{self.windows_path}:3: unknown key 'colour'"])
        self.assertIn("OK saves a file without it", shown[2])
        # It opens with what it could read.
        self.assertEqual(self.opened_with(kiva), dict(DEFAULTS, fireworks="7"))
        self.close_with(kiva, "Return")
        self.assertEqual(self.saved(), "fireworks = 7\r\nflash = 100\r\n# colour = red\r\n"
                         "sound = yes\r\nvolume = 100\r\nshow_fps = no\r\n")
        # The display reads it without a fault.
        with wine.Kiva(["/s"]) as display:
            display.start_display()
            display.key("Escape")
            self.assertEqual(display.wait(), 0)
            self.assertEqual(display.errors(), "")

    def test_one_dialog_at_a_time(self):
        kiva = self.open()
        started = time.monotonic()
        code, _, second = wine.run_once(["/c"], env=TRACE)
        self.assertEqual(code, 0)
        self.assertLess(time.monotonic() - started, 5)
        self.assertIn("Kiva Settings: already open", second.debug())
        self.assertEqual(len(wine.find_windows(TITLE)), 1)
        self.close_with(kiva, "Escape")


if __name__ == "__main__":
    unittest.main()
