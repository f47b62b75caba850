"""The real program carries its archive: every sky box face, the yard and the sounds come from it.

An image that failed to load leaves its face drawn with no texture at all, which shows as flat
white; the program built without the archive shows exactly that, and so proves the check."""

import time
import unittest

import kiva_e2e as e2e

WIDTH, HEIGHT = 800, 600                # the window of WINDOWED_CFG
PIXELS_PER_DEGREE = 2                   # the pointer turns the view half a degree per pixel
SETTLE_SECONDS = 0.4
BLANK_LEVEL = 200                       # all three channels above this: an untextured face
MOST_BLANK_WITH_ASSETS = 0.03
LEAST_BLANK_WITHOUT = 0.5
ARTIFACTS = e2e.BUILD / "e2e-artifacts"

RISE_SECONDS = 1.0                      # Page Up held: 5 units up, over the yard's walls

# (what the view shows, turn right in degrees, tilt down in degrees), one after another from
# the start view (pitch -17, yaw 20) once the camera has risen over the walls.
VIEWS = [
    ("front face", 0, 17),
    ("right face", 90, 0),
    ("back face", 90, 0),
    ("left face", 90, 0),
    ("the ground beyond the yard", 0, 25),
    ("the sky overhead", 0, -115),
]


def blank_share(rgb):
    """The share of the view, help corner left out, that is flat white."""
    blank = total = 0
    for y in range(HEIGHT - 50):
        row = y * WIDTH * 3
        for x in range(0, WIDTH, 2):
            i = row + x * 3
            total += 1
            blank += rgb[i] > BLANK_LEVEL and rgb[i + 1] > BLANK_LEVEL and rgb[i + 2] > BLANK_LEVEL
    return blank / total


def look_around(kiva, label):
    """Blank shares of the views, in order, after turning the camera with the pointer."""
    kiva.wait_window()
    kiva.wait_stderr("Entering message loop...")
    kiva.hold("Prior", seconds=RISE_SECONDS)
    # The first pointer event only records where the pointer is.
    kiva.pointer_by(1, 0)
    time.sleep(SETTLE_SECONDS)
    shares = []
    for index, (_, right, down) in enumerate(VIEWS):
        if right or down:
            kiva.pointer_by(right * PIXELS_PER_DEGREE, down * PIXELS_PER_DEGREE)
            time.sleep(SETTLE_SECONDS)
        shot = kiva.screenshot(ARTIFACTS / f"assets_{label}_{index}.png", window=True)
        shares.append(blank_share(e2e.read_pixels(shot)[2]))
    return shares


class Assets(unittest.TestCase):
    def setUp(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)

    def test_every_face_is_textured_and_nothing_failed_to_load(self):
        with e2e.Kiva(["/s"]) as kiva:
            kiva.start()
            shares = look_around(kiva, "archive")
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            # No texture or clip reported a failure.
            self.assertEqual(kiva.errors(), "")
        for (what, _, _), share in zip(VIEWS, shares):
            self.assertLess(share, MOST_BLANK_WITH_ASSETS, f"{what}: {share:.0%} untextured")

    def test_without_the_archive_the_faces_are_blank(self):
        with e2e.Kiva(["/s"], program=e2e.BIN / "kiva_noarchive") as kiva:
            kiva.start()
            shares = look_around(kiva, "none")
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
        self.assertGreater(shares[-1], LEAST_BLANK_WITHOUT, f"the sky overhead: {shares[-1]:.0%} untextured")


if __name__ == "__main__":
    unittest.main(verbosity=2)
