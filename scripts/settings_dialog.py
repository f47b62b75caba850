#!/usr/bin/env python3
"""Takes docs/windows-settings.png: the Windows settings dialog (Kiva.scr /c, as Screen Saver
Settings' Settings button opens it) from build-win, under Wine in an X server of its own
(tests/windows/kiva_wine.py's session), over a user's file that sets two of its keys.

    scripts/settings_dialog.py [--out FILE]"""

import argparse
import pathlib
import shutil
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "windows"))
import kiva_wine as wine  # noqa: E402

TITLE = "Kiva Settings"
USER_FILE = "# mine\r\nfireworks = 8\r\nflash = 30\r\n"
# Wine's own Tahoma and Marlett (Debian's fonts-wine), which a dialog's text and its caption's
# buttons are drawn in as on Windows; the prefix's Fonts folder is where Wine looks for them.
WINE_FONTS = pathlib.Path("/usr/share/wine/fonts")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=str(ROOT / "docs" / "windows-settings.png"))
    options = parser.parse_args()
    session = wine.session()
    fonts = session.host_path(r"C:\windows\Fonts")
    fonts.mkdir(parents=True, exist_ok=True)
    for font in WINE_FONTS.glob("*.ttf"):
        shutil.copy2(font, fonts)
    user_file = session.user_settings_file()[1]
    user_file.parent.mkdir(parents=True, exist_ok=True)
    user_file.write_text(USER_FILE, newline="")
    with wine.Kiva(["/c"]) as kiva:
        kiva.start()
        window = wine.wait_until(lambda: (wine.find_windows(TITLE, visible=True) or [None])[0], 30, step=0.1,
                                 what="the settings dialog")
        time.sleep(1)  # drawn whole
        wine.screenshot(options.out, window)
    print(f"settings_dialog: {options.out}")


if __name__ == "__main__":
    main()
