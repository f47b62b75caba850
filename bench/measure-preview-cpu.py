#!/usr/bin/env python3
"""The Windows preview's CPU beside the display's, under Wine: what a Screen Saver dialog left
open costs.

    bench/measure-preview-cpu.py [--seconds S] [--runs N]

Runs build-win/bin's Kiva.scr (scripts/build-windows) in the Wine tier's session (tests/windows:
its own Xvfb and prefix, Mesa's software renderer behind Wine's OpenGL): the display in its
800x600 test window at the 60 frames a second of that configuration, and the preview in the
152 x 112 monitor of the Wine tests' dialog stand-in. After two seconds of warming up it reads
the Kiva.scr process's CPU time (/proc/PID/stat) over S seconds (default 10). Reports the median
over N runs (default 3) as per cent of one core. It measures, it never fails on a figure.
"""

import argparse
import os
import pathlib
import statistics
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "windows"))
import kiva_wine as wine  # noqa: E402
from test_preview import Host  # noqa: E402

WARM_UP_SECONDS = 2


def kiva_pid(kiva):
    """The process of this run's Kiva.scr (Wine names the program in its command line)."""
    program = str(kiva.folder / kiva.name).encode()
    for proc in pathlib.Path("/proc").glob("[0-9]*"):
        try:
            if program in (proc / "cmdline").read_bytes():
                return int(proc.name)
        except OSError:
            continue
    raise RuntimeError("no Kiva.scr process")


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(kiva, seconds):
    kiva.wait_debug("Entering message loop...", timeout=30)
    time.sleep(WARM_UP_SECONDS)
    pid = kiva_pid(kiva)
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def display(seconds):
    with wine.Kiva(["/s"]) as kiva:
        kiva.start()
        return measure(kiva, seconds)


def preview(seconds):
    with Host() as host, wine.Kiva(["/p", str(host.handle)]) as kiva:
        kiva.start()
        figure = measure(kiva, seconds)
        host.command("close")
        kiva.wait()
        return figure


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    wine.session()
    for name, run in (("display, 800x600 at 60 frames a second", display),
                      ("preview, 152x112 at most 30 frames a second", preview)):
        figures = [run(args.seconds) for _ in range(args.runs)]
        print(f"{name}: CPU {statistics.median(figures):.1f} % of one core "
              f"(median of {args.runs}: {', '.join(f'{f:.1f}' for f in figures)})")


if __name__ == "__main__":
    main()
