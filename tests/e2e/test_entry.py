"""The program's start-up and end as a user meets them: switches, one instance, platform, display."""

import unittest

import kiva_e2e as e2e

# The start-up lines, in the order they come.
START_LINES = ["Creating window...", "Window is displayed.", "Entering message loop..."]


def assert_in_order(test, text, lines):
    position = 0
    for line in lines:
        found = text.find(line, position)
        test.assertNotEqual(found, -1, f"{line!r} missing or out of order in:\n{text}")
        position = found + len(line)


class Declined(unittest.TestCase):
    def test_anything_but_the_screen_saver_switch_ends_at_once(self):
        for args in ([], ["/c"], ["/s "], ["/s", "x"], ["/p", "123"]):
            with self.subTest(args=args), e2e.Kiva(args) as kiva:
                kiva.start()
                self.assertEqual(kiva.wait(timeout=10), 0)
                self.assertEqual(e2e.find_windows(), [])
                self.assertEqual(kiva.stderr(), "")
                self.assertEqual(kiva.errors(), "")


class ScreenSaver(unittest.TestCase):
    def test_switch_shows_the_window_one_instance_escape_ends(self):
        for switch in ("/s", "/S"):
            with self.subTest(switch=switch), e2e.Kiva([switch]) as kiva:
                kiva.start()
                kiva.wait_window()
                kiva.wait_stderr(START_LINES[-1])
                assert_in_order(self, kiva.stderr(), START_LINES)

                # A second instance sees the first one's window and leaves it alone.
                with e2e.Kiva(["/s"]) as second:
                    second.start()
                    self.assertEqual(second.wait(timeout=10), 0)
                    self.assertNotIn("Creating window...", second.stderr())
                self.assertEqual(len(e2e.find_windows()), 1)
                self.assertTrue(kiva.running())

                kiva.key("Escape")
                self.assertEqual(kiva.wait(timeout=15), 0)
                assert_in_order(self, kiva.stderr(), START_LINES + ["Exited message loop."])
                self.assertEqual(e2e.find_windows(), [])


class Failures(unittest.TestCase):
    def test_missing_platform_cfg(self):
        code, err, errors = e2e.run_once(["/s"], platform=None)
        self.assertEqual(code, 0)
        self.assertIn("FAILED to load platform. Unable to continue!\n", errors)
        self.assertNotIn("Creating window...", err)
        self.assertEqual(e2e.find_windows(), [])

    def test_no_display(self):
        for display in (None, ":4093"):
            with self.subTest(display=display):
                code, err, errors = e2e.run_once(["/s"], env={"DISPLAY": display,
                                                               "WAYLAND_DISPLAY": None})
                self.assertEqual(code, 0)
                self.assertIn("Unable to create window\n", errors)
                self.assertNotIn("Entering message loop...", err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
