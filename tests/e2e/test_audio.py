"""The sound a viewer hears: the stream the real program writes through SDL's disk driver."""

import os
import pathlib
import signal
import socket
import tempfile
import time
import unittest
import wave

import kiva_e2e as e2e

RATE = 11025
SILENCE = 128
WINDOW = 160          # bytes of a clip looked for as one exact run
WINDOW_STEP = 120     # spacing of the windows along a clip
MIN_DEVIATION = 6     # mean distance from silence for a window to be distinctive
FIRST_SOUND_BYTES = 32  # of the first sound, compared with the launch clip alone
LISTEN_SECONDS = 25     # from the start, for a launch and a burst to be heard


def read_clip(name):
    with wave.open(str(e2e.BUILD / "art" / "members" / name)) as clip:
        return clip.readframes(clip.getnframes())


def alone(clip):
    """The clip as the stream carries it when nothing else plays: (128 + sample) / 2."""
    return bytes((SILENCE + s) // 2 for s in clip)


def starts_of(stream, clip):
    """Stream positions where the clip begins, found from exact runs of its distinctive parts
    (a part overlapped by another sound does not match, the others still do)."""
    expected = alone(clip)
    starts = set()
    for offset in range(0, len(expected) - WINDOW, WINDOW_STEP):
        window = expected[offset:offset + WINDOW]
        if sum(abs(s - SILENCE) for s in clip[offset:offset + WINDOW]) < MIN_DEVIATION * WINDOW:
            continue
        at = stream.find(window)
        while at != -1:
            starts.add(at - offset)
            at = stream.find(window, at + 1)
    return sorted(starts)


class AudioStream(unittest.TestCase):
    def test_launch_then_explosion_at_half_amplitude_and_a_clean_close(self):
        launch, explode = read_clip("launch.wav"), read_clip("explode.wav")
        with tempfile.TemporaryDirectory(prefix="kiva-audio-") as folder:
            path = pathlib.Path(folder) / "stream.raw"
            env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(path)}
            with e2e.Kiva(["/s"], env=env) as kiva:
                kiva.start()
                kiva.wait_window()

                # Every firework bursts within 12 s of the start; look until both are heard. A
                # burst wholly overlapped by other sounds cannot be matched, so the look goes on
                # past the first bursts for later ones.
                found = {}
                end = time.monotonic() + LISTEN_SECONDS
                while time.monotonic() < end:
                    time.sleep(1)
                    stream = path.read_bytes() if path.exists() else b""
                    found = {"launch": starts_of(stream, launch), "explode": starts_of(stream, explode)}
                    if found["launch"] and found["explode"]:
                        break
                self.assertTrue(found.get("launch"), f"no launch sound within {LISTEN_SECONDS} s")
                self.assertTrue(found.get("explode"), f"no explosion sound within {LISTEN_SECONDS} s")

                kiva.key("Escape")
                before = time.monotonic()
                self.assertEqual(kiva.wait(timeout=10), 0)
                self.assertLess(time.monotonic() - before, 3, "slow to exit after Escape")
                for text in (kiva.stderr(), kiva.errors()):
                    self.assertNotIn("waveOut", text)

            stream = path.read_bytes()
            first_launch, first_explode = found["launch"][0], found["explode"][0]
            where = f"launches at {found['launch']}, explosions at {found['explode']} (samples)"
            self.assertLess(first_launch, first_explode, "the burst came before any lift-off: " + where)
            # Before the first lift-off (2 s at the earliest) the stream is silence.
            self.assertGreater(first_launch, RATE * 3 // 2, where)
            # The first sound heard is a launch: the stream's first bytes off silence are those of
            # the clip alone. Only a few milliseconds are compared, since a second lift-off may
            # start soon after and mix into the rest of it.
            noise = next(i for i, b in enumerate(stream) if b != SILENCE)
            expected = alone(launch)
            lead = next(i for i, b in enumerate(expected) if b != SILENCE)
            start = noise - lead
            self.assertGreaterEqual(start, 0, where)
            self.assertEqual(stream[start:start + lead + FIRST_SOUND_BYTES],
                             expected[:lead + FIRST_SOUND_BYTES], "the first sound is not a launch: " + where)

    def test_a_hack_that_asks_for_sound_plays_the_displays_mix(self):
        # A saver's hack is silent by default; with --sound its stream is the display's, launches
        # and all (into the root window here, as --root without XSCREENSAVER_WINDOW draws).
        launch = read_clip("launch.wav")
        with tempfile.TemporaryDirectory(prefix="kiva-audio-") as folder:
            path = pathlib.Path(folder) / "stream.raw"
            env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(path), "XSCREENSAVER_WINDOW": None,
                   "TARN_TRACE_FRAMES": "1"}
            with e2e.Kiva(["--root", "--sound"], env=env) as kiva:
                kiva.start()
                kiva.wait_stderr("frames: first shown")
                launches = e2e.wait_until(lambda: starts_of(path.read_bytes() if path.exists() else b"", launch),
                                          LISTEN_SECONDS, step=1, what="a launch heard from the hack")
                code, _ = e2e.quit_with(kiva, signal.SIGTERM)
                self.assertEqual(code, -signal.SIGTERM, kiva.stderr())
            self.assertGreater(launches[0], RATE * 3 // 2, "a launch before the first lift-off can be")

    def test_no_audio_device_gives_a_silent_run_and_one_line_of_its_own(self):
        # No such driver, and ALSA without a card (its library's own lines stay out of the log).
        for env in ({"SDL_AUDIODRIVER": "no-such-driver"}, {"SDL_AUDIODRIVER": "alsa", "ALSA_CARD": "kiva-no-card"}):
            with self.subTest(env=env), e2e.Kiva(["/s"], env=env) as kiva:
                kiva.start_display()
                time.sleep(1)
                self.assertTrue(kiva.running())
                kiva.key("Escape")
                self.assertEqual(kiva.wait(timeout=10), 0)
                self.assertEqual(kiva.errors(), "*** waveOutOpen failed!\n")
                self.assertEqual(kiva.stderr().count("*** waveOutOpen failed!\n"), 1, kiva.stderr())
                self.assertNotIn("ALSA", kiva.stderr())


class SilentSoundServer:
    """A sound server that takes every connection and never answers (a hung PulseAudio), at a
    socket that PULSE_SERVER names."""

    def __init__(self, folder):
        self.path = pathlib.Path(folder) / "native"
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(str(self.path))
        self.listener.listen(8)
        self.clients = []  # held open, never read
        e2e.accept_in_background(self.listener, self.clients.append)

    def close(self):
        self.listener.close()
        for client in self.clients:
            client.close()


class SoundServerThatDoesNotAnswer(unittest.TestCase):
    QUIT_SECONDS = 0.9  # the README's bound on the end after a quit signal

    def test_the_display_runs_silent_and_a_quit_signal_still_ends_it(self):
        with tempfile.TemporaryDirectory(prefix="kiva-pulse-") as folder:
            server = SilentSoundServer(folder)
            env = {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": f"unix:{server.path}",
                   "PULSE_CLIENTCONFIG": os.devnull, "TARN_TRACE_FRAMES": "1"}
            try:
                with e2e.Kiva(["/s"], env=env) as kiva:
                    kiva.start()
                    # The open gives up after about a second; the frames come.
                    kiva.wait_stderr("frames: first shown", timeout=10)
                    self.assertTrue(server.clients, "SDL never reached the sound server")
                    self.assertEqual(kiva.errors(), "*** waveOutOpen failed!\n")
                    code, seconds = e2e.quit_with(kiva, signal.SIGTERM)
                    self.assertEqual(code, -signal.SIGTERM, kiva.stderr())
                    self.assertLess(seconds, self.QUIT_SECONDS, f"SIGTERM took {seconds:.3f} s")
            finally:
                server.close()


if __name__ == "__main__":
    unittest.main()
