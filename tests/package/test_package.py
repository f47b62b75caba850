"""The Debian package and the install layout as a user gets them: the package's files and
fields, lintian's verdict, the screen saver's settings file and desktop entry, and the program
started through XScreenSaver's link from an unpacked package and from a `cmake --install` tree;
and the source package beside it, as a Debian builder takes it.

scripts/test runs this after scripts/package. The package is dist/kiva_VERSION_ARCH.deb
(KIVA_DEB names another; the source package and the .changes are looked for beside it), the
install is made from KIVA_BUILD (default <source>/build). Each run gets a private 800 x 600
Xvfb, so the full-screen picture is the e2e tests' windowed view."""

import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[0] / "support"))
sys.path.insert(0, str(HERE.parents[0] / "e2e"))
import kiva_checks  # noqa: E402
import xsession  # noqa: E402
from test_hack import SaverWindow  # noqa: E402  a window of another client's, as a saver makes one
from test_plugin import body_pixels  # noqa: E402  the plug-in's bodies, as the e2e test sees them
import test_xscreensaver as saver  # noqa: E402  the real daemon and settings dialog, as a user runs them
from test_xscreensaver import as_user, user_ids  # noqa: E402  kiva-test, when we are root

SOURCE = xsession.SOURCE
BUILD = pathlib.Path(os.environ.get("KIVA_BUILD", SOURCE / "build"))
VERSION = re.search(r"^project\(Kiva VERSION ([0-9.]+)", (SOURCE / "CMakeLists.txt").read_text(),
                    re.M).group(1)
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                      check=True).stdout.strip()
DEB = pathlib.Path(os.environ.get("KIVA_DEB", SOURCE / "dist" / f"kiva_{VERSION}_{ARCH}.deb"))

SCREEN = (800, 600)
HACK = "libexec/xscreensaver/kiva"
# The program on the command path, and the command that puts it in a user's XScreenSaver list.
ON_PATH = "bin/kiva"
ADD_COMMAND = "bin/kiva-add-to-xscreensaver"
# Each link to the program, with its target as written.
LINKS = {HACK: "../../lib/kiva/kiva", ON_PATH: "../lib/kiva/kiva"}
# Below the install prefix (the package's is /usr), without the man pages' .gz.
LAYOUT = {"lib/kiva/kiva", "lib/kiva/ZRObject.so", "lib/kiva/platform.cfg", HACK, ON_PATH, ADD_COMMAND,
          "share/xscreensaver/config/kiva.xml", "share/applications/screensavers/kiva.desktop",
          "share/man/man6/kiva.6", "share/man/man1/kiva-add-to-xscreensaver.1"}
PACKAGE_DOCS = {"share/doc/kiva/copyright", "share/doc/kiva/changelog.gz"}
# The package's system settings: a conffile in /etc, and the program's folder's link to it.
CONFFILE = "/etc/kiva/platform.cfg"
SETTINGS_LINK = "lib/kiva/platform.cfg"
EXECUTABLES = {"lib/kiva/kiva", ADD_COMMAND}

SETTLE_SECONDS = 1.0
# The start view in a 4:3 picture, as the e2e tests judge it at 800 x 600: (what, the box's
# left, top, right and bottom as shares of the picture, pixel test, at least this share of its
# pixels).
SCENE = [("stars", (0, 0, 1, 1 / 3), kiva_checks.is_star, 40 / (800 * 200)),
         ("lit brick walls", (1 / 8, 380 / 600, 7 / 8, 470 / 600),
          lambda r, g, b: r > 80 and r > g > b, 0.5)]
MIN_BODY_SHARE = 300 / (800 * 600)


def changelog_date():
    """The latest debian/changelog entry's date, as YYYY-MM-DD."""
    stamp = run("dpkg-parsechangelog", "-l", SOURCE / "debian/changelog", "-STimestamp").strip()
    return time.strftime("%Y-%m-%d", time.gmtime(int(stamp)))


def run(*command):
    """Runs a command; its stdout, or AssertionError with its stderr when it fails."""
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, command))} exited {done.returncode}:\n{done.stderr}")
    return done.stdout


def files_below(root):
    """Every file and link under root (no folders), relative, as POSIX paths."""
    return {p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_symlink() or p.is_file()}


def scene_faults(path):
    """What of the start view is missing from the screenshot at path (empty when all is there)."""
    width, height, rgb = xsession.read_pixels(path)
    faults = []
    for what, box, test, share in SCENE:
        x0, y0, x1, y1 = (round(v * size) for v, size in zip(box, (width, height) * 2))
        least = share * (x1 - x0) * (y1 - y0)
        found = sum(1 for y in range(y0, y1) for x in range(x0, x1)
                    if test(*rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]))
        if found < least:
            faults.append(f"{what}: {found} pixels, want {least:.0f}")
    bodies, least = body_pixels(path), MIN_BODY_SHARE * width * height
    if bodies < least:
        faults.append(f"firecracker bodies (the plug-in): {bodies} pixels, want {least:.0f}")
    return faults


class Installed(xsession.Program):
    """The program started through a link of an installed tree (the hack's, or the one on the
    command path), from another folder, so that only /proc/self/exe leads it to its own
    (errors() reads errors.txt there)."""

    NAME = "installed kiva"

    def __init__(self, prefix, args, display, link=HACK):
        self.link = prefix / link
        super().__init__(self.link.resolve().parent, args)
        self.logs = pathlib.Path(tempfile.mkdtemp(prefix="kiva-package-"))
        self.stderr_path = self.logs / "stderr.txt"
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")

    def start(self):
        return self._launch([str(self.link), *self.args], "/", self.env)

    def x_env(self):
        return self.env

    def close(self):
        super().close()
        shutil.rmtree(self.logs, ignore_errors=True)


class Tree(unittest.TestCase):
    """An installed tree in a temporary folder and a private X server for its runs."""

    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="kiva-root-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.server, self.display = xsession.start_xvfb(SCREEN)
        self.addCleanup(xsession.stop_xvfb, self.server)

    def assert_layout(self, prefix, expected, links=()):
        self.assertEqual(files_below(prefix), expected)
        for name, target in LINKS.items():
            link = prefix / name
            self.assertTrue(link.is_symlink(), name)
            self.assertEqual(os.readlink(link), target)
            self.assertEqual(link.resolve(), (prefix / "lib/kiva/kiva").resolve())
        for name in expected - set(LINKS) - set(links):
            mode = (prefix / name).stat().st_mode & 0o777
            self.assertEqual(mode, 0o755 if name in EXECUTABLES else 0o644, name)

    def assert_desktop_entry(self, prefix, hack_path):
        lines = (prefix / "share/applications/screensavers/kiva.desktop").read_text().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        entry = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
        self.assertEqual(entry["Name"], "Kiva")
        self.assertEqual(entry["Exec"], f"{hack_path} --root")
        self.assertEqual(entry["TryExec"], hack_path)
        self.assertEqual(entry["Type"], "Application")
        self.assertIn("Screensaver", entry["Categories"].split(";"))

    def run_program(self, prefix, args=("/s",), into=None, link=HACK):
        """Starts the program through the link, checks its picture and ends it the orderly way;
        returns the geometry of the window it drew into. into: the X id of a window that args
        tell it to draw into (the saver's way in), ended by SIGTERM as a saver ends it; without,
        the program's own window, ended by Escape."""
        own = into is None
        with Installed(prefix, args, self.display, link) as kiva:
            kiva.start()
            kiva.window = kiva.wait_window() if own else into
            kiva.wait_output("Entering message loop...")
            time.sleep(SETTLE_SECONDS)
            shot = kiva.screenshot(kiva.logs / "shot.png", window=True)
            self.assertEqual(scene_faults(shot), [], f"screenshot {shot}")
            geometry = xsession.window_geometry(kiva.window, env=kiva.env)
            if own:
                kiva.key("Escape")
            else:
                self.assertEqual(xsession.find_windows(env=kiva.env), [])
                kiva.process.send_signal(signal.SIGTERM)
            # Escape ends it with 0; SIGTERM, after the same orderly end, by that signal.
            self.assertEqual(kiva.wait(timeout=15), 0 if own else -signal.SIGTERM, kiva.stderr())
            self.assertIn("Exited message loop.", kiva.stderr())
            self.assertEqual(kiva.errors(), "")
            return geometry


class Package(Tree):
    def fields(self, *names):
        text = run("dpkg-deb", "-f", DEB, *names)
        return dict(re.findall(r"^([A-Za-z-]+): (.*)$", text, re.M))

    def test_fields_lintian_and_files(self):
        fields = self.fields("Package", "Version", "Architecture", "Section", "Priority",
                             "Maintainer", "Depends", "Description")
        self.assertEqual(fields["Package"], "kiva")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Architecture"], ARCH)
        self.assertEqual(fields["Section"], "x11")
        self.assertEqual(fields["Priority"], "optional")
        self.assertTrue(fields["Maintainer"])
        self.assertTrue(fields["Description"])
        depends = [alternative.split()[0] for clause in fields["Depends"].split(",")
                   for alternative in clause.split("|")]
        for library in ("libsdl2-2.0-0", "libglu1-mesa", "libgl1", "libx11-6", "libc6"):
            self.assertIn(library, depends)

        lintian = subprocess.run(["lintian", str(DEB)], capture_output=True, text=True, timeout=300)
        self.assertEqual([line for line in lintian.stdout.splitlines() if line.startswith("E:")], [],
                         lintian.stdout)

        # Owned by root, whoever built it.
        listing = run("dpkg-deb", "-c", DEB).splitlines()
        self.assertEqual({line.split()[1] for line in listing}, {"root/root"})

        run("dpkg-deb", "-x", DEB, self.root)
        usr = self.root / "usr"
        expected = {name + ".gz" if name.startswith("share/man/") else name for name in LAYOUT} | PACKAGE_DOCS
        self.assert_layout(usr, expected, links=[SETTINGS_LINK])
        self.assert_desktop_entry(usr, "/usr/" + HACK)
        # The system's settings are the conffile, which dpkg keeps when it is edited; the program
        # reads it through the link in its folder.
        self.assertEqual(files_below(self.root / "etc"), {"kiva/platform.cfg"})
        self.assertEqual((self.root / CONFFILE.lstrip("/")).read_bytes(), (SOURCE / "platform.cfg").read_bytes())
        self.assertEqual(os.readlink(usr / SETTINGS_LINK), CONFFILE)
        self.assertEqual(run("dpkg-deb", "-I", DEB, "conffiles").split(), [CONFFILE])
        self.assertIn(" conffiles", run("dpkg-deb", "-I", DEB))
        for page in ("man6/kiva.6.gz", "man1/kiva-add-to-xscreensaver.1.gz"):
            run("gzip", "-t", usr / "share/man" / page)
            # Dated as the release is, by its changelog entry.
            heading = run("sh", "-c", f"zcat {usr}/share/man/{page} | head -n 1")
            self.assertEqual(heading.split('"')[1], changelog_date(), page)

        # One holder, spelt one way: the program's copyright line (app/Vendor.h, which kiva
        # --version and the Windows resources print), the licence's and the package's.
        vendor = dict(re.findall(r'^#define (KIVA_\w+) "(.*)"$', (SOURCE / "app/Vendor.h").read_text(), re.M))
        year, holder = re.fullmatch(r"Copyright \(C\) (\d{4}) (.+)", vendor["KIVA_COPYRIGHT"]).groups()
        self.assertEqual(holder, vendor["KIVA_AUTHORS"])
        copyright_file = (usr / "share/doc/kiva/copyright").read_text()
        self.assertEqual(re.findall(r"^Copyright: (.*)$", copyright_file, re.M), [f"{year} {holder}"])
        self.assertEqual(re.findall(r"^License: (.*)$", copyright_file, re.M), ["Expat", "Expat"])
        licence = (SOURCE / "LICENSE").read_text()
        self.assertIn(f"Copyright (c) {year} {holder}\n", licence)
        # The licence's text word for word, as the package carries it (DEP-5's " ." for a
        # blank line).
        carried = copyright_file.split("\nLicense: Expat\n")[-1].replace("\n .\n", "\n\n")
        self.assertEqual(carried.split(), licence.split("\n\n", 2)[2].split())
        self.assertEqual(fields["Maintainer"].split(" <")[0], holder)

        settings = ET.parse(usr / "share/xscreensaver/config/kiva.xml").getroot()
        self.assertEqual((settings.tag, settings.get("name"), settings.get("_label"), settings.get("gl")),
                         ("screensaver", "kiva", "Kiva", "yes"))
        self.assertEqual(settings.find("command").get("arg"), "--root")
        sound = [b for b in settings.iter("boolean") if b.get("_label") == "Sound"]
        self.assertEqual(len(sound), 1)
        # A saver's hack is silent unless asked: the box starts unticked and asks for the sound.
        self.assertEqual(sound[0].get("arg-set"), "--sound")
        self.assertIsNone(sound[0].get("arg-unset"))
        frame_rate = [n for n in settings.iter("number") if n.get("_label") == "Frame rate"]
        self.assertEqual([(n.get("arg"), n.get("convert")) for n in frame_rate], [("--delay %", "invert")])
        self.assertTrue(settings.find("_description").text.strip())

    def test_program_runs_from_the_unpacked_package(self):
        run("dpkg-deb", "-x", DEB, self.root)
        # The link names /etc as an installed package has it: here, the unpacked tree's.
        link = self.root / "usr" / SETTINGS_LINK
        link.unlink()
        link.symlink_to(self.root / CONFFILE.lstrip("/"))
        # The way a saver starts it: through the link, into a window of another client's.
        with SaverWindow(800, 600, env=dict(os.environ, DISPLAY=self.display)) as window:
            geometry = self.run_program(self.root / "usr", args=["--window-id", hex(window.id)],
                                        into=window.id)
        self.assertEqual(geometry[2:], (800, 600))


def installed(package="kiva"):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
    return "installed" in done.stdout.split()


APT = ["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q"]


@unittest.skipUnless(os.geteuid() == 0 and (os.environ.get("CI") == "true" or
                                            os.environ.get("KIVA_TEST_INSTALL") == "1"),
                     "installs on this machine: as root under CI=true or KIVA_TEST_INSTALL=1")
class SystemInstall(unittest.TestCase):
    """apt-get installs the package with what it depends on, and remove takes all of it away,
    errors.txt of a run as root too."""

    @staticmethod
    def remove_own(errors):
        # The file this test wrote, should the package have left it (and so its folder).
        errors.unlink(missing_ok=True)
        if errors.parent.is_dir() and not any(errors.parent.iterdir()):
            errors.parent.rmdir()

    def apt(self, *args):
        """apt-get ARGS, as a user runs it, which must succeed; its output."""
        done = subprocess.run([*APT, *args], env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout + done.stderr

    def install(self):
        """The package installed from its file, purged when the test ends."""
        if installed():
            self.skipTest("kiva is installed here already")
        self.addCleanup(subprocess.run, ["dpkg", "--purge", "kiva"], capture_output=True)
        self.apt("install", str(DEB.resolve()))

    def test_install_and_remove(self):
        self.install()
        paths = [pathlib.Path(p) for p in run("dpkg", "-L", "kiva").splitlines()]
        self.assertEqual(pathlib.Path("/usr", HACK).resolve(), pathlib.Path("/usr/lib/kiva/kiva"))
        errors = pathlib.Path("/usr/lib/kiva/errors.txt")
        errors.write_text("Unable to create window\n")
        self.addCleanup(self.remove_own, errors)

        removal = self.apt("remove", "kiva")
        self.assertEqual([line for line in removal.splitlines() if "warning" in line], [])
        self.assertFalse(installed())
        # Removed, the package leaves its conffile alone; purged, that goes too.
        left = [p for p in paths if (p.is_symlink() or p.exists()) and not p.is_dir()]
        self.assertEqual(left, [pathlib.Path(CONFFILE)])
        for folder in ("/usr/lib/kiva", "/usr/share/doc/kiva"):
            self.assertFalse(os.path.lexists(folder), folder)
        run("dpkg", "--purge", "kiva")
        self.assertFalse(os.path.lexists(pathlib.Path(CONFFILE).parent))

    def test_a_failure_as_root_from_the_installed_folder_writes_nothing_under_usr(self):
        # Root may write /usr/lib/kiva, but no package owns a file there: the line goes to the
        # user's own errors.txt (and the error stream), whoever runs the program.
        self.install()
        with tempfile.TemporaryDirectory(prefix="kiva-root-state-") as state:
            marker = pathlib.Path(state) / "before"
            marker.touch()
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env.update(XDG_STATE_HOME=state, SDL_AUDIODRIVER="dummy")
            done = subprocess.run(["/usr/lib/kiva/kiva", "/s"], env=env, cwd="/", capture_output=True, text=True,
                                  timeout=30)
            self.assertEqual(done.returncode, 1, done.stderr)
            lines = "SDL video could not start: DISPLAY is not set\nUnable to create window\n"
            self.assertIn(lines, done.stderr)
            self.assertEqual((pathlib.Path(state) / "kiva" / "errors.txt").read_text(), lines)
            self.assertFalse(os.path.lexists("/usr/lib/kiva/errors.txt"))
            # Nothing new in any folder the package put files in (the rest of /usr is other
            # processes' to write while this runs).
            folders = sorted({str(pathlib.Path(p).parent) for p in run("dpkg", "-L", "kiva").splitlines()
                              if p.startswith("/usr/") and not pathlib.Path(p).is_dir()})
            written = subprocess.run(["find", *folders, "-maxdepth", "1", "-newer", str(marker), "-not", "-type", "d"],
                                     capture_output=True, text=True).stdout
            self.assertEqual(written, "")

    def test_autopkgtest(self):
        """debian/tests as Debian's CI runs them, on this machine (the null runner): autopkgtest
        installs the package and what the tests depend on, which the test takes away again."""
        if installed() or installed("kiva-dbgsym"):
            self.skipTest("kiva is installed here already")
        self.addCleanup(subprocess.run, ["dpkg", "--purge", "kiva", "kiva-dbgsym"], capture_output=True)
        output = pathlib.Path(tempfile.mkdtemp(prefix="kiva-autopkgtest-"))
        self.addCleanup(shutil.rmtree, output, ignore_errors=True)
        tests = sorted(re.findall(r"^Tests: *(\S+)", (SOURCE / "debian/tests/control").read_text(), re.M))
        done = subprocess.run(["autopkgtest", "--output-dir", str(output / "out"), str(CHANGES), "--", "null"],
                              env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=900)
        log = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, log[-6000:])
        summary = (output / "out/summary").read_text()
        self.assertEqual(sorted(re.findall(r"^(\S+) +PASS", summary, re.M)), tests, summary)

    def test_an_edited_conffile_survives_reinstalling_the_package(self):
        self.install()
        self.assertEqual(run("dpkg-query", "-W", "-f=${Conffiles}", "kiva").split()[0], CONFFILE)
        self.assertEqual(pathlib.Path("/usr", SETTINGS_LINK).resolve(), pathlib.Path(CONFFILE))
        edited = (SOURCE / "platform.cfg").read_text() + "fireworks = 7\nflash = 20\n"
        pathlib.Path(CONFFILE).write_text(edited)

        self.apt("install", "--reinstall", str(DEB.resolve()))
        self.assertEqual(pathlib.Path(CONFFILE).read_text(), edited)
        self.assertEqual(pathlib.Path("/usr", SETTINGS_LINK).read_text(), edited)

        # Deleted, it stays deleted through a plain reinstall; the README's way brings it back.
        pathlib.Path(CONFFILE).unlink()
        self.apt("install", "--reinstall", str(DEB.resolve()))
        self.assertFalse(os.path.lexists(CONFFILE))
        self.apt("install", "--reinstall", "-o", "Dpkg::Options::=--force-confmiss", str(DEB.resolve()))
        self.assertEqual(pathlib.Path(CONFFILE).read_bytes(), (SOURCE / "platform.cfg").read_bytes())

    def test_on_the_command_path_and_in_the_users_xscreensaver_list_after_one_command(self):
        self.install()
        path = {"PATH": "/usr/bin:/bin"}
        for switch, first in (("--version", f"kiva {VERSION}"), ("--help", "")):
            done = subprocess.run(["kiva", switch], env=path, capture_output=True, text=True, timeout=30)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(done.stdout.startswith(first), done.stdout)
        self.assertEqual(shutil.which("kiva", path=path["PATH"]), "/usr/bin/kiva")

        # A new user, the daemon already running, runs the one command.
        uid, gid = saver.user_ids()
        home = pathlib.Path(tempfile.mkdtemp(prefix="kiva-user-"))
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        os.chown(home, uid, gid)
        server, display = xsession.start_xvfb(SCREEN)
        self.addCleanup(xsession.stop_xvfb, server)
        env = {"HOME": home, "DISPLAY": display, "SDL_AUDIODRIVER": "dummy", **path}
        log_path = home.parent / f"{home.name}.log"
        self.addCleanup(log_path.unlink, missing_ok=True)
        log = lambda: log_path.read_text(errors="replace")  # noqa: E731
        daemon = self.start_as_user(["xscreensaver", "-no-splash", "-verbose"], env, log_path)
        xsession.wait_until(lambda: self.saver_command(env, "-time").returncode == 0, saver.DAEMON_SECONDS,
                            what=f"the daemon; log:\n{log()}")
        self.assertIsNone(daemon.poll(), log())

        done = subprocess.run(saver.as_user(["kiva-add-to-xscreensaver"], env), capture_output=True, text=True,
                              timeout=30)
        config = home / ".xscreensaver"
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        # (Another test's settings dialog, open as the same user, adds that it must start again.)
        self.assertTrue(done.stdout.startswith(f"Made {config}: XScreenSaver's own programs, with Kiva at the end."),
                        done.stdout)
        text = config.read_text()
        self.assertEqual(config.stat().st_uid, uid)
        # Kiva's place in the list, counted from 1 as the daemon counts.
        listed = text[text.index("programs:"):text.index("kiva --root")]
        place = listed.count("\\n") + 1

        # The daemon reads the file again as it blanks: it runs Kiva from that place.
        self.saver_command(env, "-select", str(place))
        program = pathlib.Path("/usr/lib/kiva/kiva")
        xsession.wait_until(lambda: saver.find_process(program, display), saver.START_SECONDS,
                            what=f"the daemon to start kiva; log:\n{log()}")
        self.assertIn('forked "kiva --root"', log())

        # The settings dialog, started while the daemon shows Kiva, finds that hack in its list,
        # selects it and starts its preview.
        self.start_as_user(["xscreensaver-settings"], env, log_path)

        def preview():
            for pid in os.listdir("/proc"):
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        argv = cmdline.read().split(b"\0")
                    with open(f"/proc/{pid}/environ", "rb") as environ:
                        here = f"DISPLAY={display}".encode() in environ.read().split(b"\0")
                    if here and b"--window-id" in argv and os.readlink(f"/proc/{pid}/exe") == str(program):
                        return int(pid)
                except (OSError, ValueError):
                    pass
            return None
        xsession.wait_until(preview, saver.START_SECONDS, what=f"the dialog's preview of Kiva; log:\n{log()}")
        self.saver_command(env, "-exit")
        daemon.wait(10)

    def start_as_user(self, command, env, log_path):
        """command as the test user, its output appended to log_path; ended when the test ends."""
        with open(log_path, "ab") as log:
            process = subprocess.Popen(saver.as_user(command, env), stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(saver.RealScreenSaver.end_group, process)
        return process

    @staticmethod
    def saver_command(env, *args):
        return subprocess.run(saver.as_user(["xscreensaver-command", *args], env), capture_output=True, text=True,
                              timeout=20)


DIST = DEB.parent
DSC = DIST / f"kiva_{VERSION}.dsc"
CHANGES = DIST / f"kiva_{VERSION}_{ARCH}.changes"
# What dpkg-source leaves out of every source package of its own accord.
DPKG_IGNORED = {".gitignore", ".gitattributes", ".gitmodules", ".gitreview", ".mailmap"}


def listing(deb):
    """The members of a .deb's files: (mode, owner, path, link target), sizes and times left out."""
    members = []
    for line in run("dpkg-deb", "-c", deb).splitlines():
        mode, owner, _size, _date, _time, rest = line.split(None, 5)
        path, _, target = rest.partition(" -> ")
        members.append((mode, owner, path, target))
    return members


def dpkg_buildpackage(tree, *args):
    """dpkg-buildpackage -us -uc ARGS in tree, on every core unless DEB_BUILD_OPTIONS says;
    its log (standard output and error as one stream, as a build daemon keeps it)."""
    jobs = [] if "parallel=" in os.environ.get("DEB_BUILD_OPTIONS", "") else ["--jobs-try=auto"]
    done = subprocess.run(["dpkg-buildpackage", "-us", "-uc", *jobs, *args], cwd=tree,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=1800)
    if done.returncode != 0:
        raise AssertionError(f"dpkg-buildpackage {' '.join(args)} in {tree} exited "
                             f"{done.returncode}:\n{done.stdout[-4000:]}")
    return done.stdout


class SourcePackage(unittest.TestCase):
    """The source package in dist/: what it holds, lintian's verdict on the upload, and a build
    from it alone, as a Debian builder makes one."""

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="kiva-source-"))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def dsc_files(self):
        """The files the .dsc names (its tarball)."""
        text = DSC.read_text()
        block = re.search(r"^Files:\n((?: .*\n)+)", text, re.M).group(1)
        return [line.split()[-1] for line in block.splitlines()]

    def test_holds_the_tree_without_build_output(self):
        if not (SOURCE / ".git").exists():
            self.skipTest("not a git checkout: nothing to hold the source package against")
        tarball, = self.dsc_files()
        members = run("tar", "-tf", DIST / tarball).splitlines()
        held = {m.split("/", 1)[1] for m in members if "/" in m and not m.endswith("/")}
        listed = run("git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                     "--exclude-standard").split("\0")
        expected = {name for name in listed if name and os.path.lexists(SOURCE / name)
                    and pathlib.PurePosixPath(name).name not in DPKG_IGNORED}
        self.assertEqual(sorted(held - expected), [], "in the source package, not in the tree")
        self.assertEqual(sorted(expected - held), [], "in the tree, not in the source package")

    def test_lintian_pedantic_on_the_upload(self):
        # No tag of any kind, down to the pedantic ones: the licence's (copyright-*) among them.
        done = subprocess.run(["lintian", "--pedantic", "--display-info", str(CHANGES)],
                              capture_output=True, text=True, timeout=600)
        report = done.stdout + done.stderr
        self.assertEqual([line for line in report.splitlines() if re.match(r"[A-Z]: ", line)], [],
                         report)

    def test_a_build_from_the_dsc_alone(self):
        for name in [DSC.name, *self.dsc_files()]:
            shutil.copy(DIST / name, self.work)
        tree = self.work / f"kiva-{VERSION}"
        run("dpkg-source", "--extract", self.work / DSC.name, tree)
        log = self.work / "build.log"
        log.write_text(dpkg_buildpackage(tree, "-b"))
        built = self.work / DEB.name
        self.assertEqual(listing(built), listing(DEB))
        # In another folder and another build, byte for byte the same package.
        self.assertEqual(built.read_bytes(), DEB.read_bytes())
        # Every compile and link of it with Debian's hardening flags, as blhc reads the log.
        blhc = subprocess.run(["blhc", "--all", str(log)], capture_output=True, text=True, timeout=120)
        self.assertEqual((blhc.returncode, blhc.stdout + blhc.stderr), (0, ""))

    def test_changelog_follows_the_cmake_version(self):
        project = re.compile(r"^project\(Kiva VERSION [0-9.]+", re.M)
        cmake = (SOURCE / "CMakeLists.txt").read_text()
        cases = [(VERSION, None),
                 ("9.9.9", f"debian/changelog is at {VERSION} but CMakeLists.txt at 9.9.9")]
        for version, error in cases:
            with self.subTest(version=version):
                tree = pathlib.Path(tempfile.mkdtemp(dir=self.work))
                shutil.copytree(SOURCE / "debian", tree / "debian")
                (tree / "CMakeLists.txt").write_text(
                    project.sub(f"project(Kiva VERSION {version}", cmake, count=1))
                done = subprocess.run(["make", "-s", "-n", "-f", "debian/rules", "clean"], cwd=tree,
                                      capture_output=True, text=True, timeout=60)
                if error is None:
                    self.assertEqual(done.returncode, 0, done.stderr)
                else:
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(error, done.stderr)


# A dpkg-query that reports the packages it names missing and every other one installed, so that
# what the scripts decide does not depend on what this machine has.
FAKE_DPKG_QUERY = """#!/bin/sh
for package; do :; done
case " {missing} " in *" $package "*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;; esac
echo "install ok installed"
"""
# Stands in for a command that would install or build: notes its name, and fails.
RECORDER = """#!/bin/sh
echo "${0##*/} $*" >>"{marks}"
exit 3
"""


class SetUpScripts(unittest.TestCase):
    """scripts/run and scripts/test as a newcomer runs them: neither root nor sudo. A missing
    package stops each at once, with one line naming what to install and exit 1, before it
    installs or builds anything; scripts/run needs only what building and running need."""

    def scratch_tree(self, missing):
        """A copy of the scripts, and a PATH with this machine's commands but sudo, where
        dpkg-query reports the packages missing and apt-get, dpkg and cmake only leave a mark."""
        scratch = pathlib.Path(tempfile.mkdtemp(prefix="kiva-newcomer-"))
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        (scratch / "tree/scripts").mkdir(parents=True)
        for name in ("lib.sh", "run", "test"):
            shutil.copy2(SOURCE / "scripts" / name, scratch / "tree/scripts" / name)
        bin_dir, marks = scratch / "bin", scratch / "marks/made.txt"
        bin_dir.mkdir()
        marks.parent.mkdir()
        for folder in ("/usr/local/bin", "/usr/bin", "/usr/sbin", "/bin", "/sbin"):
            for command in sorted(pathlib.Path(folder).iterdir()) if os.path.isdir(folder) else ():
                if command.name != "sudo" and not os.path.lexists(bin_dir / command.name):
                    (bin_dir / command.name).symlink_to(command)
        fakes = {"dpkg-query": FAKE_DPKG_QUERY.replace("{missing}", " ".join(missing))}
        fakes.update((name, RECORDER.replace("{marks}", str(marks)))
                     for name in ("apt-get", "apt", "dpkg", "cmake", "ninja"))
        for name, text in fakes.items():
            (bin_dir / name).unlink(missing_ok=True)
            (bin_dir / name).write_text(text)
            (bin_dir / name).chmod(0o755)
        # kiva-test reads the copy and writes its marks.
        for folder in (scratch, scratch / "tree", scratch / "tree/scripts", bin_dir):
            folder.chmod(0o755)
        marks.parent.chmod(0o777)
        return scratch / "tree", bin_dir, marks

    def test_without_root_or_sudo(self):
        user_ids()  # kiva-test, made when missing, when we are root
        stop = ("Debian packages are missing and there is no sudo here to install them; "
                "as root, run: apt-get install --no-install-recommends ")
        # (script, packages reported missing, its exit, its error stream, what it went on to do)
        cases = [("run", ["cmake"], 1, f"scripts/run: {stop}cmake\n", ""),
                 ("test", ["valgrind", "cmake", "blhc"], 1, f"scripts/test: {stop}cmake valgrind blhc\n", ""),
                 ("test", ["wine", "debhelper"], 1, f"scripts/test: {stop}debhelper wine\n", ""),
                 # What only the tests need does not hold up scripts/run: it goes on to configure
                 # the program alone (where the stand-in cmake fails it).
                 ("run", ["valgrind", "xdotool", "zenity", "libgtest-dev"], 3, None,
                  "cmake -S {tree} --preset default -B {tree}/build -DKIVA_TESTS=OFF -DKIVA_BENCH=OFF\n")]
        for script, missing, code, stderr, made in cases:
            with self.subTest(script=script, missing=missing):
                tree, bin_dir, marks = self.scratch_tree(missing)
                env = {"PATH": str(bin_dir), "HOME": str(tree), "LANG": "C.UTF-8"}
                done = subprocess.run(as_user([str(tree / "scripts" / script)], env),
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, code, done.stderr)
                if stderr is not None:
                    self.assertEqual(done.stderr, stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(marks.read_text() if marks.exists() else "",
                                 made.replace("{tree}", str(tree)), done.stderr)
                self.assertEqual(sorted(p.name for p in tree.iterdir()), ["scripts"])


class CmakeInstall(Tree):
    def test_layout_and_a_run_through_each_link(self):
        run("cmake", "--install", BUILD, "--prefix", self.root)
        self.assert_layout(self.root, LAYOUT)
        self.assert_desktop_entry(self.root, f"{self.root}/{HACK}")

        # A small window proves that the platform.cfg beside the real program was read, and the
        # bodies that the plug-in beside it was loaded.
        (self.root / "lib/kiva/platform.cfg").write_text(
            "fullscreen = no\nwidth = 640\nheight = 480\nvsync = no\nmax_fps = 60\n")
        for link in LINKS:
            with self.subTest(link=link):
                self.assertEqual(self.run_program(self.root, link=link)[2:], (640, 480))


if __name__ == "__main__":
    unittest.main(verbosity=2)
