"""Kiva as the real XScreenSaver (Debian's xscreensaver) runs it, in an X server of its own,
with a ~/.xscreensaver whose only program is `kiva --root` and the shipped platform.cfg:
-activate shows the scene in the saver's window and -deactivate ends it at once and the orderly
way; the settings dialog's preview (--window-id) shows it too, and closing the dialog ends it.

The daemon refuses to start its programs as root, so when the tests run as root (CI does) it
runs as the user kiva-test, made here when it is missing. The screenshot stays in
<build>/e2e-artifacts/ for a person to look at."""

import os
import pathlib
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import kiva_e2e as e2e
import xsession  # tests/support

ARTIFACTS = e2e.BUILD / "e2e-artifacts"
USER = "kiva-test"
SCREEN = (1024, 768)
DAEMON_SECONDS = 20       # started to answering xscreensaver-command
DAEMON_STARTS = 3
START_SECONDS = 30        # -activate to the first frame (the daemon forks a visual probe first)
SETTLE_SECONDS = 0.5
GONE_SECONDS = 1.0        # -deactivate to the process gone
PREVIEW_GONE_SECONDS = 3  # the dialog gone to the preview gone (a bound against a hang)
SAVER_CONFIG = """\
mode: one
selected: 0
timeout: 0:30:00
lock: False
fade: False
unfade: False
splash: False
programs: GL: {program} --root \\n
"""
CYCLE_SECONDS = 2         # the daemon's cycle: it ends the hack and starts it again
CYCLES = 3
HELD_SECONDS = 3          # the fault on the screen to the look at what the daemon did meanwhile


def system_tool(name):
    """A tool from sbin, which a root PATH does not always name."""
    return shutil.which(name, path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin") or name


def user_ids():
    """(uid, gid) the daemon runs as: kiva-test when we are root (made if missing), else ours."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        subprocess.run([system_tool("useradd"), "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], check=True, capture_output=True)
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


# No session bus and no accessibility bridge for the saver's programs: the settings dialog would
# otherwise start a bus of its own (and the bridge's), which outlive the test.
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "disabled:", "NO_AT_BRIDGE": "1"}


def as_user(command, env):
    """command with exactly env (and NO_BUS), as the daemon's user."""
    settings = [f"{key}={value}" for key, value in {**NO_BUS, **env}.items()]
    if os.geteuid() == 0:
        return [system_tool("runuser"), "-u", USER, "--", "env", "-i", *settings, *command]
    return ["env", "-i", *settings, *command]


def process_gone(pid):
    """True once the process has ended (a zombie that nobody reaped yet counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def find_process(program, display):
    """The pid of a running process whose executable is program, on that X display (the saver
    names its screen too: ":1.0"), or None."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") != str(program) or process_gone(int(entry)):
                    continue
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    for variable in environ.read().split(b"\0"):
                        if variable in (f"DISPLAY={display}".encode(), f"DISPLAY={display}.0".encode()):
                            return int(entry)
            except OSError:
                pass
    return None


class RealScreenSaver(unittest.TestCase):
    def setUp(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        uid, gid = user_ids()
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="kiva-saver-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.folder = self.root / "kiva"
        home = self.root / "home"
        self.folder.mkdir()
        home.mkdir()
        for name in ("kiva", "ZRObject.so", "platform.cfg"):
            shutil.copy2(e2e.BIN / name, self.folder / name)
        (home / ".xscreensaver").write_text(SAVER_CONFIG.format(program=self.folder / "kiva"))
        for path in (self.root, self.folder, home, *self.folder.iterdir(), *home.iterdir()):
            os.chown(path, uid, gid)

        self.server, display = e2e.start_xvfb(SCREEN)
        self.addCleanup(e2e.stop_xvfb, self.server)
        self.display = display
        self.x_env = dict(os.environ, DISPLAY=display)
        # The hack inherits the daemon's environment: silent audio, and the frame trace.
        self.env = {"HOME": home, "DISPLAY": display, "PATH": "/usr/bin:/bin",
                    "SDL_AUDIODRIVER": "dummy", "TARN_TRACE_FRAMES": "1"}
        self.log_path = self.root / "xscreensaver.log"
        self.start_daemon()

    def start_daemon(self):
        """Starts the daemon and waits until it answers. Now and then its start ends at once, with
        status 1 right after its banner and before any program of its runs: it is started again."""
        for _ in range(DAEMON_STARTS):
            with open(self.log_path, "ab") as log:
                self.daemon = subprocess.Popen(as_user(["xscreensaver", "-no-splash", "-verbose"], self.env),
                                               stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                               start_new_session=True)
            end = time.monotonic() + DAEMON_SECONDS
            while self.daemon.poll() is None and time.monotonic() < end:
                if self.command("-time", check=False).returncode == 0:
                    self.addCleanup(self.stop_daemon)
                    return
                time.sleep(0.2)
            if self.daemon.poll() is None:
                self.stop_daemon()
                raise e2e.Timeout(f"the daemon did not answer within {DAEMON_SECONDS} s; log:\n{self.log()}")
        raise RuntimeError(f"the daemon ended {DAEMON_STARTS} times as it started; log:\n{self.log()}")

    def command(self, *args, check=True):
        return subprocess.run(as_user(["xscreensaver-command", *args], self.env), capture_output=True,
                              text=True, timeout=20, check=check)

    def log(self):
        return self.log_path.read_text(errors="replace")

    def stop_daemon(self):
        if self.daemon.poll() is None:
            self.command("-exit", check=False)
            try:
                self.daemon.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.daemon.pid, signal.SIGKILL)
                self.daemon.wait(5)

    def activate(self, sign, what):
        """Blanks the screen; returns the pid of the kiva the daemon starts, once sign is in the log."""
        self.command("-activate")
        pid = e2e.wait_until(lambda: find_process(self.folder / "kiva", self.display), START_SECONDS,
                             what="the daemon to start kiva")
        e2e.wait_until(lambda: sign in self.log(), START_SECONDS, what=f"{what}; log:\n{self.log()}")
        return pid

    def test_activate_shows_the_scene_in_the_savers_window_and_deactivate_ends_it(self):
        pid = self.activate("frames: first shown", "the first frame")
        time.sleep(SETTLE_SECONDS)

        shot = xsession.screenshot(ARTIFACTS / "xscreensaver_root.png", env=self.x_env)
        e2e.assert_scene(self, shot)
        self.assertEqual(xsession.find_windows(env=self.x_env), [])
        # It drew into the window the daemon made for it, not the root window underneath.
        launched = re.search(r'forked "[^"]*kiva --root" in pid (\d+) on window (0x[0-9a-f]+)', self.log())
        self.assertIsNotNone(launched, self.log())
        self.assertEqual(int(launched.group(1)), pid)
        self.assertIn(f"Drawing into window {launched.group(2)} ({SCREEN[0]}x{SCREEN[1]}).", self.log())

        asked = time.monotonic()
        deactivate = subprocess.Popen(as_user(["xscreensaver-command", "-deactivate"], self.env),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        e2e.wait_until(lambda: process_gone(pid), 10, step=0.005, what="kiva to end")
        seconds = time.monotonic() - asked
        deactivate.wait(20)
        self.assertLess(seconds, GONE_SECONDS, f"kiva ended {seconds:.3f} s after -deactivate")

        e2e.wait_until(lambda: "Exited message loop." in self.log(), 5, what="the loop's end in the log")
        log = self.log()
        for line in log.splitlines():
            if "kiva" in line:
                self.assertNotRegex(line, "abnormally|crashed")
        for sign in ("X Error", "Display connection lost"):
            self.assertNotIn(sign, log)
        self.assert_no_errors_txt()

    def test_each_cycle_ends_the_hack_by_the_sigterm_it_was_sent(self):
        # The daemon counts only a death by its SIGTERM as a normal end (status 0 is abnormal).
        config = self.root / "home" / ".xscreensaver"
        config.write_text(config.read_text().replace("timeout:", f"cycle: 0:00:{CYCLE_SECONDS:02d}\ntimeout:"))
        self.stop_daemon()
        self.start_daemon()
        self.command("-activate")
        e2e.wait_until(lambda: self.log().count("Exited message loop.") >= CYCLES,
                       START_SECONDS + 2 * CYCLES * CYCLE_SECONDS, what=f"{CYCLES} cycles; log:\n{self.log()}")
        time.sleep(SETTLE_SECONDS)
        log = self.log()
        # "child pid N (<program>) exited normally with SIGTERM", or abnormally with a status.
        ends = [line for line in log.splitlines() if f"({self.folder / 'kiva'}) exited" in line]
        self.assertGreaterEqual(len(ends), CYCLES, log)
        for line in ends:
            self.assertTrue(line.endswith(" exited normally with SIGTERM"), line)
        self.assert_no_errors_txt()

    def test_the_settings_dialogs_preview_shows_the_scene_and_ends_with_the_dialog(self):
        settings_log = self.root / "settings.log"
        with open(settings_log, "wb") as log:
            dialog = subprocess.Popen(as_user(["xscreensaver-settings"], self.env), stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.end_group, dialog)
        pid = e2e.wait_until(lambda: find_process(self.folder / "kiva", self.display), START_SECONDS,
                             what="the dialog to start the preview")
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            self.assertIn(b"--window-id", cmdline.read().split(b"\0"))
        drawing = e2e.wait_until(lambda: re.search(r"Drawing into window (0x[0-9a-f]+) \((\d+)x(\d+)\)",
                                                   settings_log.read_text(errors="replace")),
                                 START_SECONDS, what="the preview to start drawing")
        e2e.wait_until(lambda: "frames: first shown" in settings_log.read_text(errors="replace"), START_SECONDS,
                       what="the preview's first frame")
        time.sleep(SETTLE_SECONDS)
        preview = int(drawing.group(1), 16)
        shot = xsession.screenshot(ARTIFACTS / "xscreensaver_preview.png", window=preview, env=self.x_env)
        e2e.assert_scene(self, shot)
        self.assertEqual(xsession.find_windows(env=self.x_env), [])

        # The dialog ends, its window with the preview in it goes: so does the preview.
        program = pathlib.Path("/usr/bin/xscreensaver-settings")
        asked = time.monotonic()
        os.kill(e2e.wait_until(lambda: find_process(program, self.display), 5, what="the dialog"), signal.SIGTERM)
        e2e.wait_until(lambda: process_gone(pid), 10, step=0.005, what="the preview to end")
        seconds = time.monotonic() - asked
        self.assertLess(seconds, PREVIEW_GONE_SECONDS, f"the preview ended {seconds:.3f} s after the dialog")
        log = settings_log.read_text(errors="replace")
        self.assertIn("The saver's window is gone", log)
        self.assertIn("Exited message loop.", log)
        self.assertNotIn("X Error", log)
        self.assert_no_errors_txt()

    def test_a_settings_fault_is_shown_in_the_savers_window_and_the_hack_kept_while_blanked(self):
        # Before, the hack ended at once: the daemon showed '"kiva" crashed' and started it again
        # at its next cycle. Now it shows why in the daemon's window and waits to be ended.
        home = self.root / "home"
        user_file = home / ".config" / "kiva" / "platform.cfg"
        user_file.parent.mkdir(parents=True)
        user_file.write_text("volume = loud\n")
        uid, gid = user_ids()
        for path in (home / ".config", user_file.parent, user_file):
            os.chown(path, uid, gid)
        program = self.folder / "kiva"
        pid = self.activate("The fault is shown in the window", "the fault on the screen")
        self.assertIn(f"{user_file}:1: bad value 'loud' for volume", self.log())
        time.sleep(HELD_SECONDS)

        shot = xsession.screenshot(ARTIFACTS / "xscreensaver_fault.png", env=self.x_env)
        picture = e2e.read_pixels(shot)
        # White text at the top left of the daemon's black window, and nothing of the scene.
        self.assertGreater(e2e.share(picture, (0.0, 0.0, 0.5, 0.2), lambda r, g, b: min(r, g, b) > 200), 0.02)
        self.assertGreater(e2e.share(picture, (0.0, 0.0, 1.0, 1.0), lambda r, g, b: max(r, g, b) < 30), 0.8)
        # Started once and still the same process: nothing ended, nothing was started again.
        self.assertEqual(find_process(program, self.display), pid)
        log = self.log()
        self.assertEqual(len(re.findall(r'forked "[^"]*kiva --root"', log)), 1, log)
        for line in log.splitlines():
            if "kiva" in line:
                self.assertNotRegex(line, "exited|crashed")

        self.command("-deactivate")
        e2e.wait_until(lambda: process_gone(pid), 10, step=0.05, what="kiva to end")

    def assert_no_errors_txt(self):
        errors = self.folder / "errors.txt"
        self.assertEqual(errors.read_text() if errors.exists() else "", "")

    @staticmethod
    def end_group(process):
        """Ends a process this test started, with what it started, if still there."""
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
