"""The program's start-up and end as a user meets them: switches, one instance, platform, display."""

import errno
import os
import select
import signal
import socket
import tempfile
import time
import unittest

import kiva_e2e as e2e
from kiva_checks import (DECLINING_ARGS, SCREEN_SAVER_SWITCHES, START_LINES, assert_declined,  # tests/support
                         assert_in_order, assert_key_codes, assert_one_instance_until_escape, pointer_xs)


# The line a command line that starts nothing gets on the error stream.
NO_DISPLAY_LINE = r'\Akiva: nothing to show; "kiva /s" starts the display .*"kiva --help"[^\n]*\n\Z'


def claim_name():
    """The abstract socket name a running instance claims on this X display."""
    return "\0Kiva Application on display " + os.environ["DISPLAY"]


class Declined(unittest.TestCase):
    def test_anything_but_the_screen_saver_switch_ends_at_once(self):
        # Typed by hand, it says in one line how to start the display and where the help is.
        for args in (*DECLINING_ARGS, ["--hel"], ["--volume=30"]):
            with self.subTest(args=args), e2e.Kiva(args) as kiva:
                kiva.start()
                assert_declined(self, kiva, kiva.wait(timeout=10), said=NO_DISPLAY_LINE)


class ScreenSaver(unittest.TestCase):
    def test_switch_shows_the_window_one_instance_escape_ends(self):
        def second_instance():
            # It sees the first one's window and leaves it alone.
            with e2e.Kiva(["/s"]) as second:
                second.start()
                self.assertEqual(second.wait(timeout=10), 0)
                return second.stderr()

        def claim_held():
            # Held while it runs, so one started in the gap before a window shows stays out too.
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as claim:
                try:
                    claim.bind(claim_name())
                except OSError as refused:
                    return refused.errno == errno.EADDRINUSE
                return False

        for switch in SCREEN_SAVER_SWITCHES:
            with self.subTest(switch=switch), e2e.Kiva([switch]) as kiva:
                kiva.start_display()
                assert_one_instance_until_escape(self, kiva, second_instance, claim_held)

    def test_an_instance_between_its_claim_and_its_window_keeps_a_second_out(self):
        # The first instance's state in the gap between its window search and its window,
        # held still: its claim taken, no window yet. A second one started then stays out.
        e2e.ensure_display()
        holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            holder.bind(claim_name())
            with e2e.Kiva(["/s"]) as kiva:
                kiva.start()
                self.assertEqual(kiva.wait(timeout=10), 0)
                self.assertNotIn("Creating window...", kiva.stderr())
                self.assertEqual(e2e.find_windows(), [])
        finally:
            holder.close()
        # Once the claim is gone, the next one shows.
        with e2e.Kiva(["/s"]) as kiva:
            kiva.start_display()
            kiva.key("Escape")
            self.assertEqual(kiva.wait(timeout=15), 0)


class QuitSignals(unittest.TestCase):
    QUIT_SECONDS = 0.5  # the signal to the process gone

    def test_each_quit_signal_ends_the_display_the_orderly_way(self):
        # A real stream (SDL's disk driver), so that its close is on the way too.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory(prefix="kiva-quit-") as folder, \
                    e2e.Kiva(["/s"], env={"SDL_AUDIODRIVER": "disk",
                                          "SDL_DISKAUDIOFILE": f"{folder}/stream.raw"}) as kiva:
                kiva.start_display()
                time.sleep(1)
                code, seconds = e2e.quit_with(kiva, number)
                # The orderly end done, it dies of the signal, as a shell or a saver expects.
                self.assertEqual(code, -number, kiva.stderr())
                self.assertLess(seconds, self.QUIT_SECONDS, f"{number.name} took {seconds:.3f} s")
                assert_in_order(self, kiva.stderr(), START_LINES + ["Exited message loop."])
                self.assertNotIn("waveOut", kiva.stderr())
                self.assertEqual(kiva.errors(), "")
                self.assertEqual(e2e.find_windows(), [])

    def test_a_second_signal_of_any_of_the_three_ends_a_clean_up_that_is_still_waiting(self):
        # A device that takes seconds a period keeps the clean-up waiting for it for most of a
        # second; a second quit signal in that time, whichever, ends the process there and then.
        pairs = [(signal.SIGTERM, signal.SIGTERM), (signal.SIGTERM, signal.SIGINT),
                 (signal.SIGINT, signal.SIGHUP), (signal.SIGHUP, signal.SIGTERM)]
        for first, second in pairs:
            with self.subTest(first=first.name, second=second.name), \
                    tempfile.TemporaryDirectory(prefix="kiva-quit-") as folder, \
                    e2e.Kiva(["/s"], env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIODELAY": "3000",
                                          "SDL_DISKAUDIOFILE": f"{folder}/stream.raw"}) as kiva:
                kiva.start_display()
                kiva.process.send_signal(first)
                kiva.wait_stderr("Exited message loop.")
                code, seconds = e2e.quit_with(kiva, second)
                self.assertEqual(code, -second, kiva.stderr())
                self.assertLess(seconds, self.QUIT_SECONDS, f"the second signal took {seconds:.3f} s")


class ClosedErrorStream(unittest.TestCase):
    def test_a_reader_of_the_error_stream_gone_before_the_signal_leaves_the_orderly_end_whole(self):
        # As mate-screensaver ends its hack: its end of the error stream closed, then SIGTERM.
        # The orderly end's lines meet a closed pipe; it still runs whole and ends by SIGTERM.
        for args in (["--root", "--no-sound"], ["/s"]):
            with self.subTest(args=args), e2e.Kiva(args) as kiva:
                fifo = kiva.folder / "stderr.fifo"
                os.mkfifo(fifo)
                reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                plain, kiva.stderr_path = kiva.stderr_path, fifo
                kiva.start()
                kiva.stderr_path = plain  # never read from the FIFO's name: that waits for a writer
                seen = b""
                deadline = time.monotonic() + 20
                try:
                    while b"Entering message loop...\n" not in seen:
                        self.assertTrue(kiva.running() and time.monotonic() < deadline, seen)
                        ready, _, _ = select.select([reader], [], [], 0.5)
                        if ready:
                            seen += os.read(reader, 4096)
                finally:
                    os.close(reader)
                kiva.process.send_signal(signal.SIGTERM)
                self.assertEqual(kiva.wait(timeout=10), -signal.SIGTERM, seen)
                self.assertEqual(kiva.errors(), "")


class QuitSignalsAtStart(unittest.TestCase):
    """A quit signal before the display is shown ends the process at once by that signal: the
    start-up is held still where it waits (tests/e2e/hold_start.c), as on a sound server that
    does not answer, and the signal must end it there."""

    POINTS = [(["/s"], "platform.cfg", signal.SIGTERM),
              (["/s"], "SDL_CreateWindow", signal.SIGINT),
              (["/s"], "SDL_OpenAudioDevice", signal.SIGTERM),
              (["--root"], "glXCreateContext", signal.SIGHUP),
              (["--root", "--sound"], "SDL_OpenAudioDevice", signal.SIGTERM)]

    def test_a_quit_signal_while_the_start_up_waits_ends_the_process_by_it(self):
        hold = e2e.BIN / "hold_start.so"
        for args, point, number in self.POINTS:
            with self.subTest(args=args, point=point, signal=number.name), \
                    e2e.Kiva(args, env={"LD_PRELOAD": hold, "KIVA_HOLD_AT": point}) as kiva:
                kiva.start()
                kiva.wait_stderr(f"hold: at {point}")
                # Held for good: only the signal can end it (a Timeout here is a start-up that
                # waits on).
                kiva.process.send_signal(number)
                self.assertEqual(kiva.wait(timeout=10), -number, kiva.stderr())
                self.assertNotIn("Window is displayed.", kiva.stderr())
                self.assertEqual(kiva.errors(), "")


class Input(unittest.TestCase):
    """The framework's input as the listeners see it (TARN_TRACE_INPUT logs every event)."""

    def test_key_codes_and_unbounded_pointer(self):
        with e2e.Kiva(["/s"], env={"TARN_TRACE_INPUT": "1"}) as kiva:
            kiva.start_display()
            assert_key_codes(self, kiva)

            # Far more motion to the right than the screen is wide: the position keeps growing.
            for _ in range(30):
                kiva.pointer_by(100, 0)
                time.sleep(0.02)
            e2e.wait_until(lambda: max(pointer_xs(kiva.stderr()), default=0) >= 2500, 5,
                           what="the pointer to pass the screen's edge")
            # A warp (absolute move) is a move too.
            mark = kiva.mark()
            kiva.pointer_to(100, 100)
            e2e.wait_until(lambda: pointer_xs(kiva.stderr()[mark:]), 5, what="a move from a warp")

            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)


class Failures(unittest.TestCase):
    """Every end a failure causes exits with 1, after the line that says why and the line that
    says what it means, both failure lines (so errors.txt has both)."""

    def test_missing_platform_cfg(self):
        # Named whole: the name alone does not say which folder lacks it. A hack with a window
        # holds the fault on the screen (test_hack.py); one without ends at once, as the others.
        for args, env in ((["/s"], {}), (["--root"], {"DISPLAY": None}), (["/c"], {})):
            with self.subTest(args=args), e2e.Kiva(args, platform=None, env=env) as kiva:
                kiva.start()
                code, err, errors = kiva.wait(timeout=15), kiva.stderr(), kiva.errors()
                self.assertEqual(code, 1)
                self.assertEqual(errors, f"{kiva.folder}/platform.cfg: cannot open the file: "
                                         "No such file or directory\nFAILED to load platform. Unable to continue!\n")
                self.assertIn(errors, err)
                self.assertNotIn("Creating window...", err)
                self.assertEqual(e2e.find_windows(), [])

    def test_no_display(self):
        cases = [(["/s"], None, "SDL video could not start: DISPLAY is not set\n"),
                 (["/s"], ":4093", 'SDL video could not start on X display ":4093": '),
                 (["--root"], None, "No window to draw into: DISPLAY is not set\n"),
                 (["--root"], ":4093", 'No window to draw into: X display ":4093" could not be opened\n')]
        for args, display, reason in cases:
            with self.subTest(args=args, display=display):
                code, err, errors = e2e.run_once(args, env={"DISPLAY": display, "WAYLAND_DISPLAY": None})
                self.assertEqual(code, 1)
                self.assertTrue(errors.startswith(reason), errors)
                self.assertTrue(errors.endswith("\nUnable to create window\n"), errors)
                self.assertEqual(errors.count("\n"), 2, errors)
                self.assertNotIn("Entering message loop...", err)


class ProgramPath(unittest.TestCase):
    def test_a_path_past_259_characters_is_the_programs_own_folder(self):
        # As from `cmake --install --prefix` into a deep folder: the 260th character lies inside
        # the last folder's name, so a path cut there names the folder above, whose
        # platform.cfg gives itself away.
        with e2e.Kiva(["/s"], platform=None) as kiva:
            above = kiva.folder / ("a" * 120)
            folder = above / ("b" * 200)
            folder.mkdir(parents=True)
            self.assertLess(len(str(above)) + 1, 259)
            self.assertGreater(len(str(folder)), 259)
            for name in ("kiva", "ZRObject.so"):
                (kiva.folder / name).rename(folder / name)
            kiva.program = folder / "kiva"
            (folder / "platform.cfg").write_text(e2e.WINDOWED_CFG)
            (above / "platform.cfg").write_text("trap = yes\n")
            kiva.start()
            e2e.wait_until(lambda: not kiva.running() or e2e.find_windows(), 15,
                           what="the program to end or show a window")
            self.assertNotIn("trap", kiva.stderr(), "it read the platform.cfg of the folder it was cut to")
            kiva.wait_window()
            kiva.wait_stderr(START_LINES[-1])
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            self.assertFalse((folder / "errors.txt").exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
