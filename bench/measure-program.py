#!/usr/bin/env python3
"""Figures of the real program: start-up, exit after Escape and after SIGTERM, CPU at the frame limiter's rate, frames per
second with the limiter off, resident memory.

    bench/measure-program.py [--build DIR] [--runs N] [--seconds S] [--threads T]

Runs DIR/bin/kiva (default build/) in a 1280x720 window on a private Xvfb of that size, with
Mesa's software renderer at LP_NUM_THREADS=T (default 2) and audio through SDL's disk driver
into /dev/null, so that the mixer works as it would for a device. TARN_TRACE_FRAMES makes the
loop log its first frame and its frame count; TARN_TRACE_INPUT logs the Escape key's arrival.
Reports medians over the runs. It measures, it never fails on a figure.
"""

import argparse
import os
import pathlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "support"))
import xsession  # noqa: E402

ESCAPE_CODE = 27
CFG = """fullscreen = no
width = 1280
height = 720
vsync = {vsync}
max_fps = {fps}
"""


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


class Run:
    """One start of the program, its stderr lines stamped with the time they arrived."""

    def __init__(self, build, display, threads, vsync="no", fps=60):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kiva-measure-"))
        for name in ("kiva", "ZRObject.so"):
            shutil.copy2(build / "bin" / name, self.folder / name)
        (self.folder / "platform.cfg").write_text(CFG.format(vsync=vsync, fps=fps))
        env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(threads),
                   SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null",
                   TARN_TRACE_FRAMES="1", TARN_TRACE_INPUT="1")
        self.env = env
        self.lines = []
        self.started = time.monotonic()
        self.process = subprocess.Popen([str(self.folder / "kiva"), "/s"], cwd=self.folder, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stderr:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def when(self, text, timeout=30):
        """Seconds after the start at which a line starting with text arrived."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for stamp, line in list(self.lines):
                if line.startswith(text):
                    return stamp - self.started
            if self.process.poll() is not None and not self.reader.is_alive():
                break
            time.sleep(0.001)
        raise RuntimeError(f"no line {text!r}; stderr: {[l for _, l in self.lines][-5:]}")

    def escape(self):
        """Presses Escape; returns (seconds from the key sent to the exit, from the key's
        arrival in the program to the exit)."""
        window = xsession.find_windows(env=self.env)[0]
        xsession.xdotool("windowfocus", "--sync", window, check=False, env=self.env)
        sent = time.monotonic()
        xsession.xdotool("key", "Escape", env=self.env)
        self.process.wait(30)
        ended = time.monotonic()
        self.reader.join(5)
        arrived = self.when(f"input: key 1 {ESCAPE_CODE}") + self.started
        return ended - sent, ended - arrived

    def terminate(self):
        """Sends SIGTERM, as a screen saver daemon ends its hack; seconds to the exit."""
        sent = time.monotonic()
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(30)
        if code != -signal.SIGTERM:
            raise RuntimeError(f"SIGTERM ended the program with {code}, not by the signal after its orderly end")
        return time.monotonic() - sent

    def frames(self):
        """(frames, seconds) the loop logged at its end."""
        for _, line in self.lines:
            if line.startswith("frames: ") and " in " in line:
                parts = line.split()
                return int(parts[1]), float(parts[3])
        raise RuntimeError("no frame count logged")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("KIVA_BUILD", str(ROOT / "build")))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--threads", type=int, default=2)
    options = parser.parse_args()
    build = pathlib.Path(options.build).resolve()
    server, display = xsession.start_xvfb((1280, 720))
    try:
        print(f"kiva {build / 'bin' / 'kiva'}, Xvfb {display} 1280x720x24, "
              f"LP_NUM_THREADS={options.threads}, {os.cpu_count()} CPUs")
        shown, first, exits, exits_inside, terminated = [], [], [], [], []
        for _ in range(options.runs):
            run = Run(build, display, options.threads)
            try:
                shown.append(run.when("Window is displayed."))
                first.append(run.when("frames: first shown"))
                time.sleep(1)
                outside, inside = run.escape()
                exits.append(outside)
                exits_inside.append(inside)
            finally:
                run.close()
            run = Run(build, display, options.threads)
            try:
                run.when("frames: first shown")
                time.sleep(1)
                terminated.append(run.terminate())
            finally:
                run.close()
        ms = lambda values: f"{statistics.median(values) * 1000:.0f} ms (min {min(values) * 1000:.0f}, max {max(values) * 1000:.0f})"
        print(f"start-up to 'Window is displayed.': {ms(shown)}")
        print(f"start-up to the first frame shown:  {ms(first)}")
        print(f"exit after Escape (key sent to exit): {ms(exits)}")
        print(f"exit after Escape (key received to exit): {ms(exits_inside)}")
        print(f"exit after SIGTERM (signal sent to exit): {ms(terminated)}")

        for label, vsync, fps in (("frame limiter at 60 fps (vsync = no, max_fps = 60)", "no", 60),
                                  ("limiter off (vsync = no, max_fps = 1000)", "no", 1000)):
            run = Run(build, display, options.threads, vsync=vsync, fps=fps)
            try:
                run.when("frames: first shown")
                time.sleep(3)
                pid = run.process.pid
                cpu0, t0 = cpu_seconds(pid), time.monotonic()
                time.sleep(options.seconds)
                cpu1, t1 = cpu_seconds(pid), time.monotonic()
                memory = memory_kib(pid)
                run.escape()
                frames, seconds = run.frames()
                print(f"{label}: {frames / seconds:.1f} fps over the run, CPU "
                      f"{(cpu1 - cpu0) / (t1 - t0):.3f} s per second, RSS {memory['VmRSS'] / 1024:.1f} MiB "
                      f"(peak {memory['VmHWM'] / 1024:.1f} MiB)")
            finally:
                run.close()
    finally:
        server.kill()
        server.wait(10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
