#!/usr/bin/env python3
"""How the sky looks to a viewer: stars against sparks, in screenshots of the real program full
screen under a private Xvfb of 1920x1080.

    tests/e2e/look_measure.py [--build DIR] [--seconds S] [--out DIR] [--colour NAME]
                              [--after-burst S] [--each]

Screenshots are taken as fast as xwd allows through a run of S seconds (default 30) and each
is measured in its sky, the top 55 % of the frame (the smoke in the whole frame), by each
pixel's largest channel L and smallest channel m (0..255):

  lit        L > 60
  greyish    L - m <  0.25 * L     (white, or faintly tinted)
  saturated  L - m >= 0.25 * L     (a colour: the six burst colours all are)
  reference  a frame taken a second after the start, before any lift-off (the first comes 2 s
             after the start at the earliest): the sky with its stars and nothing else in it
  yard       the walls and the firecrackers on them: the pixels that have L > 45 in the
             reference and fill a 13 x 13 square of such pixels there (stars are far smaller),
             grown by 6 pixels; left out everywhere below, so that brick and mortar count as
             neither stars nor sparks
  sky        the top 55 % without the yard
  star       a lit, greyish pixel of the sky that was lit in the reference too: a star
  spark      a lit, saturated pixel of the sky. Lit greyish pixels where no star shone (sparks
             of two colours blending to grey, smoke) count as neither.
  smoke      a lit, greyish pixel anywhere in the frame (the sky and below it) where the
             reference was not lit and had no yard: the rockets' trails. With every burst in
             one colour no sparks blend to grey; with bursts of several colours some would.
  flash      a frame lit by a burst's white flash, left out: the median L of the sky (of every
             7th pixel of every 7th row) lies more than 6 above the reference's. This holds
             whenever more than half of the sky has L > 40, and also while the flash fades,
             when it would still lift every star and spark a little.

For the frame with the most spark pixels it reports: star pixels, star p99 (the 99th percentile
of the stars' L, nearest rank; 0 when there are none), spark pixels, spark median and spark p99
(of the sparks' L) and the sparks' mean colour; for the frame with the most smoke pixels, smoke
pixels and smoke median (of the smoke's L). The frame with the most spark pixels is written to
OUT/look_best.png, the reference to OUT/look_start.png. With --colour every firecracker bursts
in that one colour (bin/one_colour.so, preloaded, steers the launch's pick); with --after-burst
the run ends that many seconds after the first burst in full view. The e2e test
tests/e2e/test_look.py holds these figures to their goal, colour by colour, with --after-burst 2.
Python 3 standard library, Xvfb, xdotool, xwd, nm and ImageMagick only.
"""

import argparse
import math
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import xsession  # noqa: E402

SCREEN = (1920, 1080)
SKY_SHARE = 0.55          # of the frame's rows, from the top
LIT = 60                  # a pixel's largest channel above this: a star or a spark
GREY_CHROMA = 0.25        # (largest - smallest) / largest below this: greyish, else saturated
FLASH_LIFT = 6            # a flash frame's sky has a median L this far above the reference's
SAMPLE_STEP = 7           # the median is taken of every 7th pixel of every 7th row
YARD_LEVEL = 45           # the yard's lit brick and mortar in the reference frame
YARD_CORE = 6             # half the square a yard pixel fills: stars are far smaller
YARD_MARGIN = 6           # grown by this, for the blended edges
REFERENCE_SECONDS = 1.0   # after the start: the first lift-off is 2 s away
BURST_PIXELS = 5000       # spark pixels: a burst in view, not a rocket's flame
# The launch's colours, in the order of its table.
COLOURS = ("red", "green", "blue", "yellow", "pink", "cyan")
PICK_SYMBOL = "KivaApp::Launch()"   # the code whose rand() picks the colour
PICKED = b"one_colour: picked"       # what bin/one_colour.so writes for each pick it steers
CFG = """# the look measure: full screen, no vsync, so the frame limiter paces the loop
fullscreen = yes
width = 800
height = 600
vsync = no
max_fps = 60
"""

_LIT_TABLE = bytes(int(v > LIT) for v in range(256))
_YARD_TABLE = bytes(int(v > YARD_LEVEL) for v in range(256))


def read_xwd(data):
    """(width, height, r, g, b) of a 24-bit true-colour xwd dump, each plane the bytes of one
    channel, rows from the top."""
    header = struct.unpack(">25I", data[:100])
    (header_size, _, _, depth, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, colours) = header[:20]
    if bits_per_pixel != 32 or depth != 24:
        raise ValueError(f"xwd of depth {depth}, {bits_per_pixel} bits per pixel: not handled")
    start = header_size + 12 * colours
    pixels = data[start:start + bytes_per_line * height]
    if bytes_per_line != 4 * width:
        pixels = b"".join(pixels[y * bytes_per_line:y * bytes_per_line + 4 * width] for y in range(height))

    def plane(mask):
        shift = {0xFF: 0, 0xFF00: 1, 0xFF0000: 2, 0xFF000000: 3}[mask]
        offset = shift if byte_order == 0 else 3 - shift
        return pixels[offset::4]
    return width, height, plane(red_mask), plane(green_mask), plane(blue_mask)


def percentile(sorted_values, share):
    """Nearest-rank percentile of an ascending list (0 for an empty one)."""
    if not sorted_values:
        return 0
    return sorted_values[max(0, math.ceil(share * len(sorted_values)) - 1)]


def _mask(planes, table):
    """One byte per pixel (1 when any of the planes' values passes the table), as an integer
    whose last byte is the last pixel, so that a shift by 8 bits moves it by one pixel."""
    bits = 0
    for p in planes:
        bits |= int.from_bytes(p.translate(table), "big")
    return bits


def _columns(n, width, test):
    """The mask of the pixels whose column passes test."""
    row = bytes(int(test(x)) for x in range(width))
    return int.from_bytes(row * (n // width), "big")


def _spread(bits, n, width, radius, erode):
    """bits ANDed (erode) or ORed with itself shifted across a square of 2 * radius + 1 pixels.
    Beyond the frame's sides and ends an erosion sees what lies at the edge, a dilation nothing."""
    ones = int.from_bytes(b"\x01" * n, "big")
    combine = (lambda x, y: x & y) if erode else (lambda x, y: x | y)
    out = bits
    for k in range(1, radius + 1):
        # Shifted by k pixels along the rows: each pixel sees the one k to its right, then left.
        right, left = (bits << 8 * k) & ones, bits >> 8 * k
        beyond_right = _columns(n, width, lambda x: x >= width - k)
        beyond_left = _columns(n, width, lambda x: x < k)
        if erode:
            right |= beyond_right
            left |= beyond_left
        else:
            right &= ~beyond_right
            left &= ~beyond_left
        out = combine(out, combine(right, left))
    bits = out
    for k in range(1, radius + 1):
        below, above = (bits << 8 * width * k) & ones, bits >> 8 * width * k
        if erode:
            below |= ones >> 8 * width * (n // width - k)    # the last k rows
            above |= ones ^ (ones >> 8 * width * k)          # the first k rows
        out = combine(out, combine(below, above))
    return out


def sky_pixels(width, height):
    return width * int(height * SKY_SHARE)


class Reference:
    """What the reference frame tells about every later one: the yard, and where stars shine."""

    def __init__(self, width, height, r, g, b):
        self.size = (width, height)
        n = sky_pixels(width, height)
        planes = [p[:n] for p in (r, g, b)]
        # The whole frame's yard, so that the walls go on below the sky.
        whole = width * height
        core = _spread(_mask((r, g, b), _YARD_TABLE), whole, width, YARD_CORE, True)
        yard = _spread(core, whole, width, YARD_CORE + YARD_MARGIN, False)
        self.yard = yard >> 8 * (whole - n)
        self.yard_bytes = self.yard.to_bytes(n, "big")
        self.stars = (_mask(planes, _LIT_TABLE) & ~self.yard).to_bytes(n, "big")
        # Where smoke may show: anything lit now that was neither lit nor yard.
        self.smoke_ground = ~(yard | _mask((r, g, b), _LIT_TABLE))
        self.median = self.sky_median(r, g, b)

    def sky_median(self, r, g, b):
        """The median L over a grid of the sky's pixels."""
        width, height = self.size
        values = sorted(max(r[i], g[i], b[i]) for y in range(0, int(height * SKY_SHARE), SAMPLE_STEP)
                        for i in range(y * width, (y + 1) * width, SAMPLE_STEP) if not self.yard_bytes[i])
        return percentile(values, 0.5)


def measure(reference, width, height, r, g, b):
    """The figures of one frame: a dict with flash (bool), star_pixels, star_p99, spark_pixels,
    spark_median, spark_p99."""
    if (width, height) != reference.size:
        raise ValueError(f"a frame of {width}x{height}, the reference is {reference.size}")
    n = sky_pixels(width, height)
    whole = (r, g, b)
    r, g, b = r[:n], g[:n], b[:n]
    flash = reference.sky_median(r, g, b) > reference.median + FLASH_LIFT
    lit = _mask((r, g, b), _LIT_TABLE) & ~reference.yard
    stars, sparks = [], []
    total = [0, 0, 0]
    for found in re.finditer(b"\x01", lit.to_bytes(n, "big")):
        i = found.start()
        hi, lo = max(r[i], g[i], b[i]), min(r[i], g[i], b[i])
        if hi - lo >= GREY_CHROMA * hi:
            sparks.append(hi)
            total[0] += r[i]
            total[1] += g[i]
            total[2] += b[i]
        elif reference.stars[i]:
            stars.append(hi)
    stars.sort()
    sparks.sort()
    smoke = sorted(_smoke(reference, width * height, *whole))
    return {"flash": flash, "star_pixels": len(stars), "star_p99": percentile(stars, 0.99),
            "spark_pixels": len(sparks), "spark_median": percentile(sparks, 0.5),
            "spark_p99": percentile(sparks, 0.99),
            "spark_rgb": tuple(round(t / max(1, len(sparks))) for t in total),
            "smoke_pixels": len(smoke), "smoke_median": percentile(smoke, 0.5)}


def _smoke(reference, n, r, g, b):
    """The L of each smoke pixel of a whole frame."""
    candidates = _mask((r, g, b), _LIT_TABLE) & reference.smoke_ground
    for found in re.finditer(b"\x01", candidates.to_bytes(n, "big")):
        i = found.start()
        hi, lo = max(r[i], g[i], b[i]), min(r[i], g[i], b[i])
        if hi - lo < GREY_CHROMA * hi:
            yield hi


def one_colour_env(build, colour):
    """The environment that has every firecracker burst in colour (a name of COLOURS)."""
    shim = build / "bin" / "one_colour.so"
    if not shim.exists():
        raise RuntimeError(f"{shim} is missing: build the one_colour target")
    symbols = subprocess.run(["nm", "-C", "-S", "--defined-only", str(build / "bin" / "kiva")],
                             capture_output=True, text=True, timeout=60, check=True).stdout
    for line in symbols.splitlines():
        fields = line.split(maxsplit=3)
        if len(fields) == 4 and fields[2] in "Tt" and fields[3] == PICK_SYMBOL:
            index = COLOURS.index(colour)
            return {"LD_PRELOAD": str(shim), "KIVA_ONE_COLOUR": f"{index} {fields[0]} {fields[1]}"}
    raise RuntimeError(f"no {PICK_SYMBOL} among the symbols of {build / 'bin' / 'kiva'}")


def write_png(path, width, height, r, g, b):
    """The planes as a PNG, for a person to look at."""
    rgb = bytearray(3 * width * height)
    rgb[0::3], rgb[1::3], rgb[2::3] = r, g, b
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", "png:" + str(path)],
                   input=bytes(rgb), timeout=60, check=True)


class Run:
    """The program full screen on a private Xvfb of SCREEN size, screenshots taken in memory."""

    def __init__(self, build, extra_env=None, program_env=None):
        """extra_env goes to the program and the X tools, program_env to the program alone."""
        self.server, self.display = xsession.start_xvfb(SCREEN)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        self.env.update(extra_env or {})
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kiva-look-"))
        shutil.copy2(build / "bin" / "kiva", self.folder / "kiva")
        if (build / "bin" / "ZRObject.so").exists():
            shutil.copy2(build / "bin" / "ZRObject.so", self.folder / "ZRObject.so")
        (self.folder / "platform.cfg").write_text(CFG)
        self.stderr = open(self.folder / "stderr.txt", "wb")
        self.process = subprocess.Popen([str(self.folder / "kiva"), "/s"], cwd=self.folder,
                                        env=dict(self.env, **(program_env or {})),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, start_new_session=True)
        self.window = xsession.wait_until(lambda: self._window(), 30, step=0.1, what="the Kiva window")
        xsession.wait_until(lambda: b"Entering message loop" in self.log(), 30, what="the message loop")

    def _window(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"kiva exited ({self.process.returncode}): {self.log().decode(errors='replace')}")
        ids = xsession.find_windows(env=self.env)
        return ids[0] if ids else None

    def log(self):
        return (self.folder / "stderr.txt").read_bytes()

    def grab(self):
        """(width, height, r, g, b) of the whole screen now."""
        dump = subprocess.run(["xwd", "-silent", "-root"], env=self.env, capture_output=True, timeout=30,
                              check=True).stdout
        return read_xwd(dump)

    def quit(self):
        """Escape, as a viewer would end it; the exit code."""
        xsession.xdotool("windowfocus", "--sync", self.window, check=False, env=self.env)
        xsession.xdotool("key", "Escape", env=self.env)
        try:
            return self.process.wait(15)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait(10)
        self.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        xsession.stop_xvfb(self.server)


def watch(run, seconds, out=None, after_burst=None, log=None):
    """Takes the reference frame, then measures screenshots for up to `seconds`, or with
    after_burst until that many seconds after the first frame with BURST_PIXELS spark pixels
    (a burst in full view: more than a climbing rocket's flame shows; a flash alone may be a
    burst far off or out of view, and the watch goes on for a nearer one). Returns (best
    figures or None, the reference's figures, frames measured, flash frames left out): the
    best figures are those of the frame with the most spark pixels, but for smoke_pixels and
    smoke_median, which come from the frame with the most smoke pixels. Writes the reference
    and the best frame into out; log(seconds, figures) sees every frame."""
    time.sleep(REFERENCE_SECONDS)
    still = run.grab()
    reference = Reference(*still)
    start = measure(reference, *still)
    if out:
        write_png(out / "look_start.png", *still)
    best, best_frame = None, None
    smokiest = {"smoke_pixels": 0, "smoke_median": 0}
    frames = flashes = 0
    started = time.monotonic()
    burst = None
    while time.monotonic() - started < seconds:
        if after_burst is not None and burst is not None and time.monotonic() - burst > after_burst:
            break
        frame = run.grab()
        figures = measure(reference, *frame)
        frames += 1
        if log:
            log(time.monotonic() - started, figures)
        if figures["flash"]:
            flashes += 1
            continue
        if best is None or figures["spark_pixels"] > best["spark_pixels"]:
            best, best_frame = figures, frame
        if figures["smoke_pixels"] > smokiest["smoke_pixels"]:
            smokiest = {key: figures[key] for key in smokiest}
        if figures["spark_pixels"] >= BURST_PIXELS:
            burst = burst or time.monotonic()
    if best:
        best = dict(best, **smokiest)
    if out and best_frame:
        write_png(out / "look_best.png", *best_frame)
    return best, start, frames, flashes


ROW = "| {:<22} | {:>11} | {:>8} | {:>12} | {:>12} | {:>9} | {:>15} | {:>12} |"


def table(label, f):
    return ROW.format(label, f["star_pixels"], f["star_p99"], f["spark_pixels"], f["spark_median"],
                      f["spark_p99"], "{} {} {}".format(*f["spark_rgb"]), f["smoke_median"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = pathlib.Path(__file__).resolve().parents[2]
    parser.add_argument("--build", default=os.environ.get("KIVA_BUILD", str(root / "build")))
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--out", default=None, help="folder for look_start.png and look_best.png")
    parser.add_argument("--each", action="store_true", help="print every frame's figures")
    parser.add_argument("--colour", choices=COLOURS, help="every burst in this colour")
    parser.add_argument("--after-burst", type=float, default=None,
                        help="end this many seconds after the first burst in full view, as the e2e test does")
    options = parser.parse_args()
    out = pathlib.Path(options.out or pathlib.Path(options.build) / "look")
    out.mkdir(parents=True, exist_ok=True)
    build = pathlib.Path(options.build).resolve()
    run = Run(build, program_env=one_colour_env(build, options.colour) if options.colour else None)
    try:
        each = (lambda at, f: print(f"{at:6.2f} s " + table("flash" if f["flash"] else "", f))) if options.each else None
        best, first, frames, flashes = watch(run, options.seconds, out, options.after_burst, log=each)
        code = run.quit()
        log = run.log()
    finally:
        run.close()
    print(f"{frames} frames, {flashes} flash frames left out; exit code {code}")
    print(ROW.format("", "star pixels", "star p99", "spark pixels", "spark median", "spark p99",
                     "spark mean rgb", "smoke median"))
    print(table("at the start", first))
    if best:
        print(table("most spark pixels", best))
        print(f"smoke: {best['smoke_pixels']} pixels in the smokiest frame, their median {best['smoke_median']}")
    if options.colour:
        print(f"{log.count(PICKED)} launches in {options.colour}")
    print(f"pictures: {out / 'look_start.png'}, {out / 'look_best.png'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
