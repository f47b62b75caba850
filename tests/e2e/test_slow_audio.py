"""Exit with a slow sound device: SDL's disk driver paced slower than the stream it plays, as a
long-latency device (Bluetooth headphones, a busy sound server) is. The stream's drain then
outlasts clean-up's wait for it, and the program must still end at once with code 0."""

import os
import pathlib
import signal
import tempfile
import time
import unittest

import kiva_e2e as e2e

# The disk driver's time per 23 ms device period, in ms: each is slow enough that the three
# queued blocks take longer to play out than clean-up waits for them. At 3 s the device does
# not even stop within the close's own wait, and is left to the process's exit.
DELAYS_MS = (40, 46, 50, 3000)
RUNS_PER_DELAY = 4
RUN_SECONDS = 1.0
# A hang guard, not a measure: clean-up gives a stuck device under a second.
EXIT_BOUND_SECONDS = 3


class SlowAudioDevice(unittest.TestCase):
    def test_exit_after_escape_or_sigterm_is_prompt_and_clean(self):
        times = []
        with tempfile.TemporaryDirectory(prefix="kiva-slow-audio-") as folder:
            for delay in DELAYS_MS:
                for run in range(RUNS_PER_DELAY):
                    # Escape on most runs, SIGTERM (a screen saver daemon's way) on the last.
                    by_signal = run == RUNS_PER_DELAY - 1
                    with self.subTest(delay=delay, run=run, by="SIGTERM" if by_signal else "Escape"):
                        stream = pathlib.Path(folder) / f"stream-{delay}-{run}.raw"
                        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(stream),
                               "SDL_DISKAUDIODELAY": str(delay)}
                        with e2e.Kiva(["/s"], env=env) as kiva:
                            kiva.start_display()
                            time.sleep(RUN_SECONDS)
                            self.assertTrue(kiva.running(), kiva.stderr())
                            if by_signal:
                                before = time.monotonic()
                                os.kill(kiva.process.pid, signal.SIGTERM)
                            else:
                                kiva.key("Escape")
                                before = time.monotonic()
                            code = kiva.wait(timeout=EXIT_BOUND_SECONDS)
                            self.assertEqual(code, -signal.SIGTERM if by_signal else 0, kiva.stderr())
                            times.append(time.monotonic() - before)
                            self.assertIn("Exited message loop.", kiva.stderr())
                            for text in (kiva.stderr(), kiva.errors()):
                                self.assertNotIn("waveOut", text)
        if times:
            print(f"\nexit times (s): {' '.join(f'{t:.2f}' for t in times)}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
