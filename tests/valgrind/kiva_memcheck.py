"""The real program under valgrind's memcheck: twenty seconds of the display
in a small window with the keys a viewer presses, then Escape. Passes when
memcheck reports no invalid access, no use of uninitialised memory and no
definite leak outside the suppressed system libraries, and the program drew
frames and exited 0.

    python3 tests/valgrind/kiva_memcheck.py [--seconds 20]

Needs DISPLAY (scripts/test's Xvfb) or starts a private Xvfb; KIVA_BUILD
names the build folder (default <source>/build). The memcheck log is kept
at $KIVA_MEMCHECK_LOG when set.
"""

import argparse
import os
import pathlib
import re
import shutil
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import kiva_e2e as e2e  # noqa: E402

# Small and windowed: memcheck runs Mesa's software rasteriser some 50 times slower.
PLATFORM = """fullscreen = no
width = 320
height = 240
vsync = no
max_fps = 60
"""
# One rasteriser thread and no threads of its own keeps llvmpipe's work where memcheck
# serialises it anyway; the JIT still compiles shaders, which softpipe would interpret.
ENVIRONMENT = {
    "LIBGL_ALWAYS_SOFTWARE": "1",
    "GALLIUM_DRIVER": os.environ.get("GALLIUM_DRIVER", "llvmpipe"),
    "LP_NUM_THREADS": "0",
    "TARN_TRACE_FRAMES": "1",
    "TARN_TRACE_INPUT": "1",
}
MEMCHECK_EXIT = 97
START_TIMEOUT = 90       # window up under memcheck
EXIT_TIMEOUT = 120       # Escape to process end, leak check included
MIN_FRAMES = 10       # memcheck draws about one frame a second here


def memcheck_command(log_path):
    return ["valgrind", "--tool=memcheck", f"--error-exitcode={MEMCHECK_EXIT}",
            "--leak-check=full", "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
            "--undef-value-errors=yes", "--num-callers=40", "--fair-sched=yes",
            # Mesa's driver is unloaded before the leak check: keep its names for the report.
            "--keep-debuginfo=yes",
            f"--suppressions={HERE / 'kiva.supp'}", f"--log-file={log_path}"]


def press_keys(kiva, seconds):
    """Keys for the whole span: a launch, a removal, the camera report, every move, Shift."""
    end = time.monotonic() + seconds
    kiva.key("KP_Add")
    kiva.key("KP_Add")
    kiva.key("KP_Subtract")
    kiva.key("p")
    moves = ["w", "a", "s", "d", "shift+w", "shift+s"]
    index = 0
    while time.monotonic() < end - 2:
        kiva.hold(moves[index % len(moves)], seconds=0.7)
        index += 1
        if index % len(moves) == 0:
            kiva.key("KP_Add")
    kiva.key("p")
    while time.monotonic() < end:
        time.sleep(0.1)
    kiva.key("Escape")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=20.0)
    options = parser.parse_args()
    if not shutil.which("valgrind"):
        print("valgrind is not installed", file=sys.stderr)
        return 1

    failures = []
    with e2e.Kiva(["/s"], platform=PLATFORM, env=ENVIRONMENT, wrapper=[]) as kiva:
        # One log per process: the program and any helper a library forks.
        log_path = kiva.folder / "memcheck.%p.log"
        kiva.wrapper = memcheck_command(log_path)
        started = time.monotonic()
        kiva.start()
        kiva.wait_window(timeout=START_TIMEOUT)
        kiva.wait_stderr("frames: first shown", timeout=START_TIMEOUT)
        print(f"memcheck: first frame after {time.monotonic() - started:.1f} s", file=sys.stderr)
        press_keys(kiva, options.seconds)
        code = kiva.wait(EXIT_TIMEOUT)
        log = "".join(path.read_text(errors="replace") for path in sorted(kiva.folder.glob("memcheck.*.log")))
        stderr = kiva.stderr()
        if os.environ.get("KIVA_MEMCHECK_LOG"):
            pathlib.Path(os.environ["KIVA_MEMCHECK_LOG"]).write_text(log)

        frames = re.search(r"frames: (\d+) in ([\d.]+) s", stderr)
        frame_count = int(frames.group(1)) if frames else 0
        keys = len(re.findall(r"^input: key ", stderr, re.MULTILINE))
        error_counts = [int(n) for n in re.findall(r"ERROR SUMMARY: (\d+) errors", log)]
        lost = [int(n.replace(",", "")) for n in re.findall(r"definitely lost: ([\d,]+) bytes", log)]
        print(f"memcheck: exit {code}, {frame_count} frames"
              f"{' in ' + frames.group(2) + ' s' if frames else ''}, {keys} key events, "
              f"errors {error_counts}, definitely lost {lost} bytes (per process)", file=sys.stderr)

        if code == MEMCHECK_EXIT:
            failures.append("memcheck reported errors")
        elif code != 0:
            failures.append(f"the program exited {code}")
        if not error_counts:
            failures.append("memcheck wrote no error summary")
        elif sum(error_counts):
            failures.append(f"{sum(error_counts)} memcheck errors")
        if sum(lost):
            failures.append(f"definitely lost {sum(lost)} bytes")
        if frame_count < MIN_FRAMES:
            failures.append(f"only {frame_count} frames drawn")
        if stderr.count("px = ") < 2:
            failures.append("the camera report (P) did not come twice")
        if kiva.errors():
            failures.append("errors.txt: " + kiva.errors().strip())
        if failures:
            print(log, file=sys.stderr)
            print("stderr of the program:\n" + stderr[-4000:], file=sys.stderr)
    for failure in failures:
        print("memcheck: FAILED: " + failure, file=sys.stderr)
    print(f"{1 - bool(failures)} passed, {int(bool(failures))} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
