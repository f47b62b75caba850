"""Faults the real program meets from outside, each with the outcome it must give.

Covered elsewhere, not repeated here: ZRObject.so missing (test_plugin.py: runs, draws no body,
exits 0), no audio device (test_audio.py: one "*** waveOutOpen failed!" line, a silent run),
platform.cfg missing and no display at start (test_entry.py).
"""

import os
import pathlib
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import kiva_e2e as e2e

SILENCE = 128
RUN_SECONDS = 1.5
NOBODY = 65534


class CuttingDisplay:
    """A display that passes every connection through to a real X server until the client names
    `cut_at` in a request (an extension it asks for), and then breaks it: the server gone at
    that point of the window's set-up."""

    SOCKETS = pathlib.Path("/tmp/.X11-unix")

    def __init__(self, real_display, cut_at=b"GLX"):
        self.cut_at = cut_at
        self.real = str(self.SOCKETS / f"X{real_display.lstrip(':')}")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for number in range(700, 800):
            path = self.SOCKETS / f"X{number}"
            if not path.exists() and not pathlib.Path(f"/tmp/.X{number}-lock").exists():
                try:
                    self.listener.bind(str(path))
                except OSError:
                    continue
                self.path, self.display = path, f":{number}"
                break
        else:
            raise RuntimeError("no free display number for the cutting display")
        self.listener.listen(8)
        self.cuts = 0
        e2e.accept_in_background(
            self.listener, lambda client: threading.Thread(target=self._pass, args=(client,), daemon=True).start())

    def _pass(self, client):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(self.real)
        answered = False  # the server's set-up reply went through
        with client, server:
            while True:
                ready, _, _ = select.select([client, server], [], [])
                if client in ready:
                    data = client.recv(65536)
                    if not data:
                        return
                    if answered and self.cut_at in data:
                        self.cuts += 1
                        return
                    server.sendall(data)
                if server in ready:
                    data = server.recv(65536)
                    if not data:
                        return
                    answered = True
                    client.sendall(data)

    def close(self):
        self.listener.close()
        self.path.unlink(missing_ok=True)


def run_and_escape(test, kiva):
    """Runs the program a moment, presses Escape; asserts an orderly end with code 0."""
    kiva.start_display()
    time.sleep(RUN_SECONDS)
    test.assertTrue(kiva.running(), kiva.stderr())
    kiva.key("Escape")
    test.assertEqual(kiva.wait(timeout=15), 0, kiva.stderr())
    test.assertIn("Exited message loop.", kiva.stderr())


class Faults(unittest.TestCase):
    def test_without_the_archive_the_program_runs_bare_and_silent(self):
        program = e2e.BIN / "kiva_noarchive"
        if not program.exists():
            self.skipTest("kiva_noarchive is not built")
        with tempfile.TemporaryDirectory(prefix="kiva-faults-") as folder:
            stream = pathlib.Path(folder) / "stream.raw"
            env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": str(stream)}
            with e2e.Kiva(["/s"], program=program, env=env) as kiva:
                run_and_escape(self, kiva)
                # Nothing to load is nothing to report; no clip, so nothing is heard.
                self.assertEqual(kiva.errors(), "")
            data = stream.read_bytes()
            self.assertGreater(len(data), 0)
            self.assertEqual(data.count(SILENCE), len(data))

    def test_damaged_data_is_named_in_one_line_and_the_program_runs_bare(self):
        # The program's own archive, damaged inside a copy of the executable: its magic, its
        # member count (a table past its end), its last member's end past the archive's.
        program = (e2e.BIN / "kiva").read_bytes()
        start = program.find(b"ZRMF\x0d\x00\x00\x00wall.tga")
        self.assertGreater(start, 0, "the archive is not in the program")
        last_end = start + 8 + 80 * 12 + 76
        damages = {
            "magic": (start, b"ZRMX"),
            "member table past its end": (start + 4, (0x01000000).to_bytes(4, "little")),
            "a member's end past the archive's": (last_end, (0x7FFFFFFF).to_bytes(4, "little")),
        }
        for what, (at, bytes_) in damages.items():
            with self.subTest(damage=what), tempfile.TemporaryDirectory(prefix="kiva-damaged-") as folder:
                damaged = pathlib.Path(folder) / "kiva"
                damaged.write_bytes(program[:at] + bytes_ + program[at + len(bytes_):])
                damaged.chmod(0o755)
                with e2e.Kiva(["/s"], program=damaged) as kiva:
                    run_and_escape(self, kiva)
                    self.assertEqual(kiva.errors(),
                                     "The program's data is damaged (archive IDR_DATA): nothing is loaded\n")

    def test_a_folder_that_cannot_be_written_still_gets_the_failure_line_to_stderr(self):
        # A failure line is due (no audio device) and the folder is read-only, as an installed
        # copy's is: the line reaches the error stream, and nothing in the folder needs writing.
        # The line goes to the user's own errors.txt as well, in folders made for it.
        with tempfile.TemporaryDirectory(prefix="kiva-state-") as state:
            env = {"SDL_AUDIODRIVER": "no-such-driver", "XDG_STATE_HOME": f"{state}/state"}
            with e2e.Kiva(["/s"], env=env) as kiva:
                for name in ("stderr.txt", "stdout.txt"):
                    (kiva.folder / name).touch(mode=0o666)
                kiva.folder.chmod(0o555)
                try:
                    if os.geteuid() == 0:
                        # Root writes anywhere: run the same program as nobody.
                        os.chown(state, NOBODY, NOBODY)
                        kiva.args = ["--reuid", str(NOBODY), "--regid", str(NOBODY), "--clear-groups",
                                     str(kiva.program), *kiva.args]
                        kiva.program = pathlib.Path(shutil.which("setpriv"))
                    run_and_escape(self, kiva)
                    self.assertFalse((kiva.folder / "errors.txt").exists())
                    self.assertEqual(kiva.stderr().count("*** waveOutOpen failed!\n"), 1, kiva.stderr())
                    self.assertEqual(sorted(p.name for p in kiva.folder.iterdir()),
                                     ["ZRObject.so", "kiva", "platform.cfg", "stderr.txt", "stdout.txt"])
                    user_file = pathlib.Path(state) / "state" / "kiva" / "errors.txt"
                    self.assertEqual(user_file.read_text(), "*** waveOutOpen failed!\n")
                finally:
                    kiva.folder.chmod(0o755)

    def test_a_log_that_cannot_be_written_never_holds_up_the_failure(self):
        # errors.txt a FIFO (whose open would wait for a reader for good), a folder, a device or
        # on a full file system, in the program's folder or the user's own: the failure still
        # ends at once with 1, the log is named once, every line is on the error stream (and in
        # the user's own file when that can take it).
        lines = ("platform.cfg:2: bad value 'maybe' for vsync (expected yes or no)\n"
                 "FAILED to load platform. Unable to continue!\n")
        cfg = "fullscreen = no\nvsync = maybe\n"
        with tempfile.TemporaryDirectory(prefix="kiva-full-") as full:
            mounted = os.geteuid() == 0 and subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=4k", "kiva-full", full], capture_output=True).returncode == 0
            try:
                if mounted:
                    pathlib.Path(full, "errors.txt").touch()
                    try:
                        pathlib.Path(full, "filler").write_bytes(b"x" * 8192)
                    except OSError:
                        pass  # full: what is wanted
                makers = {
                    "fifo": lambda path: os.mkfifo(path),
                    "folder": lambda path: path.mkdir(),
                    "device": lambda path: path.symlink_to("/dev/full"),
                    "full": lambda path: path.symlink_to(f"{full}/errors.txt"),
                }
                reasons = {"fifo": "No such device or address", "folder": "Is a directory",
                           "device": "not a regular file", "full": "No space left on device"}
                for make in makers:
                    for where in ("program folder", "user's file"):
                        if make == "full" and not mounted:
                            continue  # no tmpfs to fill without root
                        with self.subTest(make=make, where=where), \
                                tempfile.TemporaryDirectory(prefix="kiva-state-") as state, \
                                e2e.Kiva(["/s"], platform=cfg, env={"XDG_STATE_HOME": state}) as kiva:
                            user_file = pathlib.Path(state) / "kiva" / "errors.txt"
                            if where == "program folder":
                                log = kiva.folder / "errors.txt"
                            else:
                                # The folder's file refuses too (a FIFO), so the user's is tried.
                                os.mkfifo(kiva.folder / "errors.txt")
                                user_file.parent.mkdir(parents=True)
                                log = user_file
                            makers[make](log)
                            kiva.start()
                            self.assertEqual(kiva.wait(timeout=10), 1, kiva.stderr())
                            err = kiva.stderr()
                            named = f"Failure lines cannot be written to {log}: {reasons[make]}\n"
                            self.assertEqual(err.count(named), 1, err)
                            self.assertEqual(err.replace(named, "").replace(
                                f"Failure lines cannot be written to {kiva.folder}/errors.txt: "
                                "No such device or address\n", ""), lines)
                            if where == "program folder":
                                self.assertEqual(user_file.read_text(), lines)
            finally:
                if mounted:
                    subprocess.run(["umount", "-l", full], check=False)

    def test_platform_cfg_bad_value_names_file_line_and_fault(self):
        cases = [
            ("width = wide", "platform.cfg:2: bad value 'wide' for width "
                             "(expected a whole number of pixels from 1 to 16384)"),
            ("vsync = maybe", "platform.cfg:2: bad value 'maybe' for vsync (expected yes or no)"),
            ("max_fps = 0", "platform.cfg:2: bad value '0' for max_fps "
                            "(expected a whole number of frames per second from 1 to 1000)"),
            ("max_fps = 1001", "platform.cfg:2: bad value '1001' for max_fps "
                               "(expected a whole number of frames per second from 1 to 1000)"),
            ("colour = red", "platform.cfg:2: unknown key 'colour'"),
            ("fullscreen", "platform.cfg:2: expected 'key = value', found 'fullscreen'"),
        ]
        for line, fault in cases:
            with self.subTest(line=line):
                cfg = "fullscreen = no\n" + line + "\nwidth = 800\n"
                code, err, errors = e2e.run_once(["/s"], platform=cfg)
                self.assertEqual(code, 1)
                # The fault is a failure line, so errors.txt tells what is wrong.
                self.assertEqual(errors, fault + "\nFAILED to load platform. Unable to continue!\n")
                self.assertIn(errors, err)
                self.assertNotIn("Creating window...", err)

    def test_a_platform_cfg_that_is_no_file_is_refused_at_once_with_one_line(self):
        # A FIFO would hold the open for good, /dev/zero would be read for ever: neither is
        # waited on or read, whichever mode.
        for make in ("fifo", "dev-zero"):
            # The hack with no display: with one it holds the fault on the screen (test_hack.py).
            for args, env in ((["/s"], {}), (["--root"], {"DISPLAY": None})):
                with self.subTest(make=make, args=args), e2e.Kiva(args, platform=None, env=env) as kiva:
                    path = kiva.folder / "platform.cfg"
                    if make == "fifo":
                        os.mkfifo(path)
                    else:
                        path.symlink_to("/dev/zero")
                    kiva.start()
                    self.assertEqual(kiva.wait(timeout=10), 1, kiva.stderr())
                    self.assertEqual(kiva.errors(), "platform.cfg is not a regular file\n"
                                                    "FAILED to load platform. Unable to continue!\n")
                    self.assertEqual(kiva.stderr(), kiva.errors())

    def test_a_display_lost_during_the_set_up_ends_with_the_programs_own_line(self):
        # Xlib's own end would print its line and exit() under whatever runs (or crash in the
        # GL driver): the program's handler is there before the display is opened.
        cases = [
            (["/s"], b"GLX"),  # as GLX is asked for
            (["--root"], b"GLX"),
            # In the middle of the GL driver's set-up on the connection (its shared-memory
            # query), where the driver crashes on the connection it has lost.
            (["--root"], b"MIT-SHM"),
        ]
        server, display = e2e.start_xvfb((400, 300))
        try:
            for args, cut_at in cases:
                cutting = CuttingDisplay(display, cut_at)
                try:
                    with self.subTest(args=args, cut_at=cut_at), \
                            e2e.Kiva(args, env={"DISPLAY": cutting.display, "WAYLAND_DISPLAY": None}) as kiva:
                        kiva.start()
                        self.assertEqual(kiva.wait(timeout=10), 1, kiva.stderr())
                        self.assertGreater(cutting.cuts, 0)
                        self.assertIn("Display connection lost; ending.\n", kiva.stderr())
                        self.assertEqual(kiva.errors(), "Display connection lost; ending.\n")
                        self.assertNotIn("Entering message loop...", kiva.stderr())
                finally:
                    cutting.close()
        finally:
            e2e.stop_xvfb(server)

    def test_display_going_away_ends_the_program(self):
        server, display = e2e.start_xvfb((800, 600))
        try:
            with e2e.Kiva(["/s"], env={"DISPLAY": display}) as kiva:
                kiva.start()
                kiva.wait_stderr("Entering message loop...")
                time.sleep(RUN_SECONDS)
                self.assertTrue(kiva.running())
                server.kill()
                server.wait(10)
                # The loss is logged as a failure and the process ends at once,
                # without running static destruction under the audio worker.
                self.assertEqual(kiva.wait(timeout=10), 1)
                self.assertIn("Display connection lost; ending.", kiva.errors())
                self.assertNotIn("Exited message loop.", kiva.stderr())
        finally:
            if server.poll() is None:
                server.kill()
                server.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
