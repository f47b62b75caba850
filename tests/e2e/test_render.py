"""The real window under X: the scene at start-up and the first bursts.

Screenshots stay in <build>/e2e-artifacts/ for a person to look at."""

import math
import shutil
import time
import unittest

import kiva_e2e as e2e

ARTIFACTS = e2e.BUILD / "e2e-artifacts"
WIDTH, HEIGHT = 800, 600          # the window of WINDOWED_CFG
START_SECONDS = 1.0
BURST_WITHIN_SECONDS = 15.0
POLL_SECONDS = 0.5
UPPER_ROWS = 280                  # above the hills at the starting camera
CELL = 40                         # sparks are told from a flame trail by their spread
# A burst seen: enough bright pixels, spread over enough cells, mostly of the
# burst colours (the lights tint them, so not all match).
MIN_SPARK_PIXELS = 100
MIN_SPARK_CELLS = 10
MIN_COLOUR_SHARE = 0.6
FIREWORK_COLOURS = [(1, 0, 0), (0, 1, 0), (0.5, 0.5, 1), (1, 1, 0), (1, 0.5, 1), (0, 1, 1)]


def pixel(rgb, x, y):
    i = (y * WIDTH + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]


def count(rgb, x0, y0, x1, y1, test):
    """Pixels in [x0, x1) x [y0, y1) (rows from the top) for which test(r, g, b) holds."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*pixel(rgb, x, y)))


def firework_colour(r, g, b):
    """True when (r, g, b) points the way of one of the six burst colours."""
    length = math.sqrt(r * r + g * g + b * b)
    for c in FIREWORK_COLOURS:
        cl = math.sqrt(sum(v * v for v in c))
        if (r * c[0] + g * c[1] + b * c[2]) / (length * cl) > 0.95:
            return True
    return False


def sparks(rgb):
    """(coloured pixels, 40-pixel cells they fall in, share of burst colours) in the upper view."""
    found, cells, matching = 0, set(), 0
    for y in range(UPPER_ROWS):
        for x in range(WIDTH):
            r, g, b = pixel(rgb, x, y)
            hi, lo = max(r, g, b), min(r, g, b)
            if hi >= 70 and hi - lo >= 40:
                found += 1
                cells.add((x // CELL, y // CELL))
                matching += firework_colour(r, g, b)
    return found, len(cells), matching / found if found else 0.0


class Render(unittest.TestCase):
    def setUp(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def test_scene_and_bursts(self):
        with e2e.Kiva(["/s"]) as kiva:
            kiva.start_display()
            started = time.monotonic()
            time.sleep(START_SECONDS)
            shot = kiva.screenshot(ARTIFACTS / "render_start.png", window=True)
            width, height, rgb = e2e.read_pixels(shot)
            self.assertEqual((width, height), (WIDTH, HEIGHT))

            # Sky: dark, with stars: faint white points far above the sky's own level (they are
            # kept dim, so the bursts outshine them; tests/e2e/test_look.py measures by how much).
            sky_dark = count(rgb, 0, 0, WIDTH, 200, lambda r, g, b: r + g + b < 90)
            stars = count(rgb, 0, 0, WIDTH, 200, e2e.is_star)
            self.assertGreater(sky_dark, WIDTH * 200 * 0.8)
            self.assertGreater(stars, 40)
            # Hills: green above the end wall.
            hills = count(rgb, 0, 300, WIDTH, 400, lambda r, g, b: g > r + 10 and g > b + 10)
            self.assertGreater(hills, 2000)
            # Walls: lit brick, red over green over blue.
            walls = count(rgb, 100, 380, 700, 470, lambda r, g, b: r > 80 and r > g > b)
            self.assertGreater(walls, 600 * 90 * 0.5)
            # Help image: cyan text in the lower-left corner, nowhere red in it.
            help_cyan = count(rgb, 30, HEIGHT - 40, 180, HEIGHT, lambda r, g, b: g > 120 and b > 120 and r < 60)
            self.assertGreater(help_cyan, 100)

            best = (0, 0, 0.0)
            frame = 0
            while time.monotonic() - started < BURST_WITHIN_SECONDS:
                shot = kiva.screenshot(ARTIFACTS / f"render_{frame:02d}.png", window=True)
                frame += 1
                found = sparks(e2e.read_pixels(shot)[2])
                seen = found[0] >= MIN_SPARK_PIXELS and found[1] >= MIN_SPARK_CELLS and found[2] >= MIN_COLOUR_SHARE
                if seen or found[1] > best[1]:
                    best = found
                    shutil.copy(shot, ARTIFACTS / "render_burst.png")
                if seen:
                    break
                time.sleep(POLL_SECONDS)
            self.assertGreaterEqual(best[0], MIN_SPARK_PIXELS, f"no burst seen: best {best}")
            self.assertGreaterEqual(best[1], MIN_SPARK_CELLS, f"no spread of sparks seen: best {best}")
            self.assertGreaterEqual(best[2], MIN_COLOUR_SHARE, f"sparks not of a firework colour: best {best}")

            self.assertTrue(kiva.running())
            kiva.key("Escape")
            self.assertEqual(kiva.wait(timeout=15), 0, kiva.stderr())
            self.assertEqual(kiva.errors(), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
