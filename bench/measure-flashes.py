#!/usr/bin/env python3
"""How often the picture flashes: rises of the frame's mean luminance per second of scene.

    bench/measure-flashes.py [--build DIR] [--fireworks N] [--flash F] [--minutes M] [--step S]
                             [--seed N] [--size WxH] [--keep]

Runs DIR/bin/kiva (default build/) in a small window on a private Xvfb with every frame advanced
by exactly S seconds (TARN_FRAME_STEP, default 1/30) and dumped (TARN_DUMP_FRAMES), for M minutes
of scene (default 3). N firecrackers (default 20) are brought about with keypad + after the
start, which any build of the program takes (the fireworks setting is not needed), and the seed
is fixed (bin/fixed_seed.so, KIVA_SEED), so that two builds show the same launches.

Each frame's mean relative luminance is taken as WCAG 2 defines it (sRGB decoded to linear
light, 0.2126 R + 0.7152 G + 0.0722 B, from 0 for black to 1 for white). A rise is a frame whose
mean is 0.10 or more above the frame before it: WCAG's "10 % of the maximum relative luminance"
for a flash, here over the whole picture, as the burst's flash covers it. Reported: the rises in
each whole second of scene (their maximum and mean), and the most in any one second (a sliding
window of one second's frames), and how strong the flashes are: the largest rise, and the median
of each burst's rise (its steepest frame, 0.02 or more). F is the flash setting (default 100).
It measures, it never fails on a figure.
"""

import argparse
import collections
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "support"))
import xsession  # noqa: E402

RISE = 0.10
BURST = 0.02  # a frame-to-frame rise that only a burst's flash makes
CFG = """fullscreen = no
width = {width}
height = {height}
vsync = no
max_fps = 1000
flash = {flash}
"""


def linear(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


# Per channel: the byte's share of the relative luminance.
WEIGHTS = [[w * linear(v) for v in range(256)] for w in (0.2126, 0.7152, 0.0722)]


def mean_luminance(path):
    data = path.read_bytes()
    # P6, width, height, maximum, each followed by one blank; comments are not written.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    pixels = data[at + 1:]
    total = 0.0
    for channel in range(3):
        table = WEIGHTS[channel]
        total += sum(table[v] * n for v, n in collections.Counter(pixels[channel::3]).items())
    return total / (len(pixels) // 3)


def measure(args):
    build = pathlib.Path(args.build).resolve()
    width, height = (int(v) for v in args.size.split("x"))
    frames_wanted = int(round(args.minutes * 60 / args.step))
    folder = pathlib.Path(tempfile.mkdtemp(prefix="kiva-flashes-"))
    dumps = folder / "frames"
    dumps.mkdir()
    for name in ("kiva", "ZRObject.so"):
        shutil.copy2(build / "bin" / name, folder / name)
    (folder / "platform.cfg").write_text(CFG.format(width=width, height=height, flash=args.flash))
    server, display = xsession.start_xvfb((max(width, 640), max(height, 480)))
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", TARN_FRAME_STEP=repr(args.step),
               TARN_DUMP_FRAMES=str(dumps), KIVA_SEED=str(args.seed),
               LD_PRELOAD=str(build / "bin" / "fixed_seed.so"))
    process = subprocess.Popen([str(folder / "kiva"), "/s"], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    luminance = []
    try:
        xenv = dict(os.environ, DISPLAY=display)
        window = xsession.wait_until(lambda: xsession.find_windows(env=xenv), 20, what="the window")[0]
        xsession.xdotool("windowfocus", "--sync", window, env=xenv, check=False)
        if args.fireworks > 3:
            xsession.xdotool("key", "--delay", 30, *["KP_Add"] * (args.fireworks - 3), env=xenv)
        last_report = time.monotonic()
        while len(luminance) < frames_wanted:
            path = dumps / f"frame-{len(luminance) + 1:06d}.ppm"  # counted from 1
            if not path.exists():
                if process.poll() is not None:
                    raise RuntimeError(f"kiva ended ({process.returncode}) after {len(luminance)} frames")
                time.sleep(0.01)
                continue
            luminance.append(mean_luminance(path))
            path.unlink()
            if time.monotonic() - last_report > 30:
                print(f"  {len(luminance)} of {frames_wanted} frames", file=sys.stderr)
                last_report = time.monotonic()
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
        xsession.stop_xvfb(server)
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    return luminance


def report(luminance, step):
    rises = [i for i in range(1, len(luminance)) if luminance[i] - luminance[i - 1] >= RISE]
    per_second = round(1 / step)
    seconds = len(luminance) // per_second
    counts = [0] * seconds
    for i in rises:
        if i // per_second < seconds:
            counts[i // per_second] += 1
    most, first = 0, 0
    for last in range(len(rises)):  # the frames of rises within one second's frames of each other
        while rises[last] - rises[first] >= per_second:
            first += 1
        most = max(most, last - first + 1)
    print(f"{len(luminance)} frames ({seconds} s of scene at {per_second} frames a second): {len(rises)} rises "
          f"of {RISE:.2f} or more in mean relative luminance")
    print(f"per whole second: max {max(counts)}, mean {sum(counts) / seconds:.2f}; "
          f"in any one second (sliding): max {most}")
    histogram = collections.Counter(counts)
    print("seconds with 0, 1, 2, ... rises: " + ", ".join(str(histogram[k]) for k in range(max(counts) + 1)))
    steps = [luminance[i] - luminance[i - 1] for i in range(1, len(luminance))]
    bursts = sorted(steps[i] for i in range(len(steps)) if steps[i] >= BURST
                    and (i == 0 or steps[i - 1] < steps[i]) and (i + 1 == len(steps) or steps[i + 1] <= steps[i]))
    if bursts:
        print(f"strength: largest rise {max(steps):.3f}; {len(bursts)} bursts' steepest rises, median "
              f"{bursts[len(bursts) // 2]:.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--fireworks", type=int, default=20)
    parser.add_argument("--flash", type=int, default=100)
    parser.add_argument("--minutes", type=float, default=3.0)
    parser.add_argument("--step", type=float, default=1 / 30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--size", default="320x240")
    parser.add_argument("--keep", action="store_true", help="keep the run's folder")
    args = parser.parse_args()
    report(measure(args), args.step)


if __name__ == "__main__":
    main()
