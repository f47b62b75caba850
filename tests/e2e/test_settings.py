"""Where the real program's settings come from: platform.cfg in its folder, the user's own file
under XDG_CONFIG_HOME (or ~/.config), and in hack mode the command line; --help and --version.
The precedence of every key is the unit tier's (tests/unit/framework/OptionsTest.cpp); here each
source is seen to reach the running program, and each fault to end it as a bad platform.cfg does."""

import tempfile
import pathlib
import unittest

import kiva_e2e as e2e

FAILED = "FAILED to load platform. Unable to continue!\n"


class UserFile(unittest.TestCase):
    def window_size(self, kiva):
        window = kiva.wait_window()
        return e2e.window_geometry(window)[2:]

    def test_the_users_file_over_the_programs_folder_key_by_key(self):
        # platform.cfg says 800x600; the user's file changes the width alone.
        with e2e.Kiva(["/s"]) as kiva:
            kiva.user_file("# mine\nwidth = 640\n")
            kiva.start()
            self.assertEqual(self.window_size(kiva), (640, 600))
            kiva.key("Escape")
            self.assertEqual(kiva.wait(timeout=10), 0)
            self.assertNotIn("platform.cfg", kiva.stderr())

    def test_without_xdg_config_home_the_file_is_in_home_config(self):
        with tempfile.TemporaryDirectory() as home, e2e.Kiva(["/s"], env={"XDG_CONFIG_HOME": None,
                                                                        "HOME": home}) as kiva:
            folder = pathlib.Path(home) / ".config" / "kiva"
            folder.mkdir(parents=True)
            (folder / "platform.cfg").write_text("height = 500\n")
            kiva.start()
            self.assertEqual(self.window_size(kiva), (800, 500))
            kiva.key("Escape")
            self.assertEqual(kiva.wait(timeout=10), 0)

    def test_a_fault_in_the_users_file_ends_the_program_as_one_in_platform_cfg(self):
        faults = [
            ("fireworks = 21", "bad value '21' for fireworks "
                               "(expected a whole number of firecrackers from 1 to 20)"),
            ("sound = off", "bad value 'off' for sound (expected yes or no)"),
            ("colour = red", "unknown key 'colour'"),
        ]
        with e2e.Kiva(["/s"], platform="fullscreen = no\nwidth = wide\n") as kiva:
            kiva.start()
            reference = kiva.wait(timeout=10)
        for line, fault in faults:
            with self.subTest(line=line), e2e.Kiva(["/s"]) as kiva:
                path = kiva.user_file("volume = 50\n" + line + "\n")
                kiva.start()
                self.assertEqual(kiva.wait(timeout=10), reference)
                self.assertEqual(kiva.errors(), f"{path}:2: {fault}\n" + FAILED)
                self.assertIn(f"{path}:2: {fault}\n", kiva.stderr())
                self.assertNotIn("Creating window...", kiva.stderr())


class CommandLine(unittest.TestCase):
    def test_a_bad_value_is_one_line_naming_the_switch_and_ends_as_a_bad_platform_cfg(self):
        with e2e.Kiva(["/s"], platform="width = wide\n") as kiva:
            kiva.start()
            reference = kiva.wait(timeout=10)
        cases = [
            (["--root", "--volume", "101"],
             "Command line: bad value '101' for --volume (expected a whole number of per cent from 0 to 100)"),
            (["-fireworks", "0", "-root"],
             "Command line: bad value '0' for -fireworks (expected a whole number of firecrackers from 1 to 20)"),
            (["--root", "--flash"],
             "Command line: no value after --flash (expected a whole number of per cent from 0 to 100)"),
            (["--root", "--volume=101"],
             "Command line: bad value '101' for --volume (expected a whole number of per cent from 0 to 100)"),
            (["-delay", "fast", "--window-id", "0x2a"],
             "Command line: bad value 'fast' for -delay (expected a whole number of microseconds between frames "
             "from 0 to 1000000)"),
        ]
        # With no display: a hack that has a window holds the fault on the screen (test_hack.py).
        for args, line in cases:
            with self.subTest(args=args):
                code, err, errors = e2e.run_once(args, env={"DISPLAY": None})
                self.assertEqual(code, reference)
                self.assertEqual(errors, line + "\n" + FAILED)
                self.assertEqual([l for l in err.splitlines() if l.startswith("Command line")], [line])
                self.assertNotIn("Drawing into window", err)

    def test_the_options_are_taken_and_the_unknown_still_warned_about(self):
        args = ["--root", "--fireworks", "20", "--no-sound", "-volume", "0", "--no-flash", "-fps", "--speed", "3"]
        with e2e.Kiva(args, env={"TARN_TRACE_FRAMES": "1"}) as kiva:
            kiva.start()
            kiva.wait_stderr("frames: first shown")
            kiva.process.terminate()
            kiva.wait(timeout=10)
            err = kiva.stderr()
        self.assertIn('Ignoring unknown option "--speed".', err)
        self.assertIn('Ignoring unknown option "3".', err)
        self.assertEqual(err.count("Ignoring unknown option"), 2, err)

    def test_help_and_version_on_the_standard_output(self):
        for switch, first in (("--help", "Usage: kiva /s"), ("-help", "Usage: kiva /s"), ("-h", "Usage: kiva /s"),
                              ("--version", f"kiva {e2e.build_version()}"),
                              ("-version", f"kiva {e2e.build_version()}")):
            with self.subTest(switch=switch), e2e.Kiva([switch], platform=None, env={"DISPLAY": None}) as kiva:
                kiva.start()
                self.assertEqual(kiva.wait(timeout=10), 0)
                self.assertEqual(kiva.stdout().splitlines()[0], first)
                self.assertEqual(kiva.stderr(), "")
                self.assertEqual(kiva.errors(), "")
        with e2e.Kiva(["--help"], platform=None) as kiva:
            kiva.start()
            kiva.wait(timeout=10)
            text = kiva.stdout()
        for key in ("fireworks", "sound", "volume", "flash", "show_fps", "fullscreen", "max_fps"):
            self.assertIn(f"\n  {key} ", text)
        self.assertIn("$XDG_CONFIG_HOME/kiva/platform.cfg", text)


if __name__ == "__main__":
    unittest.main()
