"""What the display's own settings do in the real program: how many firecrackers, the sound
turned off, the volume in the captured stream, and the frame rate in the corner. Runs that are
compared frame for frame fix the seed (bin/fixed_seed.so, KIVA_SEED) and the frame step
(TARN_FRAME_STEP)."""

import pathlib
import re
import tempfile
import time
import unittest

import kiva_e2e as e2e
from test_audio import RATE, SILENCE, read_clip

SEED = 7
STEP = 1 / 60
WINDOW = 160          # bytes of a clip looked for as one exact run
WINDOW_STEP = 120
MIN_DEVIATION = 6     # mean distance from silence for a window to be distinctive
LISTEN_SECONDS = 25   # for one firecracker's launch and burst to be heard whole
FRAME = 90            # the frame compared with and without the rate


def fixed(env=None):
    return {"LD_PRELOAD": str(e2e.BIN / "fixed_seed.so"), "KIVA_SEED": str(SEED),
            "TARN_FRAME_STEP": repr(STEP), **(env or {})}


def scaled(byte, volume):
    """The volume setting on one byte: its distance from silence times volume/100, cut towards
    silence (at 50 a distance of 63 becomes 31, one of -63 becomes -31)."""
    return SILENCE + int((byte - SILENCE) * volume / 100)


def alone(clip, volume):
    """A clip as the stream carries it when nothing else plays."""
    return bytes(scaled((SILENCE + s) // 2, volume) for s in clip)


def starts_of(stream, clip, volume):
    """Stream positions where the clip begins, from exact runs of its distinctive parts."""
    expected = alone(clip, volume)
    starts = set()
    for offset in range(0, len(expected) - WINDOW, WINDOW_STEP):
        if sum(abs(s - SILENCE) for s in clip[offset:offset + WINDOW]) < MIN_DEVIATION * WINDOW:
            continue
        window = expected[offset:offset + WINDOW]
        at = stream.find(window)
        while at != -1:
            starts.add(at - offset)
            at = stream.find(window, at + 1)
    return starts


def mixed(length, playbacks, volume):
    """The stream the mixer makes of the playbacks (start, samples), taken in the order they
    started: each byte silence, each playback on it halving it and adding half its own sample,
    rounding down; then the volume."""
    out = bytearray(length)
    ordered = sorted(playbacks)
    for p in range(length):
        value = SILENCE
        for start, samples in ordered:
            if start <= p < start + len(samples):
                value = (value + samples[p - start]) // 2
        out[p] = scaled(value, volume)
    return bytes(out)


class Effects(unittest.TestCase):
    def capture(self, volume, sound="yes"):
        """The stream of one firecracker's launch and burst at this volume; (stream, errors)."""
        with tempfile.TemporaryDirectory(prefix="kiva-effects-") as folder:
            path = pathlib.Path(folder) / "stream.raw"
            platform = e2e.WINDOWED_CFG + f"fireworks = 1\nvolume = {volume}\nsound = {sound}\n"
            env = fixed({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(path)})
            with e2e.Kiva(["/s"], platform=platform, env=env) as kiva:
                kiva.start()
                kiva.wait_window()
                if sound == "yes":
                    launch, explode = read_clip("launch.wav"), read_clip("explode.wav")
                    end = time.monotonic() + LISTEN_SECONDS
                    while time.monotonic() < end:
                        time.sleep(1)
                        stream = path.read_bytes() if path.exists() else b""
                        found = starts_of(stream, explode, volume)
                        # Heard whole, with a second of silence after it.
                        if found and max(found) + len(explode) + RATE < len(stream):
                            break
                else:
                    kiva.wait_stderr("Entering message loop...")
                    time.sleep(2)
                kiva.key("Escape")
                before = time.monotonic()
                self.assertEqual(kiva.wait(timeout=10), 0)
                self.assertLess(time.monotonic() - before, 3, "slow to exit after Escape")
                return (path.read_bytes() if path.exists() else None), kiva.stderr() + kiva.errors()

    def test_the_volume_scales_the_stream_and_at_100_it_is_the_mix_byte_for_byte(self):
        launch, explode = read_clip("launch.wav"), read_clip("explode.wav")
        for volume in (100, 50):
            with self.subTest(volume=volume):
                stream, log = self.capture(volume)
                self.assertNotIn("waveOut", log)
                launches, bursts = starts_of(stream, launch, volume), starts_of(stream, explode, volume)
                where = f"launches at {sorted(launches)}, bursts at {sorted(bursts)} (samples)"
                self.assertTrue(launches and bursts, where)
                # Every byte of the stream up to half a second after the burst (before the
                # successor can lift off, and well before the exit's last blocks) is the mix of
                # the sounds found in it: nothing else was heard, and each of them at the
                # volume's scale, rounded as scaled() says.
                end = max(bursts) + len(explode) + RATE // 2
                self.assertLessEqual(end, len(stream), where)
                playbacks = [(s, launch) for s in launches if s < end] + [(s, explode) for s in bursts]
                expected = mixed(end, playbacks, volume)
                wrong = [i for i in range(end) if stream[i] != expected[i]]
                self.assertEqual(wrong[:5], [], f"{len(wrong)} bytes differ; {where}")
                if volume == 50:
                    self.assertLessEqual(max(abs(b - SILENCE) for b in stream), 32)

    def test_with_sound_off_no_device_is_opened(self):
        stream, log = self.capture(100, sound="no")
        self.assertIsNone(stream, "the disk driver was opened")
        self.assertNotIn("waveOut", log)

    def test_the_fireworks_setting_is_how_many_wait_at_the_start(self):
        with e2e.Kiva(["/s"], platform=e2e.WINDOWED_CFG + "fireworks = 7\n",
                      env={"KIVA_TRACE_FIREWORKS": "1"}) as kiva:
            kiva.start_display()
            kiva.key("KP_Add")  # the trace comes before the key acts
            kiva.wait_stderr("fireworks: ")
            self.assertRegex(kiva.stderr(), r"fireworks: 7, 7 unburst")
            kiva.key("Escape")
            self.assertEqual(kiva.wait(timeout=10), 0)

    def frame(self, show_fps):
        with tempfile.TemporaryDirectory(prefix="kiva-frames-") as dumps:
            platform = e2e.WINDOWED_CFG + f"show_fps = {show_fps}\n"
            with e2e.Kiva(["/s"], platform=platform, env=fixed({"TARN_DUMP_FRAMES": dumps})) as kiva:
                kiva.start()
                kiva.wait_window()
                path = pathlib.Path(dumps) / f"frame-{FRAME:06d}.ppm"
                e2e.wait_until(path.exists, 30, what=path.name)
                kiva.key("Escape")
                self.assertEqual(kiva.wait(timeout=10), 0)
                data = path.read_bytes()
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        return int(header.group(1)), int(header.group(2)), data[header.end():]

    def test_show_fps_draws_the_rate_in_the_lower_left_corner_only(self):
        width, height, plain = self.frame("no")
        self.assertEqual(self.frame("no")[2], plain, "the same seed and step give the same frame")
        _, _, with_rate = self.frame("yes")
        changed = [i // 3 for i in range(0, len(plain), 3) if plain[i:i + 3] != with_rate[i:i + 3]]
        self.assertGreater(len(changed), 100)
        # Rows from the top, as the dump has them.
        xs, ys = [p % width for p in changed], [p // width for p in changed]
        self.assertLess(max(xs), width // 4)
        self.assertGreater(min(ys), height * 3 // 4)
        self.assertLess(max(ys), height - 40, "above the key help, which is 40 rows high")


if __name__ == "__main__":
    unittest.main()
