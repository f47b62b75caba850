"""The X side of driving the real program, shared by the Linux e2e tests, the Wine tests, the
benchmarks and the soak run. Python 3 standard library only; the X work goes through Xvfb,
xdotool, xwd and ImageMagick (all from Debian).

    import xsession as x

    server, display = x.start_xvfb((800, 600))     # a private Xvfb on a free display
    env = dict(os.environ, DISPLAY=display)
    ids = x.find_windows(env=env)                  # X ids of "Kiva Application" windows
    x.xdotool("key", "Escape", env=env)            # stdout; RuntimeError when it fails
    x.screenshot("shot.png", window=ids[0], env=env)
    width, height, rgb = x.read_pixels("shot.png")
    x.wait_until(lambda: not x.find_windows(env=env), 10, what="the window to go")
    x.stop_xvfb(server)

Every X call takes env= (the environment naming DISPLAY); None means this process's own.
Program is the base of one started program (its process, stderr, errors.txt, its window, its
keys and pointer); each harness adds how it is started and what is its own.
"""

import atexit
import os
import pathlib
import signal
import subprocess
import time

TITLE = "Kiva Application"
SOURCE = pathlib.Path(os.environ.get("KIVA_SOURCE", pathlib.Path(__file__).resolve().parents[2]))


class Timeout(Exception):
    """The program did not do what was awaited in time."""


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


# -- X servers -------------------------------------------------------------------------------
def start_xvfb(screen=(1280, 720)):
    """A private Xvfb of that size on a display it picks itself: (process, display name)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
         "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        server.kill()
        server.wait(10)
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def stop_xvfb(server, timeout=10):
    """Ends a server start_xvfb started, if it still runs."""
    if server and server.poll() is None:
        server.terminate()
        server.wait(timeout)


_private_xvfb = None


def ensure_display():
    """Makes sure DISPLAY names a running X server; starts a private Xvfb for the rest of the
    process if it is unset."""
    global _private_xvfb
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    _private_xvfb, os.environ["DISPLAY"] = start_xvfb()
    atexit.register(lambda: stop_xvfb(_private_xvfb, timeout=5))
    return os.environ["DISPLAY"]


# -- X tools ---------------------------------------------------------------------------------
def xdotool(*args, check=True, env=None):
    """Runs xdotool; returns its stdout."""
    done = subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True, text=True,
                          timeout=20)
    if check and done.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
    return done.stdout


def _regex_escape(text):
    # xdotool takes a POSIX extended expression, which has fewer specials than Python's.
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in text)


def find_windows(title=TITLE, env=None, visible=False):
    """X window ids whose name is exactly title (empty list when none); visible: only those
    mapped on the screen."""
    out = xdotool("search", *(["--onlyvisible"] if visible else []), "--name",
                  "^" + _regex_escape(title) + "$", check=False, env=env)
    return [int(w) for w in out.split()]


def window_geometry(window, env=None):
    """(x, y, width, height) of an X window."""
    out = xdotool("getwindowgeometry", "--shell", window, env=env)
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screenshot(path, window=None, env=None):
    """Writes the screen (or one X window) to a PNG at path."""
    target = ["-id", str(window)] if window else ["-root"]
    xwd = subprocess.run(["xwd", "-silent", *target], env=env, capture_output=True, timeout=30,
                         check=True)
    subprocess.run(["convert", "xwd:-", "png:" + str(path)], input=xwd.stdout, timeout=30, check=True)
    return pathlib.Path(path)


def read_pixels(path):
    """(width, height, bytes) of an image file, the bytes as 8-bit RGB rows from the top."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                          text=True, timeout=30, check=True).stdout.split()
    rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True,
                         timeout=30, check=True).stdout
    return int(size[0]), int(size[1]), rgb


# -- a started program -----------------------------------------------------------------------
class Program:
    """One run of a program with a window, in a process group of its own, stderr to a file.

    A harness sets folder, args and stderr_path, starts it with _launch, and may change:
    NAME (in messages), EXIT_SECONDS and WINDOW_SECONDS (wait's and wait_window's timeouts),
    output() and OUTPUT_NAME/OUTPUT_STEP (what mark and wait_output look at), report() (what a
    hang shows) and x_env() (the environment of every X call)."""

    NAME = "program"
    EXIT_SECONDS = 15
    WINDOW_SECONDS = 20
    OUTPUT_NAME = "on stderr"
    OUTPUT_STEP = 0.05

    def __init__(self, folder, args):
        self.folder = folder
        self.args = list(args)
        self.process = None
        self.window = None
        self.stderr_path = self.folder / "stderr.txt"

    # -- life -----------------------------------------------------------------
    def _launch(self, command, cwd, env, stdout=subprocess.DEVNULL):
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                            stdout=stdout, stderr=err, start_new_session=True)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait(self, timeout=None):
        """Waits for the program to end and returns its exit code (raises Timeout)."""
        timeout = self.EXIT_SECONDS if timeout is None else timeout
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Timeout(f"{self.NAME} {' '.join(self.args)} did not exit within {timeout}s; "
                          f"{self.report()}")

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(10)

    def close(self):
        self.kill()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- output ---------------------------------------------------------------
    def stderr(self):
        return self.stderr_path.read_text(errors="replace") if self.stderr_path.exists() else ""

    def errors(self):
        """errors.txt in the program folder ("" when it was never written)."""
        path = self.folder / "errors.txt"
        return path.read_text(errors="replace") if path.exists() else ""

    def output(self):
        """The text mark and wait_output look at."""
        return self.stderr()

    def report(self):
        """What a hang shows of the program's output."""
        return f"stderr:\n{self.stderr()}"

    def mark(self):
        """A place in the output: pass it as since= to look only at what came after."""
        return len(self.output())

    def wait_output(self, text, timeout=15, since=0):
        """Waits until the output (from the mark since on) contains text."""
        return wait_until(lambda: text in self.output()[since:], timeout, step=self.OUTPUT_STEP,
                          what=f"{text!r} {self.OUTPUT_NAME}")

    # -- window and input -----------------------------------------------------
    def x_env(self):
        """The environment of the X calls (None: this process's own)."""
        return None

    def xdotool(self, *args, check=True):
        return xdotool(*args, check=check, env=self.x_env())

    def start_display(self):
        """Starts the program and waits for its window and its message loop: the start of every
        run that shows the display. Returns the window's X id."""
        self.start()
        window = self.wait_window()
        self.wait_output("Entering message loop...")
        return window

    def wait_window(self, timeout=None):
        """Waits for the "Kiva Application" window and returns its X id (raises Timeout, or
        RuntimeError when the program ends first)."""
        def found():
            ids = find_windows(env=self.x_env())
            if ids:
                return ids[0]
            if not self.running():
                raise RuntimeError(f"{self.NAME} exited ({self.process.returncode}) before its "
                                   f"window appeared; stderr:\n{self.stderr()}")
            return None
        timeout = self.WINDOW_SECONDS if timeout is None else timeout
        self.window = wait_until(found, timeout, step=0.1, what="the Kiva window")
        return self.window

    def _focus(self):
        # Without a window manager the focus is set directly; key events then travel by XTEST,
        # as a real keyboard's would.
        self.xdotool("windowfocus", "--sync", self.window, check=False)

    def key(self, *names, delay_ms=30):
        """Presses and releases each key (xdotool names: Escape, KP_Add, Prior, w, shift+w)."""
        self._focus()
        self.xdotool("key", "--delay", delay_ms, *names)

    def key_down(self, name):
        self._focus()
        self.xdotool("keydown", name)

    def key_up(self, name):
        self.xdotool("keyup", name)

    def hold(self, name, seconds):
        """Key down, wait, key up."""
        self.key_down(name)
        time.sleep(seconds)
        self.key_up(name)

    def pointer_to(self, x, y):
        """Moves the pointer to a screen position."""
        self.xdotool("mousemove", "--sync", x, y)

    def pointer_by(self, dx, dy):
        """Moves the pointer relative to where it is."""
        self.xdotool("mousemove_relative", "--", dx, dy)

    def button_down(self, button):
        self.xdotool("mousedown", button)

    def button_up(self, button):
        self.xdotool("mouseup", button)

    def screenshot(self, path, window=False):
        """PNG of the screen, or of the program's window alone when window=True."""
        return screenshot(path, self.window if window else None, env=self.x_env())
