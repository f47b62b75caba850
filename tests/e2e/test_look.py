"""The bursts own the sky: full screen at 1920x1080, the first burst of each of the six colours
outshines the stars, bright and saturated, over a soft grey smoke.

Measured as tests/e2e/look_measure.py describes, one run per colour with every firecracker
bursting in it; the pictures stay in <build>/e2e-artifacts/look-<colour>/ (look_start.png,
look_best.png) for a person to look at."""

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
# The sparks, in the frame with the most of them. The normal the model's drawing leaves lights
# every colour to its full strength in at least one channel: a burst just after its flash has a
# median of 120 to 150 and a p99 above 200 in each colour. What bounds them now is the sparks'
# fading, and the frame with the most spark pixels may also hold the faded sparks of an earlier
# burst that came into view late, which pulls its median down to about 90 and its p99 to about
# 140. The floors hold that frame too. Lit by the walls' last normal, (-1, 0, 0), green, blue
# and cyan sparks keep under a p99 of 125, and the smoke outshines the sparks of every colour.
SPARK_MEDIAN = 80
SPARK_P99 = 130


class Look(unittest.TestCase):
    def test_each_colour_outshines_the_stars_and_its_smoke(self):
        for colour in look.COLOURS:
            with self.subTest(colour=colour):
                self.check_colour(colour)

    def check_colour(self, colour):
        artifacts = ARTIFACTS / f"look-{colour}"
        artifacts.mkdir(parents=True, exist_ok=True)
        run = look.Run(e2e.BUILD, program_env=look.one_colour_env(e2e.BUILD, colour))
        try:
            best, start, frames, flashes = look.watch(run, WATCH_SECONDS, artifacts, AFTER_BURST_SECONDS)
            code = run.quit()
            log = run.log().decode(errors="replace")
        finally:
            run.close()
        figures = (f"{colour}: {frames} frames, {flashes} flash frames left out; at the start {start}; "
                   f"most spark pixels {best}")
        if os.environ.get("KIVA_LOOK_VERBOSE"):
            print(figures)
        self.assertEqual(code, 0, log)
        self.assertLessEqual(start["star_pixels"], STARS_AT_START, figures)
        self.assertIsNotNone(best, figures)
        self.assertGreaterEqual(best["spark_pixels"], look.BURST_PIXELS, "no burst seen: " + figures)
        # The three first launches at least, and their successors.
        self.assertGreaterEqual(log.count(look.PICKED.decode()), 3, "the colour was not steered: " + log)
        self.assertLess(best["star_pixels"], STAR_SHARE_OF_SPARKS * best["spark_pixels"], figures)
        self.assertLessEqual(best["star_p99"], STAR_P99_SHARE * best["spark_p99"], figures)
        self.assertGreaterEqual(best["spark_median"], SPARK_MEDIAN, figures)
        self.assertGreaterEqual(best["spark_p99"], SPARK_P99, figures)
        self.assertLess(best["smoke_median"], best["spark_median"], figures)


if __name__ == "__main__":
    unittest.main(verbosity=2)
