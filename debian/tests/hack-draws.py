"""The installed hack, as XScreenSaver runs it (`kiva --root`, through its link in the savers'
folder) on the X server DISPLAY names: within a few seconds the root window shows a lit scene,
not a black screen; the hack is still running then; SIGTERM ends it, and it dies of that
signal, as a saver expects of its hacks. Run by hack-draws under xvfb-run."""

import os
import pathlib
import signal
import struct
import subprocess
import sys
import tempfile
import time

HACK = os.environ.get("KIVA_HACK", "/usr/libexec/xscreensaver/kiva")
# A pixel counts as lit when a channel is above this; the scene's sky, walls and fireworks
# light far more of the picture than LIT_SHARE, a black or empty window none of it.
LIT_LEVEL = 40
LIT_SHARE = 0.05
SHOWN_WITHIN = 30   # seconds from the start to "Window is displayed."
SETTLE = 3          # seconds the scene runs before the first look
DRAWN_WITHIN = 15   # seconds from then to a lit picture
EXIT_WITHIN = 10    # seconds from the SIGTERM to the process's end


def lit_share(xwd):
    """The share of lit pixels in an xwd dump of a TrueColor window (ZPixmap, 24 or 32 bits)."""
    fields = struct.unpack_from(">25I", xwd)
    header_size, _, pixmap_format, _, width, height, _, byte_order = fields[:8]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit(f"hack-draws: xwd gave format {pixmap_format} at {bits_per_pixel} bits a pixel")
    data = memoryview(xwd)[header_size + 12 * ncolors:]
    step, order = bits_per_pixel // 8, "big" if byte_order else "little"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    lit = 0
    for y in range(height):
        row = data[y * bytes_per_line:y * bytes_per_line + width * step]
        for x in range(0, width * step, step):
            pixel = int.from_bytes(row[x:x + step], order)
            if any((pixel & mask) >> shift > LIT_LEVEL for mask, shift in zip(masks, shifts)):
                lit += 1
    return lit / (width * height)


def main():
    state = pathlib.Path(os.environ.get("AUTOPKGTEST_TMP") or tempfile.mkdtemp(prefix="kiva-smoke-"))
    # The per-user files (settings, failure lines) in a folder of the test's own; a silent sound
    # device, so that the sound stream runs without a card.
    env = dict(os.environ, HOME=str(state), XDG_CONFIG_HOME=str(state / "config"),
               XDG_STATE_HOME=str(state / "state"), SDL_AUDIODRIVER="dummy")
    env.pop("XSCREENSAVER_WINDOW", None)
    log_path = state / "kiva-stderr.txt"
    with open(log_path, "wb") as out:
        hack = subprocess.Popen([HACK, "--root"], stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                env=env)

    def log():
        return log_path.read_text(errors="replace")

    try:
        deadline = time.monotonic() + SHOWN_WITHIN
        while "Window is displayed." not in log():
            if hack.poll() is not None or time.monotonic() > deadline:
                raise SystemExit(f"hack-draws: no window shown (exit {hack.poll()}):\n{log()}")
            time.sleep(0.2)
        time.sleep(SETTLE - 1)
        deadline = time.monotonic() + DRAWN_WITHIN
        share = 0.0
        while share < LIT_SHARE:
            time.sleep(1)
            if hack.poll() is not None:
                raise SystemExit(f"hack-draws: the hack ended by itself (exit {hack.returncode}):\n{log()}")
            if time.monotonic() > deadline:
                raise SystemExit(f"hack-draws: the root window stayed dark ({share:.1%} lit, want "
                                 f"{LIT_SHARE:.0%}):\n{log()}")
            shot = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True,
                                  timeout=30, env=env).stdout
            share = lit_share(shot)
        print(f"hack-draws: {share:.1%} of the root window lit")
        hack.send_signal(signal.SIGTERM)
        try:
            code = hack.wait(timeout=EXIT_WITHIN)
        except subprocess.TimeoutExpired:
            raise SystemExit(f"hack-draws: still running {EXIT_WITHIN} s after SIGTERM:\n{log()}")
        if code != -signal.SIGTERM:
            raise SystemExit(f"hack-draws: after SIGTERM the exit was {code}, not death by "
                             f"SIGTERM:\n{log()}")
        if "Exited message loop." not in log():
            raise SystemExit(f"hack-draws: SIGTERM did not end the loop orderly:\n{log()}")
        print("hack-draws: ended by SIGTERM after an orderly end")
    finally:
        if hack.poll() is None:
            hack.kill()
            hack.wait()


if __name__ == "__main__":
    sys.exit(main())
