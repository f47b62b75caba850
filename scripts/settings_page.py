#!/usr/bin/env python3
"""Takes docs/xscreensaver-page.png: Kiva's page in the real xscreensaver-settings, as the build
wrote it (build/packaging/kiva.xml), in an X server of its own, showing the values of the command
line the README's caption names ("writes the switches (here `--root ...`"): the dialog sets the
page's sliders and boxes from the programs line of ~/.xscreensaver, so that line is the caption's.

    scripts/settings_page.py [--build DIR] [--out FILE]

The dialog reads its pages from /usr/share/xscreensaver/config alone, so the page is put there
for the dialog only: in a mount namespace of its own (unshare, as root), over a copy of that
folder. The daemon and the dialog refuse to run as root: they run as the user kiva-test (made by
tests/e2e/test_xscreensaver.py's user_ids when missing). No window manager runs: the dialog is
made narrow so that its settings window, placed beside it, stays on the screen."""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import xsession  # noqa: E402
from test_xscreensaver import as_user, user_ids  # noqa: E402

CONFIG = pathlib.Path("/usr/share/xscreensaver/config")
SCREEN = (2200, 800)
DIALOG = (1000, 720)           # the main window's size, so the settings window fits beside it
SETTINGS_BUTTON = (915, 630)   # "Settings..." in a main window of that size
TITLE = "XScreenSaver: Kiva Settings"
# Kiva alone in the list, chosen, with the caption's command line.
SAVER_CONFIG = """\
mode: one
selected: 0
splash: False
programs: GL: {program} {command} \\n
"""
CAPTION = re.compile(r"writes the switches \(here `([^`]+)`")


def caption_command():
    """The command line the README's caption for the picture names."""
    found = CAPTION.search((ROOT / "README.md").read_text())
    if not found:
        sys.exit(f"settings_page: README.md has no caption matching {CAPTION.pattern}")
    return found.group(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--out", default=str(ROOT / "docs" / "xscreensaver-page.png"))
    options = parser.parse_args()
    build = pathlib.Path(options.build)
    command = caption_command()
    if os.geteuid() != 0:
        sys.exit("settings_page: needs root, for the mount namespace the page is shown from")
    uid, gid = user_ids()
    work = pathlib.Path(tempfile.mkdtemp(prefix="kiva-page-"))
    server = None
    processes = []
    try:
        conf, home, folder = work / "config", work / "home", work / "kiva"
        for path in (conf, home, folder):
            path.mkdir()
        for page in CONFIG.glob("*.xml"):
            shutil.copy2(page, conf)
        shutil.copy2(build / "packaging" / "kiva.xml", conf)
        for name in ("kiva", "ZRObject.so", "platform.cfg"):
            shutil.copy2(build / "bin" / name, folder)
        (home / ".xscreensaver").write_text(SAVER_CONFIG.format(program=folder / "kiva", command=command))
        for path in (work, *work.rglob("*")):
            os.chown(path, uid, gid)

        server, display = xsession.start_xvfb(SCREEN)
        env = {"HOME": home, "DISPLAY": display, "PATH": "/usr/bin:/bin", "SDL_AUDIODRIVER": "dummy"}
        x_env = dict(os.environ, DISPLAY=display)
        log = open(work / "dialog.log", "wb")
        processes.append(subprocess.Popen(as_user(["xscreensaver", "-no-splash"], env), stdout=log,
                                          stderr=subprocess.STDOUT, start_new_session=True))
        dialog = " ".join(as_user(["xscreensaver-settings"], env))
        processes.append(subprocess.Popen(
            ["unshare", "-m", "--propagation", "private", "sh", "-c",
             f"mount --bind {conf} {CONFIG} && exec {dialog}"],
            stdout=log, stderr=subprocess.STDOUT, start_new_session=True))
        main_window = xsession.wait_until(lambda: xsession.find_windows(TITLE, env=x_env, visible=True), 30,
                                          what="the dialog")[0]
        xsession.xdotool("windowsize", main_window, *map(str, DIALOG), env=x_env)
        time.sleep(2)
        xsession.xdotool("mousemove", *map(str, SETTINGS_BUTTON), "click", "1", env=x_env)
        page = xsession.wait_until(
            lambda: [w for w in xsession.find_windows(TITLE, env=x_env, visible=True) if w != main_window], 15,
            what="the settings window")[0]
        time.sleep(2)
        xsession.screenshot(options.out, window=page, env=x_env)
        print(f"settings_page: {options.out} (kiva {command})")
    finally:
        for process in processes:
            if process.poll() is None:
                os.killpg(process.pid, 15)
                process.wait(10)
        xsession.stop_xvfb(server)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
