#!/usr/bin/env python3
"""The README's pictures, from real frames of the program: docs/screenshot.png (1280x720, a
burst in full view) and docs/kiva.webp (960x540, a lift-off, the climb and the burst).

    scripts/make-docs-media [--build DIR] [--out DIR] [--fps N] [--quality Q]

Each picture comes from its own run, full screen on a private Xvfb of the picture's size. The
program advances every frame by exactly 1/fps of a second (TARN_FRAME_STEP) and writes every
frame it renders (TARN_DUMP_FRAMES), so the animation runs at its true speed however slowly
the software renderer draws. Frames are judged as tests/e2e/look_measure.py judges
screenshots: a flash frame marks a burst, the spark pixels show how much of it is in view.
The animation ends AFTER seconds past the first burst and starts BEFORE seconds ahead of it,
enough for the rocket's lift-off (flights last 3 to 5 s) and its climb.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "support"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import look_measure as look  # noqa: E402
import xsession  # noqa: E402

ANIMATION_SIZE = (960, 540)
SCREENSHOT_SIZE = (1280, 720)
BEFORE = 5.6              # seconds of the animation ahead of the burst
AFTER = 2.6               # and after it
SCREENSHOT_FROM = 0.5     # seconds after the burst, when the sparks have spread,
SCREENSHOT_TO = 1.6       # to when they fade: the screenshot's frame is chosen in between
EDGE_ROWS = 8             # a burst in full view leaves the top rows free of sparks
EDGE_SPARKS = 40
SCREENSHOT_TRIES = 4
GIVE_UP = 40.0            # seconds of the program's own time without a burst
MAX_BYTES = 4 * 1024 * 1024
CFG = """# pictures for the README: full screen, paced at the frame step
fullscreen = yes
width = 800
height = 600
vsync = no
max_fps = {fps}
"""


def read_ppm(path):
    """(width, height, r, g, b) of a binary PPM as the frame dump writes it."""
    data = path.read_bytes()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    if magic != b"P6" or depth != b"255":
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(width), int(height)
    pixels = pixels[:3 * width * height]
    return width, height, pixels[0::3], pixels[1::3], pixels[2::3]


class DumpRun:
    """The program full screen at size, dumping every frame into a folder of its own."""

    def __init__(self, build, size, fps):
        self.server, display = xsession.start_xvfb(size)
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kiva-media-"))
        self.frames = self.folder / "frames"
        self.frames.mkdir()
        for name in ("kiva", "ZRObject.so"):
            shutil.copy2(build / "bin" / name, self.folder / name)
        (self.folder / "platform.cfg").write_text(CFG.format(fps=fps))
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy",
                        TARN_FRAME_STEP=repr(1.0 / fps), TARN_DUMP_FRAMES=str(self.frames))
        self.stderr = open(self.folder / "stderr.txt", "wb")
        self.process = subprocess.Popen([str(self.folder / "kiva"), "/s"], cwd=self.folder, env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, start_new_session=True)

    def frame(self, number, timeout=60):
        """The path of frame `number` (from 1), once it is complete."""
        path = self.frames / f"frame-{number:06d}.ppm"
        def ready():
            if path.exists():
                return path
            if self.process.poll() is not None:
                log = (self.folder / "stderr.txt").read_text(errors="replace")
                raise RuntimeError(f"kiva exited ({self.process.returncode}): {log}")
            return None
        return xsession.wait_until(ready, timeout, step=0.01, what=f"frame {number}")

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 15)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait(10)
        self.stderr.close()
        xsession.stop_xvfb(self.server)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def around_first_burst(run, fps, before, after):
    """Follows the run's frames until `after` seconds past the first burst; returns (the frame
    numbers from `before` seconds ahead of it to the end, the burst's frame number, each kept
    frame's figures). Frames that can no longer be needed are deleted on the way."""
    reference, burst, figures = None, None, {}
    keep_before, keep_after = round(before * fps), round(after * fps)
    number = 0
    while burst is None or number < burst + keep_after:
        number += 1
        if burst is None and number > GIVE_UP * fps:
            raise RuntimeError(f"no burst in {GIVE_UP:.0f} s of the program's time")
        frame = read_ppm(run.frame(number))
        if reference is None:
            if number >= look.REFERENCE_SECONDS * fps:
                reference = look.Reference(*frame)
            continue
        figures[number] = look.measure(reference, *frame)
        if burst is None and figures[number]["flash"]:
            burst = number
        if burst is None:
            old = run.frames / f"frame-{number - keep_before:06d}.ppm"
            if old.exists():
                old.unlink()
    first = max(1, burst - keep_before)
    return list(range(first, burst + keep_after)), burst, figures


def make_animation(build, out, fps, quality):
    run = DumpRun(build, ANIMATION_SIZE, fps)
    try:
        numbers, burst, _ = around_first_burst(run, fps, BEFORE, AFTER)
        run.close()
        target = out / "kiva.webp"
        frames = [str(run.frames / f"frame-{n:06d}.ppm") for n in numbers]
        for q in range(quality, 9, -10):
            command = ["img2webp", "-loop", "0", "-kmax", str(fps), "-lossy", "-q", str(q), "-m", "6",
                       "-d", str(round(1000 / fps))] + frames + ["-o", str(target)]
            subprocess.run(command, check=True, capture_output=True, timeout=600)
            if target.stat().st_size <= MAX_BYTES:
                break
        size = target.stat().st_size
        print(f"{target}: {len(numbers)} frames at {fps} fps = {len(numbers) / fps:.1f} s, "
              f"{ANIMATION_SIZE[0]}x{ANIMATION_SIZE[1]}, quality {q}, {size / 1024 / 1024:.2f} MiB; "
              f"the burst at {(burst - numbers[0]) / fps:.1f} s")
        if size > MAX_BYTES:
            raise RuntimeError(f"{target} is larger than {MAX_BYTES} bytes at every quality")
    finally:
        run.close()
        run.remove()


def sparks_at_top(width, height, r, g, b):
    """Lit, saturated pixels in the top EDGE_ROWS rows: a burst cut off by the frame's edge."""
    found = 0
    for i in range(width * EDGE_ROWS):
        hi, lo = max(r[i], g[i], b[i]), min(r[i], g[i], b[i])
        found += hi > look.LIT and hi - lo >= look.GREY_CHROMA * hi
    return found


def make_screenshot(build, out, fps):
    """The frame with the most spark pixels while the first burst spreads, of the first run in
    which it stays inside the frame."""
    target = out / "screenshot.png"
    for attempt in range(1, SCREENSHOT_TRIES + 1):
        run = DumpRun(build, SCREENSHOT_SIZE, fps)
        try:
            numbers, burst, figures = around_first_burst(run, fps, 0, SCREENSHOT_TO)
            run.close()
            candidates = [n for n in numbers if n >= burst + SCREENSHOT_FROM * fps and not figures[n]["flash"]
                          and sparks_at_top(*read_ppm(run.frames / f"frame-{n:06d}.ppm")) < EDGE_SPARKS]
            if not candidates:
                print(f"run {attempt}: the burst leaves the frame; again")
                continue
            best = max(candidates, key=lambda n: figures[n]["spark_pixels"])
            subprocess.run(["convert", str(run.frames / f"frame-{best:06d}.ppm"), "png:" + str(target)],
                           check=True, timeout=60)
            print(f"{target}: {SCREENSHOT_SIZE[0]}x{SCREENSHOT_SIZE[1]}, {(best - burst) / fps:.2f} s after "
                  f"the burst, {figures[best]['spark_pixels']} spark pixels")
            return
        finally:
            run.close()
            run.remove()
    raise RuntimeError(f"in {SCREENSHOT_TRIES} runs no burst stayed inside the frame")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("KIVA_BUILD", str(ROOT / "build")))
    parser.add_argument("--out", default=str(ROOT / "docs"))
    parser.add_argument("--fps", type=int, default=25)
    parser.add_argument("--quality", type=int, default=85, help="img2webp's starting quality")
    parser.add_argument("--only", choices=("animation", "screenshot"))
    options = parser.parse_args()
    build, out = pathlib.Path(options.build).resolve(), pathlib.Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    if options.only != "screenshot":
        make_animation(build, out, options.fps, options.quality)
    if options.only != "animation":
        make_screenshot(build, out, options.fps)
    print(f"done in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
