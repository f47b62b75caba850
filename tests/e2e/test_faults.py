"""Faults the real program meets from outside, each with the outcome it must give.

Covered elsewhere, not repeated here: ZRObject.so missing (test_plugin.py: runs, draws no body,
exits 0), no audio device (test_audio.py: one "*** waveOutOpen failed!" line, a silent run),
platform.cfg missing and no display at start (test_entry.py).
"""

import os
import pathlib
import shutil
import tempfile
import time
import unittest

import kiva_e2e as e2e

SILENCE = 128
RUN_SECONDS = 1.5
NOBODY = 65534


def run_and_escape(test, kiva):
    """Runs the program a moment, presses Escape; asserts an orderly end with code 0."""
    kiva.start()
    kiva.wait_window()
    kiva.wait_stderr("Entering message loop...")
    time.sleep(RUN_SECONDS)
    test.assertTrue(kiva.running(), kiva.stderr())
    kiva.key("Escape")
    test.assertEqual(kiva.wait(timeout=15), 0, kiva.stderr())
    test.assertIn("Exited message loop.", kiva.stderr())


class Faults(unittest.TestCase):
    def test_without_the_archive_the_program_runs_bare_and_silent(self):
        program = e2e.BIN / "kiva_noarchive"
        if not program.exists():
            self.skipTest("kiva_noarchive is not built")
        with tempfile.TemporaryDirectory(prefix="kiva-faults-") as folder:
            stream = pathlib.Path(folder) / "stream.raw"
            env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(stream)}
            with e2e.Kiva(["/s"], program=program, env=env) as kiva:
                run_and_escape(self, kiva)
                # Nothing to load is nothing to report; no clip, so nothing is heard.
                self.assertEqual(kiva.errors(), "")
            data = stream.read_bytes()
            self.assertGreater(len(data), 0)
            self.assertEqual(data.count(SILENCE), len(data))

    def test_a_folder_that_cannot_be_written_still_gets_the_failure_line_to_stderr(self):
        # A failure line is due (no audio device) and the folder is read-only, as an installed
        # copy's is: the line reaches the error stream, and nothing in the folder needs writing.
        env = {"SDL_AUDIODRIVER": "no-such-driver"}
        with e2e.Kiva(["/s"], env=env) as kiva:
            for name in ("stderr.txt", "stdout.txt"):
                (kiva.folder / name).touch(mode=0o666)
            kiva.folder.chmod(0o555)
            try:
                if os.geteuid() == 0:
                    # Root writes anywhere: run the same program as nobody.
                    kiva.args = ["--reuid", str(NOBODY), "--regid", str(NOBODY), "--clear-groups",
                                 str(kiva.program), *kiva.args]
                    kiva.program = pathlib.Path(shutil.which("setpriv"))
                run_and_escape(self, kiva)
                self.assertFalse((kiva.folder / "errors.txt").exists())
                self.assertEqual(kiva.stderr().count("*** waveOutOpen failed!\n"), 1, kiva.stderr())
                self.assertEqual(sorted(p.name for p in kiva.folder.iterdir()),
                                 ["ZRObject.so", "kiva", "platform.cfg", "stderr.txt", "stdout.txt"])
            finally:
                kiva.folder.chmod(0o755)

    def test_platform_cfg_bad_value_names_file_line_and_fault(self):
        cases = [
            ("width = wide", "platform.cfg:2: bad value 'wide' for width "
                             "(expected a whole number of pixels from 1 to 16384)"),
            ("vsync = maybe", "platform.cfg:2: bad value 'maybe' for vsync (expected yes or no)"),
            ("max_fps = 0", "platform.cfg:2: bad value '0' for max_fps "
                            "(expected a whole number of frames per second from 1 to 1000)"),
            ("max_fps = 1001", "platform.cfg:2: bad value '1001' for max_fps "
                               "(expected a whole number of frames per second from 1 to 1000)"),
            ("colour = red", "platform.cfg:2: unknown key 'colour'"),
            ("fullscreen", "platform.cfg:2: expected 'key = value', found 'fullscreen'"),
        ]
        for line, fault in cases:
            with self.subTest(line=line):
                cfg = "fullscreen = no\n" + line + "\nwidth = 800\n"
                code, err, errors = e2e.run_once(["/s"], platform=cfg)
                self.assertEqual(code, 0)
                self.assertEqual(errors, "FAILED to load platform. Unable to continue!\n")
                self.assertIn(fault + "\n", err)
                self.assertNotIn("Creating window...", err)

    def test_display_going_away_ends_the_program(self):
        server, display = e2e.start_xvfb((800, 600))
        try:
            with e2e.Kiva(["/s"], env={"DISPLAY": display}) as kiva:
                kiva.start()
                kiva.wait_stderr("Entering message loop...")
                time.sleep(RUN_SECONDS)
                self.assertTrue(kiva.running())
                server.kill()
                server.wait(10)
                # The loss is logged as a failure and the process ends at once,
                # without running static destruction under the audio worker.
                self.assertEqual(kiva.wait(timeout=10), 1)
                self.assertIn("Display connection lost; ending.", kiva.errors())
                self.assertNotIn("Exited message loop.", kiva.stderr())
        finally:
            if server.poll() is None:
                server.kill()
                server.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
