"""The screen saver under Wine as a user meets it: switches, one instance, the picture, the keys
that end it, the full-screen window, a missing platform file and a missing plug-in."""

import re
import shutil
import time
import unittest

import kiva_wine as wine
from kiva_checks import (DECLINING_ARGS, SCREEN_SAVER_SWITCHES, assert_declined, assert_key_codes,  # tests/support
                         assert_one_instance_until_escape, is_star, pointer_xs)

WIDTH, HEIGHT = 800, 600          # the window of WINDOWED_CFG
DECLINE_SECONDS = 5               # "at once", with Wine's own start-up in it
SETTLE_SECONDS = 1.0              # frames drawn before a screenshot; no burst comes this early
ARTIFACTS = wine.WIN_BUILD / "wine-artifacts"
SHIPPED_CFG = (wine.SOURCE / "platform.cfg").read_text()
WINDOWED_CFG_BAD = "fullscreen = no\r\nvsync = maybe\r\n"


def count(rgb, width, x0, y0, x1, y1, test):
    """Pixels in [x0, x1) x [y0, y1) (rows from the top) for which test(r, g, b) holds."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if test(*rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]))


def body_pixels(rgb):
    """Pixels of the lit dark red that only the firecracker bodies have (no green, no blue)."""
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i] >= 25 and rgb[i + 1] <= 3 and rgb[i + 2] <= 3)


def shot(test, kiva, name):
    """The client area's pixels after the window has drawn for a while; the PNG of the whole
    window (Wine draws the frame itself when no window manager runs) stays in wine-artifacts/."""
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    kiva.wait_debug("Entering message loop...")
    time.sleep(SETTLE_SECONDS)
    width, height, rgb = wine.read_pixels(kiva.screenshot(ARTIFACTS / name))
    # Equal borders left, right and below; the caption above.
    border = (width - WIDTH) // 2
    top = height - HEIGHT - border
    test.assertGreaterEqual(border, 0)
    test.assertGreaterEqual(top, border)
    return b"".join(rgb[((top + y) * width + border) * 3:((top + y) * width + border + WIDTH) * 3]
                    for y in range(HEIGHT))


def assert_scene(test, rgb, width, height):
    """The scene in a client area of width x height (4:3): sky dark, with faint stars far above
    its own level (kept dim, so the bursts outshine them); hills green above the end wall; lit
    brick walls; the cyan help text, its size fixed, in the lower-left corner."""
    def rows(y):
        return y * height // 600

    def columns(x):
        return x * width // 800

    sky = width * rows(200)
    test.assertGreater(count(rgb, width, 0, 0, width, rows(200), lambda r, g, b: r + g + b < 90), sky * 0.8)
    test.assertGreater(count(rgb, width, 0, 0, width, rows(200), is_star), 30)
    test.assertGreater(count(rgb, width, 0, rows(300), width, rows(400),
                             lambda r, g, b: g > r + 10 and g > b + 10), 2000 * sky // (800 * 200))
    walls = (columns(700) - columns(100)) * (rows(470) - rows(380))
    test.assertGreater(count(rgb, width, columns(100), rows(380), columns(700), rows(470),
                             lambda r, g, b: r > 80 and r > g > b), walls * 0.5)
    test.assertGreater(count(rgb, width, 30, height - 40, 180, height,
                             lambda r, g, b: g > 120 and b > 120 and r < 60), 100)


# The line for a platform.cfg missing from the program's folder, which it names whole.
MISSING_PLATFORM = r"[A-Za-z]:\\[^\n]*\\platform\.cfg: cannot open the file: No such file or directory"

class Declined(unittest.TestCase):
    def test_anything_but_the_screen_saver_switch_ends_at_once(self):
        # Windows' own switches: the preview draws into the dialog's window (test_preview), no
        # argument and /c open the settings dialog (test_settings_dialog).
        for args in [args for args in DECLINING_ARGS if args[:1] not in ([], ["/p"], ["/c"])] + [["/x"]]:
            with self.subTest(args=args):
                code, seconds, kiva = wine.run_once(args)
                assert_declined(self, kiva, code)
                self.assertLess(seconds, DECLINE_SECONDS)


class PlatformFaults(unittest.TestCase):
    def test_a_platform_cfg_that_cannot_be_read_ends_with_1_and_errors_txt_says_why(self):
        # errors.txt is all a Windows user sees of it: the reason must be there, before the line
        # that says what it means, and the status is a failure's.
        notepad_unicode = "\ufefffullscreen = no\r\nwidth = 640\r\nheight = 480\r\n".encode("utf-16-le")
        cases = [
            # A missing one is named by its whole path: the name alone does not say which folder.
            ("missing", None, MISSING_PLATFORM),
            ("a bad value", WINDOWED_CFG_BAD, "platform.cfg:2: bad value 'maybe' for vsync (expected yes or no)"),
            ("Notepad's Unicode", notepad_unicode, "platform.cfg is UTF-16; save it as UTF-8"),
            ("a NUL byte", b"fullscreen = no\r\nwidth = 12\x0080\r\n", "platform.cfg:2: a NUL byte in 'width = 12\\x0080'"),
        ]
        for case, platform, reason in cases:
            with self.subTest(case=case), wine.Kiva(["/s"], platform=None) as kiva:
                if platform is not None:
                    (kiva.folder / "platform.cfg").write_bytes(platform.encode() if isinstance(platform, str)
                                                               else platform)
                started = time.monotonic()
                kiva.start()
                self.assertEqual(kiva.wait(), 1)
                self.assertLess(time.monotonic() - started, DECLINE_SECONDS)
                # In the program's folder, though it was started from another.
                self.assertRegex(kiva.errors(), r"\A" + (reason if reason == MISSING_PLATFORM else re.escape(reason)) +
                                 r"\nFAILED to load platform\. Unable to continue!\n\Z")
                self.assertNotIn("Creating window...", kiva.debug())
                self.assertEqual(wine.find_windows(), [])


# Holds the claim a starting instance takes before its window search, as the first of two
# instances started together holds it in the gap before its window exists.
CLAIM_HOLDER = r"""
#include <windows.h>
#include <stdio.h>
int main(void) {
    HANDLE claim = CreateMutexW(NULL, FALSE, L"Local\\Kiva Application");
    printf(claim && GetLastError() != ERROR_ALREADY_EXISTS ? "held\n" : "not held\n");
    fflush(stdout);
    getchar();
    return 0;
}
"""


class Logs(unittest.TestCase):
    def test_a_failure_line_the_program_folder_cannot_take_goes_to_the_users_own_errors_txt(self):
        session = wine.session()
        code, output = session.wine_run("cmd", "/c", "echo", "%LOCALAPPDATA%")
        self.assertEqual(code, 0, output)
        user_file = session.host_path(output.strip().splitlines()[-1].strip()) / "Kiva" / "errors.txt"
        if user_file.parent.exists():
            shutil.rmtree(user_file.parent)
        cases = [("a folder in errors.txt's place", True), ("a folder that takes it", False)]
        for case, blocked in cases:
            with self.subTest(case=case):
                kiva = wine.Kiva(["/s"], platform=None)
                if blocked:
                    (kiva.folder / "errors.txt").mkdir()
                kiva.start()
                self.assertEqual(kiva.wait(), 1)
                # Made when missing, beside nothing else of the program's; each run's folder its own.
                written = user_file.read_text() if blocked else kiva.errors()
                self.assertRegex(written, rf"\A{MISSING_PLATFORM}\nFAILED to load platform\. Unable to continue!\n\Z")
                if blocked:
                    first = written
                else:
                    self.assertEqual(user_file.read_text(), first, "the user's file took a line it did not need")


class ScreenSaver(unittest.TestCase):
    def test_an_instance_between_its_claim_and_its_window_keeps_a_second_out(self):
        with wine.Holder("claim_holder", CLAIM_HOLDER):
            code, seconds, kiva = wine.run_once(["/s"])
            self.assertEqual(code, 0)
            self.assertLess(seconds, DECLINE_SECONDS)
            self.assertNotIn("Creating window...", kiva.debug())
            self.assertEqual(wine.find_windows(), [])
        # Once the claim is gone, the next one shows.
        with wine.Kiva(["/s"]) as kiva:
            kiva.start_display()
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)

    def test_switch_shows_the_scene_one_instance_escape_ends(self):
        def second_instance():
            # It sees the first one's window and leaves it alone.
            code, seconds, second = wine.run_once(["/s"])
            self.assertEqual(code, 0)
            self.assertLess(seconds, DECLINE_SECONDS)
            return second.debug()

        def claim_held():
            # Held while it runs, so one started in the gap before a window shows stays out too.
            try:
                holder = wine.Holder("claim_holder", CLAIM_HOLDER)
            except RuntimeError as refused:
                return "b'not held'" in str(refused)
            holder.close()
            return False

        for switch in SCREEN_SAVER_SWITCHES:
            with self.subTest(switch=switch), wine.Kiva([switch]) as kiva:
                kiva.start()
                kiva.wait_window()
                assert_scene(self, shot(self, kiva, f"scene{switch[1]}.png"), WIDTH, HEIGHT)
                assert_one_instance_until_escape(self, kiva, second_instance, claim_held)

    def test_full_screen_and_alt_f4(self):
        with wine.Kiva(["/s"], platform=SHIPPED_CFG) as kiva:
            window = kiva.start_display()
            self.assertEqual(wine.window_geometry(window), (0, 0, *wine.SCREEN))
            kiva.key("alt+F4")
            self.assertEqual(kiva.wait(), 0)
            self.assertIn("Exited message loop.", kiva.debug())


class Plugin(unittest.TestCase):
    def test_bodies_come_from_the_plugin_and_it_may_be_missing(self):
        counts = {}
        for plugin in (True, False):
            with self.subTest(plugin=plugin), wine.Kiva(["/s"], plugin=plugin) as kiva:
                kiva.start()
                kiva.wait_window()
                counts[plugin] = body_pixels(shot(self, kiva, f"plugin-{plugin}.png"))
                self.assertTrue(kiva.running())
                kiva.key("Escape")
                self.assertEqual(kiva.wait(), 0)
                self.assertIn("Exited message loop.", kiva.debug())
                self.assertEqual(kiva.errors(), "")
        self.assertGreater(counts[True], 300)
        self.assertLess(counts[False], 30)

    def test_a_renamed_program_keeps_its_bodies(self):
        with wine.Kiva(["/s"], name="Fireworks.scr") as kiva:
            kiva.start()
            kiva.wait_window()
            bodies = body_pixels(shot(self, kiva, "plugin-renamed.png"))
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            self.assertEqual(kiva.errors(), "")
        self.assertGreater(bodies, 300)


def camera(kiva):
    """The camera's position as the P key prints it."""
    mark = kiva.mark()
    kiva.key("p")
    kiva.wait_debug("pz = ", since=mark)
    return re.findall(r"p[xyz] = (-?[\d.]+);", kiva.debug()[mark:])[:3]


class Input(unittest.TestCase):
    """The input as the listeners see it (TARN_TRACE_INPUT logs every event)."""

    def test_keys_held_when_the_focus_leaves_are_let_go(self):
        with wine.Kiva(["/s"], env={"TARN_TRACE_INPUT": "1"}) as kiva:
            kiva.start_display()
            mark = kiva.mark()
            kiva.key_down("w")
            kiva.wait_debug("input: key 1 87\n", since=mark)
            # Alt-Tab away while W is held: its release goes to another window (here the root).
            code, root = wine.session().run(["xwininfo", "-root"], timeout=10)
            self.assertEqual(code, 0, root)
            kiva.xdotool("windowfocus", "--sync", re.search(r"Window id: (0x[0-9a-f]+)", root).group(1))
            kiva.key_up("w")
            # Back in the window (Wine takes a click to activate it again), the camera stands
            # still: W went up with the focus, which told the listeners so, once (its own
            # release went to the other window).
            kiva.xdotool("mousemove", "--window", kiva.window, 100, 100, "click", 2)
            start = camera(kiva)
            time.sleep(0.5)
            self.assertEqual(camera(kiva), start)
            self.assertEqual(kiva.debug()[mark:].count("input: key 2 87\n"), 1, kiva.debug()[mark:])
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)

    def test_key_codes_and_unbounded_pointer(self):
        with wine.Kiva(["/s"], env={"TARN_TRACE_INPUT": "1"}) as kiva:
            kiva.start_display()
            assert_key_codes(self, kiva)

            # Far more motion to the right than the screen is wide: the position keeps growing.
            mark = kiva.mark()
            for _ in range(30):
                kiva.pointer_by(100, 0)
                time.sleep(0.02)
            wine.wait_until(lambda: (pointer_xs(kiva.debug()[mark:]) or [0])[-1] > 2 * wine.SCREEN[0], 5,
                            what="the pointer position past the screen's width")
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
