#!/usr/bin/env python3
"""The X server killed while the program sets up its window: how each run ends.

    bench/display-loss-at-start.py [--build DIR] [--runs N] [--from MS] [--to MS] [--mode MODE]

Each run starts a private Xvfb, starts DIR/bin/kiva (default build/) on it in hack mode
(`--root --no-sound`, MODE `hack`, the default) or as the screen saver (`/s`, MODE `saver`),
kills the server with SIGKILL a delay after the program's start (spread evenly from MS to MS,
default 30 to 90 ms), and notes how the program ended: its exit status or the signal that
killed it, and whether it said "Display connection lost; ending." (in errors.txt or on the
error stream). Reports the count of each ending. It measures, it never fails on a figure.
"""

import argparse
import collections
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "support"))
import xsession  # noqa: E402

LOST_LINE = "Display connection lost; ending."
PLATFORM = "fullscreen = no\nwidth = 320\nheight = 240\nvsync = no\nmax_fps = 60\n"


def one_run(program, folder, mode, delay):
    server, display = xsession.start_xvfb((640, 480))
    args = ["--root", "--no-sound"] if mode == "hack" else ["/s"]
    env = {"DISPLAY": display, "PATH": "/usr/bin:/bin", "SDL_AUDIODRIVER": "dummy", "LP_NUM_THREADS": "2"}
    errors = folder / "errors.txt"
    errors.unlink(missing_ok=True)
    with open(folder / "stderr.log", "w+") as err:
        kiva = subprocess.Popen([str(program), *args], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=err)
        time.sleep(delay)
        server.kill()
        server.wait(10)
        try:
            code = kiva.wait(10)
        except subprocess.TimeoutExpired:
            kiva.kill()
            kiva.wait(10)
            code = "hung"
        err.seek(0)
        text = err.read() + (errors.read_text() if errors.exists() else "")
    if isinstance(code, int) and code < 0:
        ending = f"killed by {signal.Signals(-code).name}"
    else:
        ending = f"status {code}"
    return ending, LOST_LINE in text, "Entering message loop" in text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--from", dest="start", type=float, default=30)
    parser.add_argument("--to", dest="end", type=float, default=90)
    parser.add_argument("--mode", choices=("hack", "saver"), default="hack")
    options = parser.parse_args()

    bin_folder = pathlib.Path(options.build) / "bin"
    endings = collections.Counter()
    with tempfile.TemporaryDirectory(prefix="kiva-display-loss-") as name:
        folder = pathlib.Path(name)
        for part in ("kiva", "ZRObject.so"):
            shutil.copy2(bin_folder / part, folder / part)
        (folder / "platform.cfg").write_text(PLATFORM)
        for run in range(options.runs):
            step = (options.end - options.start) / max(options.runs - 1, 1)
            delay = (options.start + step * run) / 1000
            ending, said, looped = one_run(folder / "kiva", folder, options.mode, delay)
            key = ending + (", said the line" if said else ", no line") + (" (in the loop)" if looped else "")
            endings[key] += 1
            print(f"{delay * 1000:5.1f} ms: {key}", flush=True)
    print(f"\n{options.runs} runs, {options.mode} mode, server killed {options.start:g} to {options.end:g} ms "
          "after the start:")
    for key, count in endings.most_common():
        print(f"  {count:3d}  {key}")


if __name__ == "__main__":
    main()
