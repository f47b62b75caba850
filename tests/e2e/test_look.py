"""The bursts own the sky: full screen at 1920x1080, a fresh burst of each of the six colours
outshines the stars, bright and saturated, over a soft grey smoke.

Measured as tests/e2e/look_measure.py describes, one run per colour, each burst on its own;
the pictures stay in <build>/e2e-artifacts/look-<colour>/ (look_start.png,
look_best.png) for a person to look at."""

import os
import unittest

import kiva_e2e as e2e
import look_measure as look

ARTIFACTS = e2e.BUILD / "e2e-artifacts"
# The first burst of the colour comes within 12 s of the start (wait, fuse, ignition and flight
# together). When another burst hides it or follows it too soon, every second successor brings
# one more: over 161 runs of a colour the one measured came 8.7 s on at the median, 34 s at most.
WATCH_SECONDS = 60.0
# The stars, with room: fewer than half the sparks, and their p99 at most 0.4 of the sparks'
# (a half would do). The sky alone, before any burst: hardly a pixel above the lit level.
STAR_SHARE_OF_SPARKS = 0.5
STAR_P99_SHARE = 0.4
STARS_AT_START = 300
# A burst's sparks, in its frame with the most of them within 0.8 s of it (see look_measure),
# 0.45 to 0.8 s on, as its flash has gone. The normal the model's drawing leaves lights every
# colour to its full strength in at least one channel: over 78 runs, 13 of each colour, 18 of
# them on two cores, the sparks' median was 133 to 207 (mean 175) and their p99 222 to 254
# (mean 243, spread 6), the smoke's median at most 95. The floors are what the display is held
# to, a median of 110 and a p99 of 200: 17 % and 10 % (some seven spreads) below the worst.
# They fade as they spread: a second on, a median of about 140 and a p99 of about 220.
# Lit by the walls' last normal, (-1, 0, 0), in two runs no colour's p99 reached 184, nor
# green's, blue's or cyan's 126; the medians came to 79 to 122, and in most colours the
# smoke's median was as high as the sparks' or higher.
SPARK_MEDIAN = 110
SPARK_P99 = 200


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
            best, start, frames, flashes = look.watch(run, WATCH_SECONDS, artifacts, colour, first=True)
            code = run.quit()
            log = run.log().decode(errors="replace")
        finally:
            run.close()
        figures = (f"{colour}: {frames} frames, {flashes} flash frames left out; at the start {start}; "
                   f"the first fresh burst {best}")
        if os.environ.get("KIVA_LOOK_VERBOSE"):
            print(figures)
        self.assertEqual(code, 0, log)
        self.assertLessEqual(start["star_pixels"], STARS_AT_START, figures)
        self.assertIsNotNone(best, figures)
        self.assertGreaterEqual(best["spark_pixels"], look.BURST_PIXELS, "no fresh burst seen: " + figures)
        # The three first launches at least, and the successors of the bursts.
        self.assertGreaterEqual(log.count(look.PICKED.decode()), 3, "the colour was not steered: " + log)
        self.assertLess(best["star_pixels"], STAR_SHARE_OF_SPARKS * best["spark_pixels"], figures)
        self.assertLessEqual(best["star_p99"], STAR_P99_SHARE * best["spark_p99"], figures)
        self.assertGreaterEqual(best["spark_median"], SPARK_MEDIAN, figures)
        self.assertGreaterEqual(best["spark_p99"], SPARK_P99, figures)
        self.assertLess(best["smoke_median"], best["spark_median"], figures)


if __name__ == "__main__":
    unittest.main(verbosity=2)
