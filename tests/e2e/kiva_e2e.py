"""Drive the real Kiva program under an X server, for end-to-end tests.

Python 3 standard library only. The X side (Xvfb, xdotool, window search, screenshots, pixels,
waiting, the started-program base class) is tests/support/xsession.py, shared with the Wine tests
and the benchmarks; this module adds the Linux program folder, its platform.cfg and SDL's
environment, and names the shared pieces again so that tests need only this one import. Checks
the Wine tests make too (start-up lines, key codes) are tests/support/kiva_checks.py, on the path
once this module is imported.

    import kiva_e2e as e2e

    with e2e.Kiva(["/s"]) as kiva:              # a fresh program folder, windowed platform.cfg
        kiva.start()
        window = kiva.wait_window()             # X window id of "Kiva Application"
        kiva.key("KP_Add")                      # xdotool key names (KP_Add, Prior, shift+w, ...)
        kiva.hold("w", seconds=0.5)             # key down, wait, key up
        kiva.pointer_by(40, 0)                  # relative pointer move
        kiva.button_down(1); kiva.button_up(1)  # 1 left, 3 right
        kiva.screenshot("shot.png")             # the whole screen (or window=True: just ours)
        width, height, rgb = e2e.read_pixels("shot.png")
        kiva.key("Escape")
        code = kiva.wait()                      # exit code; raises e2e.Timeout when it hangs
        kiva.stderr(); kiva.errors()            # stderr text, errors.txt text ("" when absent)
        mark = kiva.mark(); kiva.wait_stderr("line", since=mark)   # only output after the mark

    code, err, errors = e2e.run_once(["/c"])  # start, wait for exit, return (code, stderr, errors.txt)
    e2e.assert_scene(test, "shot.png")         # sky and walls where the starting camera has them
    server, display = e2e.start_xvfb((800, 600))  # another private X server; e2e.stop_xvfb(server)

Kiva(args, platform=..., env=..., cwd=..., plugin=True, program=None, wrapper=None):
  platform  the text of platform.cfg (WINDOWED_CFG by default; None: no file at all)
  env       extra environment; a value of None removes the variable (e.g. {"DISPLAY": None})
  cwd       working directory of the started process (default: the program folder)
  plugin    copy ZRObject.so beside the program
  program   another executable to copy in place of build/bin/kiva
  wrapper   a command line to run the program under (e.g. ["valgrind", ...])
The folder is kiva.folder (a pathlib.Path); it is removed on exit unless KIVA_E2E_KEEP=1.
XDG_CONFIG_HOME is kiva.folder / "config" (empty: no user's file) unless env says otherwise, so the
user's own ~/.config/kiva/platform.cfg never reaches a test; kiva.user_file(text) writes one there.
Audio goes to SDL's dummy driver unless env says otherwise (e.g. SDL_AUDIODRIVER=disk with
SDL_DISKAUDIOFILE=<path>).

The build folder comes from KIVA_BUILD (CTest sets it), else <source>/build. DISPLAY comes from
the environment (scripts/test starts an Xvfb); when it is unset, ensure_display() starts a
private Xvfb for the rest of the process, so a single test file runs by hand too.
"""

import os
import pathlib
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import xsession  # noqa: E402
from kiva_checks import is_star  # noqa: E402,F401
from xsession import (SOURCE, TITLE, Timeout, ensure_display, read_pixels, window_geometry,  # noqa: E402,F401
                      start_xvfb, stop_xvfb, wait_until, xdotool)

WINDOWED_CFG = """# e2e: a small window, no vsync, so the frame limiter paces the loop
fullscreen = no
width = 800
height = 600
vsync = no
max_fps = 60
"""

BUILD = pathlib.Path(os.environ.get("KIVA_BUILD", SOURCE / "build"))
BIN = BUILD / "bin"


def build_version():
    """The version the build was configured with (the project() line's), from its CMake cache."""
    for line in (BUILD / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:"):
            return line.split("=", 1)[1]
    raise AssertionError(f"no CMAKE_PROJECT_VERSION in {BUILD / 'CMakeCache.txt'}")


def find_windows(title=TITLE):
    """X window ids whose name is exactly title (empty list when none)."""
    ensure_display()
    return xsession.find_windows(title)


def screenshot(path, window=None):
    """Writes the screen (or one X window) to a PNG at path."""
    ensure_display()
    return xsession.screenshot(path, window)


class Kiva(xsession.Program):
    """One run of the program in a private folder of its own."""

    NAME = "kiva"

    def __init__(self, args=("/s",), platform=WINDOWED_CFG, env=None, cwd=None, plugin=True,
                 program=None, wrapper=None):
        super().__init__(pathlib.Path(tempfile.mkdtemp(prefix="kiva-e2e-")), args)
        self.wrapper = list(wrapper or [])
        self.env_changes = dict(env or {})
        self.cwd = cwd or self.folder
        program = pathlib.Path(program) if program else BIN / "kiva"
        if not program.exists():
            raise RuntimeError(f"{program} is not built")
        self.program = self.folder / "kiva"
        shutil.copy2(program, self.program)
        if plugin and (BIN / "ZRObject.so").exists():
            shutil.copy2(BIN / "ZRObject.so", self.folder / "ZRObject.so")
        if platform is not None:
            (self.folder / "platform.cfg").write_text(platform)
        self.stdout_path = self.folder / "stdout.txt"

    # -- life -----------------------------------------------------------------
    def start(self):
        if self.env_changes.get("DISPLAY", "") is not None:
            ensure_display()
        env = dict(os.environ)
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        # The user's own settings file is the test's to give: none unless env names a folder.
        env["XDG_CONFIG_HOME"] = str(self.folder / "config")
        for key, value in self.env_changes.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = str(value)
        with open(self.stdout_path, "wb") as out:
            return self._launch([*self.wrapper, str(self.program), *self.args], self.cwd, env,
                                stdout=out)

    def close(self):
        super().close()
        if os.environ.get("KIVA_E2E_KEEP") != "1":
            shutil.rmtree(self.folder, ignore_errors=True)

    def user_file(self, text):
        """Writes the user's own settings file where the program looks for it; returns its path."""
        path = self.folder / "config" / "kiva" / "platform.cfg"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path

    # -- output ---------------------------------------------------------------
    def stdout(self):
        return self.stdout_path.read_text(errors="replace") if self.stdout_path.exists() else ""

    def wait_stderr(self, text, timeout=15, since=0):
        """Waits until stderr (from the mark since on) contains text."""
        return self.wait_output(text, timeout, since)

    # -- window ---------------------------------------------------------------
    def x_env(self):
        # The X tools talk to this process's DISPLAY, whatever the program was given.
        ensure_display()
        return None

    def wait_window(self, timeout=20):
        """Waits for the "Kiva Application" window, gives it the focus and returns its X id
        (raises Timeout, or RuntimeError when the program ends first)."""
        super().wait_window(timeout)
        self._focus()
        return self.window


# Where the starting camera has the sky and the yard's end wall, as fractions of the picture's
# width and height (the same at 4:3 and 16:9: the field of view is vertical), and how much of
# each the scene fills at least.
SKY = (0.0, 0.0, 1.0, 0.33)
END_WALL = (0.25, 0.65, 0.75, 0.77)
MIN_DARK_SKY = 0.8
MIN_STARS = 0.0003
MIN_BRICK = 0.5


def share(picture, box, test):
    """The share of the pixels in box (fractions x0, y0, x1, y1) of the picture (width, height,
    rgb) for which test(r, g, b) holds."""
    width, height, rgb = picture
    x0, y0, x1, y1 = int(box[0] * width), int(box[1] * height), int(box[2] * width), int(box[3] * height)
    hits = 0
    for y in range(y0, y1):
        row = rgb[(y * width + x0) * 3:(y * width + x1) * 3]
        hits += sum(1 for i in range(0, len(row), 3) if test(row[i], row[i + 1], row[i + 2]))
    return hits / ((x1 - x0) * (y1 - y0))


def assert_scene(test, path):
    """The picture at path shows the scene from the starting camera filling it: a dark sky with
    stars over the end wall's lit brick (a picture drawn for another size puts neither where
    they belong)."""
    picture = read_pixels(path)
    dark = share(picture, SKY, lambda r, g, b: r + g + b < 90)
    stars = share(picture, SKY, is_star)
    brick = share(picture, END_WALL, lambda r, g, b: r > 80 and r > g > b)
    where = f"{path}: dark sky {dark:.3f}, stars {stars:.4f}, brick {brick:.3f}"
    test.assertGreater(dark, MIN_DARK_SKY, where)
    test.assertGreater(stars, MIN_STARS, where)
    test.assertGreater(brick, MIN_BRICK, where)
    return picture


def accept_in_background(listener, on_client):
    """Hands each connection the listening socket takes to on_client, on a thread of its own,
    until the socket is closed: the start of every stand-in server the tests put in a path."""
    def serve():
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            on_client(client)
    threading.Thread(target=serve, daemon=True).start()


def quit_with(kiva, number):
    """Sends the signal; returns (exit code, seconds until the process was gone)."""
    sent = time.monotonic()
    kiva.process.send_signal(number)
    code = kiva.wait(timeout=10)
    return code, time.monotonic() - sent


def run_once(args, timeout=15, **options):
    """Starts the program with args, waits for it to end; returns (code, stderr, errors.txt)."""
    with Kiva(args, **options) as kiva:
        kiva.start()
        code = kiva.wait(timeout)
        return code, kiva.stderr(), kiva.errors()
