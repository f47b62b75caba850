"""Drive the Windows build (build-win/bin) under Wine in an X server of its own.

Python 3 standard library only; the X side goes through xdotool, xwd and ImageMagick.

    import kiva_wine as wine

    with wine.Kiva(["/s"]) as kiva:             # a fresh program folder, windowed platform.cfg
        kiva.start()
        window = kiva.wait_window()             # X window id of "Kiva Application"
        kiva.wait_debug("Entering message loop...")   # the program's OutputDebugStringA text
        kiva.key("Escape")
        code = kiva.wait()                      # exit code; raises wine.Timeout when it hangs
        kiva.errors(); kiva.audio()             # errors.txt text, the captured audio stream bytes

One session serves the whole process: a private Xvfb on a free display, a fresh Wine prefix in
a temporary folder (made once, 10 to 20 s) kept warm by a persistent wineserver, and an ALSA
configuration whose default device writes the raw stream to a file of each run's own, so the
wave output opens without a sound card. Everything goes at exit; KIVA_WINE_KEEP=1 keeps the
temporary folder.
"""

import atexit
import os
import pathlib
import re
import shutil
import signal
import subprocess
import tempfile
import time

TITLE = "Kiva Application"
WINDOWED_CFG = """# Wine tests: a small window, no vsync, so the frame limiter paces the loop
fullscreen = no
width = 800
height = 600
vsync = no
max_fps = 60
"""
SCREEN = (1024, 768)

SOURCE = pathlib.Path(os.environ.get("KIVA_SOURCE", pathlib.Path(__file__).resolve().parents[2]))
# scripts/build-windows's folders (KIVA_WIN_BUILD_DIR, KIVA_BUILD_DIR) unless named otherwise.
WIN_BUILD = pathlib.Path(os.environ.get("KIVA_WIN_BUILD") or os.environ.get("KIVA_WIN_BUILD_DIR")
                         or SOURCE / "build-win")
NATIVE_BUILD = pathlib.Path(os.environ.get("KIVA_BUILD") or os.environ.get("KIVA_BUILD_DIR")
                            or SOURCE / "build")
BIN = WIN_BUILD / "bin"
OBJDUMP = "x86_64-w64-mingw32-objdump"

# The ALSA device of every run: the stream as Wine hands it to ALSA, raw, into a file.
ASOUND_CONF = """pcm.!default {{
    type file
    slave.pcm {{ type null }}
    file "{path}"
    format raw
}}
"""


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


class Session:
    """The X server and the Wine prefix every run of this process shares."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="kiva-wine-"))
        self.xvfb = None
        self.runs = 0
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            self._start_xvfb()
            self.env.update({
                "WINEPREFIX": str(self.root / "prefix"),
                "WINEARCH": "win64",
                # Only the program's own debugger output; no Mono or Gecko installers.
                "WINEDEBUG": "-all,warn+debugstr",
                "WINEDLLOVERRIDES": "mscoree=;mshtml=",
            })
            self.wine = shutil.which("wine64") or shutil.which("wine") or "/usr/lib/wine/wine64"
            # A warm server, from the start: later runs start and end in a fraction of a second.
            (self.root / "prefix").mkdir()
            self._run(["wineserver", "-p"], timeout=30)
            self._run([self.wine, "wineboot", "-i"], timeout=120)
            # winmm goes to ALSA, whatever else the machine offers.
            self._run([self.wine, "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Audio", "/d",
                       "alsa", "/f"], timeout=60)
            # No window manager runs here: Wine would otherwise wait two seconds at every unmap
            # for a state change that only a manager makes.
            self._run([self.wine, "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                       "/d", "N", "/f"], timeout=60)
        except BaseException:
            self.close()
            raise

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _run(self, command, timeout):
        # Output to a file: Wine's helper processes inherit it and outlive the command.
        log = self.root / "session.log"
        with open(log, "ab") as out:
            code = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=out, timeout=timeout).returncode
        if code != 0:
            raise RuntimeError(f"{' '.join(command)} failed ({code}):\n{log.read_text(errors='replace')}")

    def new_folder(self):
        self.runs += 1
        folder = self.root / f"run{self.runs:02d}"
        folder.mkdir()
        return folder

    def xdotool(self, *args, check=True):
        done = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                              text=True, timeout=20)
        if check and done.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
        return done.stdout

    def close(self):
        if "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait(10)
        if os.environ.get("KIVA_WINE_KEEP") != "1":
            shutil.rmtree(self.root, ignore_errors=True)


_session = None


def session():
    """The shared session, started on first use."""
    global _session
    if _session is None:
        _session = Session()
        atexit.register(_session.close)
    return _session


def find_windows(title=TITLE):
    """X window ids whose name is exactly title (empty list when none)."""
    out = session().xdotool("search", "--name", "^" + re.escape(title) + "$", check=False)
    return [int(w) for w in out.split()]


def window_geometry(window):
    """(x, y, width, height) of an X window."""
    out = session().xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screenshot(path, window=None):
    """Writes the screen (or one X window) to a PNG at path."""
    target = ["-id", str(window)] if window else ["-root"]
    xwd = subprocess.run(["xwd", "-silent", *target], env=session().env, capture_output=True,
                         timeout=30, check=True)
    subprocess.run(["convert", "xwd:-", "png:" + str(path)], input=xwd.stdout, timeout=30, check=True)
    return pathlib.Path(path)


def read_pixels(path):
    """(width, height, bytes) of an image file, the bytes as 8-bit RGB rows from the top."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                          text=True, timeout=30, check=True).stdout.split()
    rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True,
                         timeout=30, check=True).stdout
    return int(size[0]), int(size[1]), rgb


_DEBUG_LINE = re.compile(r'debugstr:OutputDebugStringA "(.*)"$')
_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}


def _unescape(text):
    return re.sub(r"\\(x[0-9a-fA-F]{2}|[0-7]{1,3}|.)",
                  lambda m: (chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x"
                             else chr(int(m.group(1), 8)) if m.group(1)[0].isdigit()
                             else _ESCAPES.get(m.group(1), m.group(1))), text)


class Kiva:
    """One run of Kiva.scr in a folder of its own (a copy of build-win/bin)."""

    def __init__(self, args=("/s",), platform=WINDOWED_CFG, plugin=True, env=None):
        self.session = session()
        self.args = list(args)
        self.folder = self.session.new_folder()
        self.process = None
        self.window = None
        for name in ["Kiva.scr"] + (["ZRObject.dll"] if plugin else []):
            shutil.copy2(BIN / name, self.folder / name)
        if platform is not None:
            (self.folder / "platform.cfg").write_text(platform)
        self.audio_path = self.folder / "audio.raw"
        (self.folder / "asound.conf").write_text(ASOUND_CONF.format(path=self.audio_path))
        self.stderr_path = self.folder / "stderr.txt"
        self.env = dict(self.session.env, ALSA_CONFIG_PATH=str(self.folder / "asound.conf"))
        self.env.update(env or {})

    def start(self):
        # Started from elsewhere: the program finds its own folder.
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([self.session.wine, str(self.folder / "Kiva.scr"), *self.args],
                                            cwd=self.session.root, env=self.env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait(self, timeout=20):
        """Waits for the program to end and returns its exit code (raises Timeout)."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Timeout(f"Kiva.scr {' '.join(self.args)} did not exit within {timeout}s; "
                          f"debug output:\n{self.debug()}")

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(10)

    def close(self):
        self.kill()
        # A killed program's window goes with the server's clean-up; wait so the next run is alone.
        try:
            wait_until(lambda: not find_windows(), 10, step=0.1, what="the window to go")
        except Timeout:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- output ---------------------------------------------------------------
    def stderr(self):
        return self.stderr_path.read_text(errors="replace") if self.stderr_path.exists() else ""

    def debug(self):
        """The text the program sent to OutputDebugStringA, in order."""
        parts = []
        for line in self.stderr().splitlines():
            found = _DEBUG_LINE.search(line)
            if found:
                parts.append(_unescape(found.group(1)))
        return "".join(parts)

    def mark(self):
        """A place in the debug output: pass it as since= to look only at what came after."""
        return len(self.debug())

    def wait_debug(self, text, timeout=15, since=0):
        return wait_until(lambda: text in self.debug()[since:], timeout, step=0.1,
                          what=repr(text) + " in the debug output")

    def errors(self):
        """errors.txt in the program folder ("" when it was never written)."""
        path = self.folder / "errors.txt"
        return path.read_text(errors="replace") if path.exists() else ""

    def audio(self):
        """The raw stream the ALSA device has been given so far."""
        return self.audio_path.read_bytes() if self.audio_path.exists() else b""

    # -- window ---------------------------------------------------------------
    def wait_window(self, timeout=30):
        """Waits for the "Kiva Application" window and returns its X id."""
        def found():
            ids = find_windows()
            if ids:
                return ids[0]
            if not self.running():
                raise RuntimeError(f"Kiva.scr exited ({self.process.returncode}) before its window "
                                   f"appeared; stderr:\n{self.stderr()}")
            return None
        self.window = wait_until(found, timeout, step=0.1, what="the Kiva window")
        return self.window

    def _focus(self):
        self.session.xdotool("windowfocus", "--sync", self.window, check=False)

    def key(self, *names, delay_ms=30):
        """Presses and releases each key (xdotool names: Escape, KP_Add, alt+F4)."""
        self._focus()
        self.session.xdotool("key", "--delay", delay_ms, *names)

    def pointer_by(self, dx, dy):
        self.session.xdotool("mousemove_relative", "--", dx, dy)

    def screenshot(self, path, window=True):
        """PNG of the program's window (or of the whole screen)."""
        return screenshot(path, self.window if window else None)


def run_once(args, timeout=20, **options):
    """Starts the program, waits for it to end; returns (code, seconds, the Kiva run)."""
    kiva = Kiva(args, **options)
    started = time.monotonic()
    kiva.start()
    code = kiva.wait(timeout)
    return code, time.monotonic() - started, kiva


def imported_dlls(path):
    """Names of the DLLs a PE file imports, as the import table spells them."""
    out = subprocess.run([OBJDUMP, "-p", str(path)], capture_output=True, text=True, timeout=30,
                         check=True).stdout
    return re.findall(r"DLL Name: (\S+)", out)
