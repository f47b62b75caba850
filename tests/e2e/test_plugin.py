"""The firecracker bodies come from the ZRObject plug-in: with it they stand on the ground,
without it the program runs as usual and draws none."""

import time
import unittest

import kiva_e2e as e2e

# The bodies sit on the ground for at least a second after the window appears.
SETTLE_SECONDS = 0.8


def body_pixels(path):
    """Pixels of the lit dark red that only the bodies have (no green, no blue)."""
    _, _, rgb = e2e.read_pixels(path)
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i] >= 25 and rgb[i + 1] <= 3 and rgb[i + 2] <= 3)


class Plugin(unittest.TestCase):
    def run_program(self, plugin):
        with e2e.Kiva(["/s"], plugin=plugin) as kiva:
            kiva.start_display()
            time.sleep(SETTLE_SECONDS)
            shot = kiva.screenshot(kiva.folder / "shot.png", window=True)
            count = body_pixels(shot)
            self.assertTrue(kiva.running())
            kiva.key("Escape")
            self.assertEqual(kiva.wait(timeout=15), 0, kiva.stderr())
            self.assertIn("Exited message loop.", kiva.stderr())
            return count, kiva.errors()

    def test_bodies_come_from_the_plugin(self):
        with_plugin, errors = self.run_program(plugin=True)
        self.assertGreater(with_plugin, 300)
        self.assertEqual(errors, "")

    def test_without_the_plugin_the_program_runs_and_draws_no_body(self):
        without, _ = self.run_program(plugin=False)
        self.assertLess(without, 30)


if __name__ == "__main__":
    unittest.main(verbosity=2)
