"""The bursts own the sky: full screen at 1920x1080, the first burst outshines the stars.

Measured as tests/e2e/look_measure.py describes; the pictures stay in <build>/e2e-artifacts/
(look_start.png, look_best.png) for a person to look at."""

import os
import unittest

import kiva_e2e as e2e
import look_measure as look

ARTIFACTS = e2e.BUILD / "e2e-artifacts"
# Every firework bursts within 12 s of the start (wait, fuse, ignition and flight together);
# of three, one comes sooner, and their successors follow. The sparks are at their widest
# within a second or two. A burst far off or out of view leaves the watch to a later one.
WATCH_SECONDS = 24.0
AFTER_BURST_SECONDS = 2.0
# The stars, with room: fewer than half the sparks, and their p99 at most 0.4 of the sparks'
# (a half would do). The sky alone, before any burst: hardly a pixel above the lit level.
STAR_SHARE_OF_SPARKS = 0.5
STAR_P99_SHARE = 0.4
STARS_AT_START = 300
# The sparks' median: the drawing lights a spark to about 0.6 of its colour in red and under
# 0.5 in green and blue, so in the frame with the most spark pixels a red, yellow or pink burst
# has its median near 100 to 130 and a green, blue or cyan one near 75 to 90, whatever the art.
# The floor holds what every colour reaches.
SPARK_MEDIAN = 65


class Look(unittest.TestCase):
    def test_the_first_burst_outshines_the_stars(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        run = look.Run(e2e.BUILD)
        try:
            best, start, frames, flashes = look.watch(run, WATCH_SECONDS, ARTIFACTS, AFTER_BURST_SECONDS)
            code = run.quit()
            log = run.log().decode(errors="replace")
        finally:
            run.close()
        figures = (f"{frames} frames, {flashes} flash frames left out; at the start {start}; "
                   f"most spark pixels {best}")
        if os.environ.get("KIVA_LOOK_VERBOSE"):
            print(figures)
        self.assertEqual(code, 0, log)
        self.assertLessEqual(start["star_pixels"], STARS_AT_START, figures)
        self.assertIsNotNone(best, figures)
        self.assertGreaterEqual(best["spark_pixels"], look.BURST_PIXELS, "no burst seen: " + figures)
        self.assertLess(best["star_pixels"], STAR_SHARE_OF_SPARKS * best["spark_pixels"], figures)
        self.assertLessEqual(best["star_p99"], STAR_P99_SHARE * best["spark_p99"], figures)
        self.assertGreaterEqual(best["spark_median"], SPARK_MEDIAN, figures)


if __name__ == "__main__":
    unittest.main(verbosity=2)
