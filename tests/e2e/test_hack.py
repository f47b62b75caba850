"""Kiva as a Linux screen saver's hack: it draws into a window another client owns (here
bin/saver_window, standing in for the saver), follows its size, leaves input alone, and ends the
orderly way on a quit signal or when the window goes. The real daemon is test_xscreensaver.py.

Screenshots stay in <build>/e2e-artifacts/ for a person to look at."""

import os
import pathlib
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest

import kiva_e2e as e2e
from kiva_checks import START_LINES, assert_in_order  # tests/support

ARTIFACTS = e2e.BUILD / "e2e-artifacts"
TRACE = {"TARN_TRACE_FRAMES": "1", "TARN_TRACE_INPUT": "1"}
SETTLE_SECONDS = 0.5      # after the first frame, before a screenshot
QUIT_SECONDS = 0.5        # a quit signal to the process gone
GONE_SECONDS = 3          # the window destroyed to the process gone (a bound against a hang)
SOUND_SECONDS = 2
FRAME_RATE_SECONDS = 3    # frames counted over this long
UNMAPPED_FPS = 10         # the limiter's rate while a window is hidden and shown again
UNMAPPED_SECONDS = 2      # how long it stays hidden


def cpu_seconds(pid):
    """User and system CPU time the process has used so far."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def shows_wall(path):
    """Does the picture at path show the yard's lit end wall (the scene drawn, not the window's
    own background)?"""
    return e2e.share(e2e.read_pixels(path), e2e.END_WALL, lambda r, g, b: r > 80 and r > g > b) > e2e.MIN_BRICK


def is_white(r, g, b):
    return min(r, g, b) > 200


def is_black(r, g, b):
    return max(r, g, b) < 30


class SaverWindow:
    """A window of another client (bin/saver_window), as a screen saver makes one for its hack."""

    def __init__(self, width, height, *options, env=None):
        e2e.ensure_display()
        self.process = subprocess.Popen([str(e2e.BIN / "saver_window"), str(width), str(height), *options],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.id = int(self._answer(), 16)

    def _answer(self, timeout=10):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline() if ready else ""
        if not line:
            raise e2e.Timeout("saver_window did not answer")
        return line.strip()

    def do(self, command):
        """Has the stand-in resize ("size W H") or destroy ("destroy", "grab-destroy") its window."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        if self._answer() != "ok":
            raise RuntimeError(f"saver_window: {command} failed")

    def screenshot(self, path):
        return e2e.screenshot(path, window=self.id)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)
        self.process.stdout.close()


class HackMode(unittest.TestCase):
    def setUp(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def start(self, kiva):
        kiva.start()
        kiva.wait_stderr("frames: first shown")
        time.sleep(SETTLE_SECONDS)

    def assert_orderly_quit(self, kiva, number):
        code, seconds = e2e.quit_with(kiva, number)
        # The orderly end done, it dies of the signal: XScreenSaver counts only that as normal.
        self.assertEqual(code, -number, kiva.stderr())
        self.assertLess(seconds, QUIT_SECONDS, f"{signal.Signals(number).name} took {seconds:.3f} s")
        assert_in_order(self, kiva.stderr(), START_LINES + ["Exited message loop."])
        self.assertEqual(kiva.errors(), "")

    def test_window_id_draws_into_the_window_follows_its_size_and_leaves_input_alone(self):
        with SaverWindow(400, 300) as target, e2e.Kiva(["--window-id", hex(target.id)], env=TRACE) as kiva:
            self.start(kiva)
            e2e.assert_scene(self, target.screenshot(ARTIFACTS / "hack_window_400x300.png"))
            self.assertEqual(e2e.find_windows(), [])
            self.assertIn(f"Drawing into window {hex(target.id)} (400x300).", kiva.stderr())

            # Keys and pointer belong to the saver, Escape too.
            e2e.xdotool("mousemove", "--sync", 200, 150)
            e2e.xdotool("mousemove_relative", "--", 40, 20)
            e2e.xdotool("key", "KP_Add", "w", "Escape")
            time.sleep(SETTLE_SECONDS)
            self.assertTrue(kiva.running())
            self.assertNotIn("input:", kiva.stderr())

            target.do("size 640 480")
            time.sleep(SETTLE_SECONDS)
            e2e.assert_scene(self, target.screenshot(ARTIFACTS / "hack_window_640x480.png"))

            self.assert_orderly_quit(kiva, signal.SIGTERM)

    def test_each_way_in_draws_into_the_saver_window_and_ends_on_each_quit_signal(self):
        with SaverWindow(400, 300) as target:
            cases = [
                (["--window-id", hex(target.id)], {}, signal.SIGTERM),
                (["-window-id", str(target.id)], {}, signal.SIGINT),
                (["--root"], {"XSCREENSAVER_WINDOW": hex(target.id)}, signal.SIGHUP),
                (["-root", "--no-sound"], {"XSCREENSAVER_WINDOW": str(target.id)}, signal.SIGTERM),
            ]
            for args, env, number in cases:
                with self.subTest(args=args, env=env, signal=number.name), \
                        e2e.Kiva(args, env={**TRACE, **env}) as kiva:
                    self.start(kiva)
                    e2e.assert_scene(self, target.screenshot(ARTIFACTS / "hack_way_in.png"))
                    self.assertEqual(e2e.find_windows(), [])
                    self.assert_orderly_quit(kiva, number)

    def test_a_single_buffered_visual_of_the_savers_choice_gets_the_scene(self):
        with SaverWindow(400, 300, "single-buffered") as target, \
                e2e.Kiva(["--window-id", hex(target.id)], env=TRACE) as kiva:
            self.start(kiva)
            e2e.assert_scene(self, target.screenshot(ARTIFACTS / "hack_single_buffered.png"))
            self.assert_orderly_quit(kiva, signal.SIGTERM)

    def test_a_running_display_does_not_keep_the_hack_from_starting(self):
        # The saver runs a hack per screen and the preview beside it: no instance search.
        # Small, so that the display's window, in the middle of the screen, leaves the saver's be.
        small = e2e.WINDOWED_CFG.replace("width = 800", "width = 200").replace("height = 600", "height = 150")
        with e2e.Kiva(["/s"], platform=small) as display, SaverWindow(400, 300) as target:
            display.start()
            display.wait_window()
            with e2e.Kiva(["--window-id", hex(target.id)], env=TRACE) as kiva:
                self.start(kiva)
                e2e.assert_scene(self, target.screenshot(ARTIFACTS / "hack_beside_display.png"))
                self.assertEqual(len(e2e.find_windows()), 1)
                self.assert_orderly_quit(kiva, signal.SIGTERM)
            self.assertTrue(display.running())

    def test_root_without_a_saver_window_draws_into_the_root_window(self):
        with e2e.Kiva(["--root"], env={**TRACE, "XSCREENSAVER_WINDOW": None}) as kiva:
            self.start(kiva)
            e2e.assert_scene(self, e2e.screenshot(ARTIFACTS / "hack_root.png"))
            self.assertEqual(e2e.find_windows(), [])
            self.assert_orderly_quit(kiva, signal.SIGTERM)

    def test_a_window_that_cannot_be_drawn_into_fails_with_its_reason(self):
        with SaverWindow(100, 100, "input-only") as input_only:
            cases = [
                (["--window-id"], {}, "no window id after --window-id"),
                (["--window-id", "zz"], {}, 'bad window id "zz" (hexadecimal 0x... or decimal)'),
                (["-window-id", "0x"], {}, 'bad window id "0x"'),
                (["--window-id", "0"], {}, 'bad window id "0"'),
                (["--root"], {"XSCREENSAVER_WINDOW": "saver"}, 'bad XSCREENSAVER_WINDOW "saver"'),
                (["--window-id", "0x7ffffff0"], {}, "there is no window 0x7ffffff0"),
                (["--window-id", hex(input_only.id)], {}, f"window {hex(input_only.id)} is input-only"),
                (["--root"], {"DISPLAY": ":4093"}, 'X display ":4093" could not be opened'),
                (["--root"], {"DISPLAY": None}, "DISPLAY is not set"),
            ]
            for args, env, reason in cases:
                with self.subTest(args=args, env=env):
                    code, err, errors = e2e.run_once(args, env=env)
                    # A failure, as the saver's own hacks report it: not the 0 of an orderly end.
                    self.assertEqual(code, 1)
                    self.assertIn("Creating window...\nNo window to draw into: " + reason, err)
                    self.assertEqual(err.count("No window to draw into"), 1)
                    # The reason is a failure line too, just before the line that says what it means.
                    self.assertRegex(errors, r"\ANo window to draw into: [^\n]*\nUnable to create window\n\Z")
                    self.assertIn(reason, errors)
                    self.assertNotIn("Entering message loop...", err)

    def test_the_saver_destroying_its_window_ends_the_program_with_one_line(self):
        # "grab-destroy": the frame already on its way meets a window that is gone.
        for command in ("destroy", "grab-destroy"):
            with self.subTest(command=command), SaverWindow(400, 300) as target, \
                    e2e.Kiva(["--window-id", hex(target.id)], env=TRACE) as kiva:
                self.start(kiva)
                target.do(command)
                self.assertEqual(kiva.wait(timeout=GONE_SECONDS), 0, kiva.stderr())
                err = kiva.stderr()
                self.assertEqual(err.count("The saver's window is gone"), 1, err)
                self.assertIn(f"The saver's window is gone (window {hex(target.id)} was destroyed); ending.\n"
                              "frames: ", err)
                self.assertIn("Exited message loop.", err)
                self.assertNotIn("X Error", err)
                self.assertEqual(kiva.errors(), "")

    def test_a_hack_opens_a_sound_device_only_when_asked_and_the_preview_never(self):
        # As the saver's own hacks: silent unless --sound (or sound = yes in a file) asks; the
        # settings dialog's preview, where the user is only choosing, silent whatever is asked.
        # SDL's disk driver makes its file when a device opens, so no file is no device.
        with SaverWindow(200, 150) as target, tempfile.TemporaryDirectory(prefix="kiva-hack-") as folder:
            preview, root = ["--window-id", hex(target.id)], ["--root"]
            cases = [
                (preview, [], None, False),
                (preview, ["--no-sound"], None, False),
                (preview, ["-no-sound"], None, False),
                (preview, ["--sound"], "sound = yes\n", False),
                (root, [], None, False),
                (root, ["--sound"], None, True),
                (root, ["-sound", "--volume=50"], None, True),
                (root, [], "sound = yes\n", True),
                (root, ["--no-sound"], "sound = yes\n", False),
            ]
            for run, (way, options, user, heard) in enumerate(cases):
                with self.subTest(way=way[0], options=options, user=user):
                    stream = pathlib.Path(folder) / f"stream{run}.raw"
                    env = {**TRACE, "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(stream),
                           "XSCREENSAVER_WINDOW": hex(target.id)}
                    with e2e.Kiva([*way, *options], env=env) as kiva:
                        if user:
                            kiva.user_file(user)
                        self.start(kiva)
                        time.sleep(SOUND_SECONDS)
                        self.assert_orderly_quit(kiva, signal.SIGTERM)
                    if heard:
                        size = stream.stat().st_size if stream.exists() else 0
                        self.assertGreater(size, 11025, "the stream did not reach the device")
                    else:
                        self.assertFalse(stream.exists(), "a sound device was opened")

    def test_the_frame_rate_switches_set_the_limiters_rate(self):
        # Frames a second, or XScreenSaver's microseconds between frames, over platform.cfg's 60
        # (vsync off): the rate counted over a few seconds is near the one asked for, well away
        # from the file's. The bounds are wide: a loaded machine draws fewer, never more.
        cases = [
            (["--max-fps", "10"], e2e.WINDOWED_CFG, 10),
            (["-delay", "200000"], e2e.WINDOWED_CFG, 5),
            (["--delay=100000"], e2e.WINDOWED_CFG, 10),
            (["--max-fps=30"], e2e.WINDOWED_CFG.replace("max_fps = 60", "max_fps = 5"), 30),
        ]
        with SaverWindow(200, 150) as target:
            for options, platform, rate in cases:
                with self.subTest(options=options), \
                        e2e.Kiva(["--window-id", hex(target.id), *options], platform=platform, env=TRACE) as kiva:
                    kiva.start()
                    kiva.wait_stderr("frames: first shown")
                    time.sleep(FRAME_RATE_SECONDS)
                    self.assert_orderly_quit(kiva, signal.SIGTERM)
                    frames, seconds = re.search(r"frames: (\d+) in ([\d.]+) s", kiva.stderr()).groups()
                    measured = int(frames) / float(seconds)
                    print(f"\n{' '.join(options)}: {measured:.1f} frames a second")
                    self.assertLess(measured, rate * 1.25 + 1, options)
                    self.assertGreater(measured, rate * 0.5, options)

    def test_closed_standard_streams_are_reopened_on_dev_null_before_anything_takes_them(self):
        # A saver may start its hack with none of them: the wake pipe and the X connection must
        # not take their numbers (the log lines would go into them, and SIGTERM be lost).
        cases = [("<&- >&- 2>&-", (0, 1, 2)), ("<&- 2>&-", (0, 2))]
        for closing, closed in cases:
            with self.subTest(closing=closing), SaverWindow(400, 300) as target, \
                    e2e.Kiva(["--window-id", hex(target.id)], env=TRACE,
                             wrapper=["sh", "-c", f'exec "$0" "$@" {closing}']) as kiva:
                kiva.start()
                e2e.wait_until(lambda: shows_wall(target.screenshot(ARTIFACTS / "hack_closed_streams.png")),
                               15, step=0.2, what="the first frame in the saver's window")
                for fd in closed:
                    self.assertEqual(os.readlink(f"/proc/{kiva.process.pid}/fd/{fd}"), "/dev/null", f"fd {fd}")
                code, seconds = e2e.quit_with(kiva, signal.SIGTERM)
                self.assertEqual(code, -signal.SIGTERM)
                self.assertLess(seconds, QUIT_SECONDS, f"SIGTERM took {seconds:.3f} s")

    def test_an_unmapped_window_gets_no_frames_until_it_is_mapped_again(self):
        # The saver's settings dialog hides its preview: nothing to draw for, so nothing is drawn
        # (and no time is spent); signals and the window's events are still answered.
        slow = e2e.WINDOWED_CFG.replace("max_fps = 60", f"max_fps = {UNMAPPED_FPS}")
        with tempfile.TemporaryDirectory(prefix="kiva-unmapped-") as dumps, SaverWindow(400, 300) as target, \
                e2e.Kiva(["--window-id", hex(target.id)], platform=slow,
                         env={**TRACE, "TARN_DUMP_FRAMES": dumps}) as kiva:
            frames = lambda: len(list(pathlib.Path(dumps).glob("frame-*.ppm")))  # noqa: E731
            self.start(kiva)
            target.do("unmap")
            time.sleep(2 / UNMAPPED_FPS)  # a frame already under way may still come
            hidden = frames()
            cpu = cpu_seconds(kiva.process.pid)
            time.sleep(UNMAPPED_SECONDS)
            self.assertEqual(frames(), hidden, "frames were drawn into an unmapped window")
            spent = cpu_seconds(kiva.process.pid) - cpu
            target.do("size 320 240")  # still followed while it is hidden
            target.do("map")
            e2e.wait_until(lambda: frames() > hidden, 5, what="frames once the window is mapped again")
            time.sleep(SETTLE_SECONDS)
            e2e.assert_scene(self, target.screenshot(ARTIFACTS / "hack_mapped_again.png"))
            print(f"\nunmapped: {spent:.3f} CPU-s in {UNMAPPED_SECONDS} s")
            self.assert_orderly_quit(kiva, signal.SIGTERM)

    def test_a_settings_fault_is_shown_in_the_window_until_the_saver_ends_the_hack(self):
        # The saver would show only that its hack ended, and start it again at its next cycle:
        # the reason is drawn in its window instead, white on black, and held there.
        user_line = "/kiva/platform.cfg:2: bad value 'loud' for volume"
        cases = [
            ("the command line", ["--volume", "200"], e2e.WINDOWED_CFG, None,
             ["Command line: bad value '200' for --volume"]),
            ("the user's file", [], e2e.WINDOWED_CFG, "fireworks = 3\nvolume = loud\n", [user_line]),
            ("a missing platform.cfg", [], None, None, ["/platform.cfg: cannot open the file: No such file"]),
        ]
        for what, options, platform, user_text, words in cases:
            with self.subTest(what), SaverWindow(640, 480) as target, \
                    e2e.Kiva(["--window-id", hex(target.id), *options], platform=platform, env=TRACE) as kiva:
                if user_text:
                    words = words + [f"{kiva.user_file(user_text)}:2: "]
                kiva.start()
                kiva.wait_stderr("The fault is shown in the window")
                time.sleep(SETTLE_SECONDS)
                name = "hack_fault_" + what.replace(" ", "_").replace("'", "") + ".png"
                picture = e2e.read_pixels(target.screenshot(ARTIFACTS / name))
                whole = (0.0, 0.0, 1.0, 1.0)
                # The text's rows from the top left, white on black and nothing else.
                self.assertGreater(e2e.share(picture, (0.0, 0.0, 0.5, 0.3), is_white), 0.02, name)
                self.assertEqual(e2e.share(picture, whole, lambda *p: not is_white(*p) and not is_black(*p)), 0.0, name)
                self.assertGreater(e2e.share(picture, whole, is_black), 0.5, name)
                err = kiva.stderr()
                for word in words:
                    self.assertIn(word, err)
                self.assertIn("FAILED to load platform. Unable to continue!", kiva.errors())
                self.assertNotIn("Entering message loop...", err)

                # Nothing more is drawn: the hack waits for the saver, on no CPU to speak of.
                cpu = cpu_seconds(kiva.process.pid)
                time.sleep(1)
                self.assertTrue(kiva.running())
                self.assertLess(cpu_seconds(kiva.process.pid) - cpu, 0.1)
                # Still shown at a new size, and after the saver's unmap and map.
                target.do("size 320 240")
                target.do("unmap")
                target.do("map")
                time.sleep(SETTLE_SECONDS)
                small = e2e.read_pixels(target.screenshot(ARTIFACTS / name.replace(".png", "_320x240.png")))
                self.assertGreater(e2e.share(small, (0.0, 0.0, 0.5, 0.3), is_white), 0.02)

                # The saver's SIGTERM ends it with the fault's 1, not by the signal.
                code, seconds = e2e.quit_with(kiva, signal.SIGTERM)
                self.assertEqual(code, 1, kiva.stderr())
                self.assertLess(seconds, QUIT_SECONDS)

    def test_a_settings_fault_with_no_window_to_show_it_in_ends_at_once(self):
        code, err, errors = e2e.run_once(["--root", "--volume", "200"], env={"DISPLAY": None})
        self.assertEqual(code, 1)
        self.assertIn("Command line: bad value '200' for --volume", errors)
        self.assertIn("FAILED to load platform. Unable to continue!", errors)
        self.assertNotIn("The fault is shown", err)

    def test_the_display_going_away_ends_the_hack(self):
        server, display = e2e.start_xvfb((400, 300))
        try:
            env = dict(os.environ, DISPLAY=display)
            with SaverWindow(400, 300, env=env) as target, \
                    e2e.Kiva(["--window-id", hex(target.id)], env={**TRACE, "DISPLAY": display}) as kiva:
                self.start(kiva)
                server.kill()
                server.wait(10)
                self.assertEqual(kiva.wait(timeout=10), 1)
                self.assertIn("Display connection lost; ending.", kiva.errors())
        finally:
            e2e.stop_xvfb(server)


if __name__ == "__main__":
    unittest.main(verbosity=2)
