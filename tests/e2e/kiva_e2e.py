"""Drive the real Kiva program under an X server, for end-to-end tests.

Python 3 standard library only; the X side goes through xdotool, xwd and
ImageMagick's convert (all from Debian).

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

Kiva(args, platform=..., env=..., cwd=..., plugin=True, program=None, wrapper=None):
  platform  the text of platform.cfg (WINDOWED_CFG by default; None: no file at all)
  env       extra environment; a value of None removes the variable (e.g. {"DISPLAY": None})
  cwd       working directory of the started process (default: the program folder)
  plugin    copy ZRObject.so beside the program
  program   another executable to copy in place of build/bin/kiva
  wrapper   a command line to run the program under (e.g. ["valgrind", ...])
The folder is kiva.folder (a pathlib.Path); it is removed on exit unless KIVA_E2E_KEEP=1.
Audio goes to SDL's dummy driver unless env says otherwise (e.g. SDL_AUDIODRIVER=disk with
SDL_DISKAUDIOFILE=<path>).

The build folder comes from KIVA_BUILD (CTest sets it), else <source>/build. DISPLAY comes from
the environment (scripts/test starts an Xvfb); when it is unset, ensure_display() starts a
private Xvfb for the rest of the process, so a single test file runs by hand too.
"""

import atexit
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time

TITLE = "Kiva Application"
WINDOWED_CFG = """# e2e: a small window, no vsync, so the frame limiter paces the loop
fullscreen = no
width = 800
height = 600
vsync = no
max_fps = 60
"""

SOURCE = pathlib.Path(os.environ.get("KIVA_SOURCE", pathlib.Path(__file__).resolve().parents[2]))
BUILD = pathlib.Path(os.environ.get("KIVA_BUILD", SOURCE / "build"))
BIN = BUILD / "bin"


class Timeout(Exception):
    """The program did not do what was awaited in time."""


_private_xvfb = None


def ensure_display():
    """Makes sure DISPLAY names a running X server; starts a private Xvfb if it is unset."""
    global _private_xvfb
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    read_end, write_end = os.pipe()
    _private_xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + number
    atexit.register(_stop_private_xvfb)
    return os.environ["DISPLAY"]


def _stop_private_xvfb():
    if _private_xvfb and _private_xvfb.poll() is None:
        _private_xvfb.terminate()
        _private_xvfb.wait(5)


def xdotool(*args, check=True):
    """Runs xdotool; returns its stdout."""
    done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=20)
    if check and done.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
    return done.stdout


def find_windows(title=TITLE):
    """X window ids whose name is exactly title (empty list when none)."""
    ensure_display()
    out = xdotool("search", "--name", "^" + _regex_escape(title) + "$", check=False)
    return [int(w) for w in out.split()]


def _regex_escape(text):
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in text)


def screenshot(path, window=None):
    """Writes the screen (or one X window) to a PNG at path."""
    ensure_display()
    target = ["-id", str(window)] if window else ["-root"]
    xwd = subprocess.run(["xwd", "-silent", *target], capture_output=True, timeout=30, check=True)
    subprocess.run(["convert", "xwd:-", "png:" + str(path)], input=xwd.stdout, timeout=30, check=True)
    return pathlib.Path(path)


def read_pixels(path):
    """(width, height, bytes) of an image file, the bytes as 8-bit RGB rows from the top."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                          text=True, timeout=30, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True,
                         timeout=30, check=True).stdout
    return width, height, rgb


def wait_until(predicate, timeout, step=0.05, what="condition"):
    """Polls predicate until it returns something true; returns that, or raises Timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Timeout(f"timed out after {timeout}s waiting for {what}")
        time.sleep(step)


class Kiva:
    """One run of the program in a private folder of its own."""

    def __init__(self, args=("/s",), platform=WINDOWED_CFG, env=None, cwd=None, plugin=True,
                 program=None, wrapper=None):
        self.args = list(args)
        self.wrapper = list(wrapper or [])
        self.env_changes = dict(env or {})
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kiva-e2e-"))
        self.cwd = cwd or self.folder
        self.process = None
        self.window = None
        program = pathlib.Path(program) if program else BIN / "kiva"
        if not program.exists():
            raise RuntimeError(f"{program} is not built")
        self.program = self.folder / "kiva"
        shutil.copy2(program, self.program)
        if plugin and (BIN / "ZRObject.so").exists():
            shutil.copy2(BIN / "ZRObject.so", self.folder / "ZRObject.so")
        if platform is not None:
            (self.folder / "platform.cfg").write_text(platform)
        self.stderr_path = self.folder / "stderr.txt"
        self.stdout_path = self.folder / "stdout.txt"

    # -- life -----------------------------------------------------------------
    def start(self):
        if self.env_changes.get("DISPLAY", "") is not None:
            ensure_display()
        env = dict(os.environ)
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        for key, value in self.env_changes.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = str(value)
        with open(self.stderr_path, "wb") as err, open(self.stdout_path, "wb") as out:
            self.process = subprocess.Popen([*self.wrapper, str(self.program), *self.args], cwd=self.cwd, env=env,
                                            stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                            start_new_session=True)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait(self, timeout=15):
        """Waits for the program to end and returns its exit code (raises Timeout)."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Timeout(f"kiva {' '.join(self.args)} did not exit within {timeout}s; "
                          f"stderr:\n{self.stderr()}")

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(10)

    def close(self):
        self.kill()
        if os.environ.get("KIVA_E2E_KEEP") != "1":
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- output ---------------------------------------------------------------
    def stderr(self):
        return self.stderr_path.read_text(errors="replace") if self.stderr_path.exists() else ""

    def stdout(self):
        return self.stdout_path.read_text(errors="replace") if self.stdout_path.exists() else ""

    def errors(self):
        """errors.txt in the program folder ("" when it was never written)."""
        path = self.folder / "errors.txt"
        return path.read_text(errors="replace") if path.exists() else ""

    def mark(self):
        """A place in stderr: pass it as since= to look only at what came after."""
        return len(self.stderr())

    def wait_stderr(self, text, timeout=15, since=0):
        """Waits until stderr (from the mark since on) contains text."""
        return wait_until(lambda: text in self.stderr()[since:], timeout,
                          what=repr(text) + " on stderr")

    # -- window ---------------------------------------------------------------
    def wait_window(self, timeout=20):
        """Waits for the "Kiva Application" window and returns its X id (raises Timeout, or
        RuntimeError when the program ends first)."""
        def found():
            ids = find_windows()
            if ids:
                return ids[0]
            if not self.running():
                raise RuntimeError(f"kiva exited ({self.process.returncode}) before its window "
                                   f"appeared; stderr:\n{self.stderr()}")
            return None
        self.window = wait_until(found, timeout, step=0.1, what="the Kiva window")
        self._focus()
        return self.window

    def _focus(self):
        # Without a window manager the focus is set directly; key events then travel by XTEST,
        # as a real keyboard's would.
        xdotool("windowfocus", "--sync", self.window, check=False)

    def key(self, *names, delay_ms=30):
        """Presses and releases each key (xdotool names: Escape, KP_Add, Prior, w, shift+w)."""
        self._focus()
        xdotool("key", "--delay", delay_ms, *names)

    def key_down(self, name):
        self._focus()
        xdotool("keydown", name)

    def key_up(self, name):
        xdotool("keyup", name)

    def hold(self, name, seconds):
        self.key_down(name)
        time.sleep(seconds)
        self.key_up(name)

    def pointer_to(self, x, y):
        """Moves the pointer to a screen position."""
        xdotool("mousemove", "--sync", x, y)

    def pointer_by(self, dx, dy):
        """Moves the pointer relative to where it is."""
        xdotool("mousemove_relative", "--", dx, dy)

    def button_down(self, button):
        xdotool("mousedown", button)

    def button_up(self, button):
        xdotool("mouseup", button)

    def screenshot(self, path, window=False):
        """PNG of the screen, or of the program's window alone when window=True."""
        return screenshot(path, self.window if window else None)


def run_once(args, timeout=15, **options):
    """Starts the program with args, waits for it to end; returns (code, stderr, errors.txt)."""
    with Kiva(args, **options) as kiva:
        kiva.start()
        code = kiva.wait(timeout)
        return code, kiva.stderr(), kiva.errors()
