"""Drive the Windows build (build-win/bin) under Wine in an X server of its own.

Python 3 standard library only. The X side (Xvfb, xdotool, window search, screenshots, pixels,
waiting, the started-program base class) is tests/support/xsession.py; this module adds the Wine
session and the Windows program folder.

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
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import xsession  # noqa: E402
from xsession import SOURCE, TITLE, Timeout, read_pixels, wait_until  # noqa: E402,F401

WINDOWED_CFG = """# Wine tests: a small window, no vsync, so the frame limiter paces the loop
fullscreen = no
width = 800
height = 600
vsync = no
max_fps = 60
"""
SCREEN = (1024, 768)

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


class Session:
    """The X server and the Wine prefix every run of this process shares."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="kiva-wine-"))
        self.xvfb = None
        self.runs = 0
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            self.xvfb, self.env["DISPLAY"] = xsession.start_xvfb(SCREEN)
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

    def _run(self, command, timeout):
        code, output = self.run(command, timeout)
        if code != 0:
            raise RuntimeError(f"{' '.join(command)} failed ({code}):\n{output}")

    def run(self, command, timeout, cwd=None):
        """Runs a command in the session; returns (exit code, its output)."""
        # Output to a file: Wine's helper processes inherit it and outlive the command.
        self.runs += 1
        log = self.root / f"command{self.runs:02d}.log"
        with open(log, "wb") as out:
            code = subprocess.run(command, env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=out, timeout=timeout).returncode
        return code, log.read_text(errors="replace")

    def wine_run(self, *args, timeout=60, cwd=None):
        """Runs a Windows program (or a Wine tool: reg, cmd) with wine64; (exit code, output)."""
        return self.run([self.wine, *map(str, args)], timeout, cwd)

    def host_path(self, windows_path):
        """The Linux path of a C: path in the prefix."""
        drive, _, rest = windows_path.partition(":")
        assert drive.upper() == "C", windows_path
        return pathlib.Path(self.env["WINEPREFIX"], "drive_c", *[p for p in rest.split("\\") if p])

    def reg_query(self, key, value=None):
        """The text of `reg query` for a key (and one value), or None when it is not there. A
        reg that did not run at all (Wine, busy with a process just killed, can fail to start
        one) is tried again, and is an error, not an answer, when it never runs."""
        for _ in range(3):
            code, output = self.wine_run("reg", "query", key, *(["/v", value] if value else []))
            if code == 0:
                return output
            if "Unable to find the specified registry" in output:
                return None
            time.sleep(0.5)
        raise RuntimeError(f"reg query {key} {value or ''} did not run: {output}")

    def processes(self, text):
        """Command lines of the running Windows programs of this prefix whose line holds text."""
        prefix = f"WINEPREFIX={self.env['WINEPREFIX']}".encode() + b"\0"
        found = []
        for proc in pathlib.Path("/proc").glob("[0-9]*"):
            try:
                line = (proc / "cmdline").read_bytes()
                if text.encode() in line and prefix in (proc / "environ").read_bytes():
                    found.append(line.replace(b"\0", b" ").decode(errors="replace").strip())
            except OSError:
                continue  # ended meanwhile
        return found

    def user_settings_file(self):
        """The user's own settings file, %APPDATA%\\Kiva\\platform.cfg: (its Windows path, its
        Linux path)."""
        code, output = self.wine_run("cmd", "/c", "echo", "%APPDATA%")
        if code != 0:
            raise RuntimeError(f"no APPDATA under Wine:\n{output}")
        windows_path = output.strip().splitlines()[-1].strip() + "\\Kiva\\platform.cfg"
        return windows_path, self.host_path(windows_path)

    def fresh_user_settings_file(self, test):
        """user_settings_file() for one test: none there yet, its folder made, removed when the
        test ends."""
        windows_path, path = self.user_settings_file()
        test.assertFalse(path.exists(), "left by another test")
        path.parent.mkdir(parents=True, exist_ok=True)
        test.addCleanup(path.unlink, missing_ok=True)
        return windows_path, path

    def new_folder(self):
        self.runs += 1
        folder = self.root / f"run{self.runs:02d}"
        folder.mkdir()
        return folder

    def xdotool(self, *args, check=True):
        return xsession.xdotool(*args, check=check, env=self.env)

    def close(self):
        if "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
        xsession.stop_xvfb(self.xvfb)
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


def find_windows(title=TITLE, visible=False):
    """X window ids whose name is exactly title (empty list when none); visible: only those
    mapped on the screen."""
    return xsession.find_windows(title, env=session().env, visible=visible)


def window_geometry(window):
    """(x, y, width, height) of an X window."""
    return xsession.window_geometry(window, env=session().env)


def screenshot(path, window=None):
    """Writes the screen (or one X window) to a PNG at path."""
    return xsession.screenshot(path, window, env=session().env)


_DEBUG_LINE = re.compile(r'debugstr:OutputDebugStringA "(.*)"$')
_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}


def _unescape(text):
    return re.sub(r"\\(x[0-9a-fA-F]{2}|[0-7]{1,3}|.)",
                  lambda m: (chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x"
                             else chr(int(m.group(1), 8)) if m.group(1)[0].isdigit()
                             else _ESCAPES.get(m.group(1), m.group(1))), text)


class Kiva(xsession.Program):
    """One run of Kiva.scr in a folder of its own (a copy of build-win/bin)."""

    NAME = "Kiva.scr"
    EXIT_SECONDS = 20
    WINDOW_SECONDS = 30
    OUTPUT_NAME = "in the debug output"
    OUTPUT_STEP = 0.1

    def __init__(self, args=("/s",), platform=WINDOWED_CFG, plugin=True, env=None, installed=None,
                 name="Kiva.scr"):
        """installed: the Windows path of an installed Kiva.scr to run as it is (its own folder
        and platform.cfg, started from System32 as Windows starts screen savers); name: the file
        name the program is copied under otherwise (users rename screen savers)."""
        self.session = session()
        super().__init__(self.session.new_folder(), args)
        self.installed = installed
        self.program_folder = self.folder
        self.name = name
        if installed:
            self.program_folder = self.session.host_path(installed).parent
        else:
            shutil.copy2(BIN / "Kiva.scr", self.folder / name)
            if plugin:
                shutil.copy2(BIN / "ZRObject.dll", self.folder / "ZRObject.dll")
            if platform is not None:
                (self.folder / "platform.cfg").write_text(platform)
        self.audio_path = self.folder / "audio.raw"
        (self.folder / "asound.conf").write_text(ASOUND_CONF.format(path=self.audio_path))
        self.env = dict(self.session.env, ALSA_CONFIG_PATH=str(self.folder / "asound.conf"))
        self.env.update(env or {})

    def start(self):
        # Started from elsewhere: the program finds its own folder.
        if self.installed:
            return self._launch([self.session.wine, self.installed, *self.args],
                                self.session.host_path(r"C:\windows\system32"), self.env)
        return self._launch([self.session.wine, str(self.folder / self.name), *self.args],
                            self.session.root, self.env)

    def errors(self):
        path = self.program_folder / "errors.txt"
        return path.read_text(errors="replace") if path.exists() else ""

    def close(self):
        super().close()
        # A killed program's window goes with the server's clean-up; wait so the next run is alone.
        try:
            wait_until(lambda: not find_windows(), 10, step=0.1, what="the window to go")
        except Timeout:
            pass

    # -- output ---------------------------------------------------------------
    def debug(self):
        """The text the program sent to OutputDebugStringA, in order."""
        parts = []
        for line in self.stderr().splitlines():
            found = _DEBUG_LINE.search(line)
            if found:
                parts.append(_unescape(found.group(1)))
        return "".join(parts)

    def output(self):
        return self.debug()

    def report(self):
        return f"debug output:\n{self.debug()}"

    def wait_debug(self, text, timeout=15, since=0):
        """Waits until the debug output (from the mark since on) contains text."""
        return self.wait_output(text, timeout, since)

    def audio(self):
        """The raw stream the ALSA device has been given so far."""
        return self.audio_path.read_bytes() if self.audio_path.exists() else b""

    # -- window ---------------------------------------------------------------
    def x_env(self):
        return self.session.env

    def screenshot(self, path, window=True):
        """PNG of the program's window (or of the whole screen)."""
        return super().screenshot(path, window)


def run_once(args, timeout=20, **options):
    """Starts the program, waits for it to end; returns (code, seconds, the Kiva run)."""
    kiva = Kiva(args, **options)
    started = time.monotonic()
    kiva.start()
    code = kiva.wait(timeout)
    return code, time.monotonic() - started, kiva


def helper(name, source):
    """A small Windows program of a test's own, from its C source: compiled once with the cross
    compiler into the session's folder; its path."""
    exe = session().root / f"{name}.exe"
    if not exe.exists():
        (session().root / f"{name}.c").write_text(source)
        unicode = ["-municode"] if "wmain" in source else []
        subprocess.run(["x86_64-w64-mingw32-gcc", "-O", *unicode, "-o", str(exe),
                        str(session().root / f"{name}.c")], check=True, timeout=60)
    return exe


class Holder:
    """A small Windows program of a test's own (C source, compiled once with the cross compiler)
    that takes hold of something, prints "held" and keeps it until its stdin closes:

        with wine.Holder("file_holder", SOURCE, r"C:\\Kiva\\Kiva.scr"):
            ...
    """

    def __init__(self, name, source, *args, ready=lambda line: line == b"held"):
        """ready: whether the first line it prints says it holds it (the line is kept as .line)."""
        exe = helper(name, source)
        self.process = subprocess.Popen([session().wine, str(exe), *map(str, args)], env=session().env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.line = self.process.stdout.readline().strip()
        if not ready(self.line):
            self.close()
            raise RuntimeError(f"{name} did not take hold: {self.line!r}")

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def imported_dlls(path):
    """Names of the DLLs a PE file imports, as the import table spells them."""
    out = subprocess.run([OBJDUMP, "-p", str(path)], capture_output=True, text=True, timeout=30,
                         check=True).stdout
    return re.findall(r"DLL Name: (\S+)", out)
