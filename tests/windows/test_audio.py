"""The wave output under Wine: winmm through Wine's ALSA driver into a file device. The stream
reaches ALSA unconverted here (unsigned 8-bit mono), so the exact bytes are checked: silence of
128 and the launch sound mixed at half amplitude. The null device behind the file takes the
stream faster than real time, so positions in it say nothing about the clock."""

import time
import unittest
import wave

import kiva_wine as wine

SILENCE = 128
LAUNCH_WITHIN_SECONDS = 15
WINDOW = 160          # bytes of a clip looked for as one exact run
WINDOW_STEP = 120     # spacing of the windows along a clip
MIN_DEVIATION = 6     # mean distance from silence for a window to be distinctive
LEAD_IN = 882 * 3     # the three buffers queued at the start: silence


def read_clip(name):
    with wave.open(str(wine.NATIVE_BUILD / "art" / "members" / name)) as clip:
        return clip.readframes(clip.getnframes())


def starts_of(stream, clip):
    """Stream positions where the clip begins, alone over silence ((128 + sample) / 2), found
    from exact runs of its distinctive parts (a part overlapped by another sound does not match,
    the others still do)."""
    expected = bytes((SILENCE + s) // 2 for s in clip)
    starts = set()
    for offset in range(0, len(expected) - WINDOW, WINDOW_STEP):
        if sum(abs(s - SILENCE) for s in clip[offset:offset + WINDOW]) < MIN_DEVIATION * WINDOW:
            continue
        at = stream.find(expected[offset:offset + WINDOW])
        while at != -1:
            starts.add(at - offset)
            at = stream.find(expected[offset:offset + WINDOW], at + 1)
    return sorted(starts)


class WaveOutput(unittest.TestCase):
    def test_stream_circulates_with_silence_and_the_launch_sound(self):
        launch = read_clip("launch.wav")
        with wine.Kiva(["/s"]) as kiva:
            started = time.monotonic()
            kiva.start()
            kiva.wait_window()
            starts = []
            while time.monotonic() - started < LAUNCH_WITHIN_SECONDS and not starts:
                time.sleep(0.5)
                stream = kiva.audio()
                starts = starts_of(stream, launch)
            self.assertTrue(starts, f"no launch sound in {len(stream)} bytes of stream")
            self.assertEqual(stream[:LEAD_IN], bytes([SILENCE]) * LEAD_IN)
            self.assertGreater(starts[0], LEAD_IN)

            # Still circulating: the device keeps taking refilled buffers.
            before = len(kiva.audio())
            wine.wait_until(lambda: len(kiva.audio()) > before + 882 * 3, 5, what="more stream")
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            # Every buffer came back and was released without a fault.
            self.assertEqual(kiva.errors(), "")
            self.assertNotIn("waveOutOpen failed", kiva.debug())

    def test_with_sound_off_no_device_is_opened(self):
        with wine.Kiva(["/s"], platform=wine.WINDOWED_CFG + "sound = no\n") as kiva:
            kiva.start()
            kiva.wait_window()
            time.sleep(2)
            kiva.key("Escape")
            self.assertEqual(kiva.wait(), 0)
            self.assertEqual(kiva.audio(), b"", "the wave output was opened")
            self.assertEqual(kiva.errors(), "")
            self.assertNotIn("waveOut", kiva.debug())


if __name__ == "__main__":
    unittest.main(verbosity=2)
