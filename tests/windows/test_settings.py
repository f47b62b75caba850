"""The user's own settings file on Windows, %APPDATA%\\Kiva\\platform.cfg, as the README tells a
user to write it in Notepad: it takes effect over the program folder's platform.cfg key by key,
and a fault in it is reported as one in platform.cfg is and ends the program the same way."""

import unittest

import kiva_wine as wine

FAILED = "FAILED to load platform. Unable to continue!\n"


class UserFile(unittest.TestCase):
    def setUp(self):
        self.windows_path, self.path = wine.session().fresh_user_settings_file(self)

    def write(self, text):
        # As Notepad saves it: "UTF-8 with BOM", CR LF line ends.
        self.path.write_bytes(b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode())

    def window_size(self):
        """The outer size of the window a run shows (the client's and the frame's)."""
        with wine.Kiva(["/s"]) as kiva:
            kiva.start()
            window = kiva.wait_window()
            kiva.wait_debug("Entering message loop...")
            size = wine.window_geometry(window)[2:]
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            self.assertEqual(kiva.errors(), "")
            return size

    def test_the_users_file_over_the_programs_folder_key_by_key(self):
        # The folder's platform.cfg says a window of 800 x 600; the user's file the width alone.
        width, height = self.window_size()
        self.write("# mine\nwidth = 640\n")
        self.assertEqual(self.window_size(), (width - 160, height))

    def test_a_fault_in_it_is_reported_as_one_in_platform_cfg(self):
        reference = wine.Kiva(["/s"], platform="fullscreen = no\nwidth = wide\n")
        reference.start()
        reference_code = reference.wait()
        self.write("volume = 50\nflash = bright\n")
        code, _, kiva = wine.run_once(["/s"])
        self.assertEqual(code, reference_code)
        fault = (f"{self.windows_path}:2: bad value 'bright' for flash "
                 "(expected a whole number of per cent from 0 to 100)\n")
        # As for platform.cfg: the fault, then the entry's line, both failure lines in errors.txt.
        self.assertEqual(kiva.errors().lower(), (fault + FAILED).lower())
        self.assertNotIn("Creating window...", kiva.debug())


if __name__ == "__main__":
    unittest.main()
