"""The full-screen window follows the screen: a resolution changed while it runs (here in a Wine
virtual desktop, whose size the display mode sets) re-fits it to the whole virtual screen, as a
monitor added or removed does. The frames (TARN_DUMP_FRAMES) are the client's size."""

import re
import unittest

import kiva_wine as wine

START = (1024, 768)
SIZES = [(800, 600), (640, 480), START]

# Run inside the virtual desktop (a program started there shares it): starts Kiva.scr /s, and
# once its window is there sets each display mode of SIZES in turn, each time waiting until the
# window's client has the new size and two more frames have been dumped; then closes the window
# and waits for the program. Its steps go to a log file; it ends with Kiva's exit code, or 100
# when a step fails.
DRIVER = r"""
#include <windows.h>
#include <stdio.h>
#include <string.h>
static const int sizes[][2] = {SIZES};
static FILE* out;
static int Frames(const char* folder) {
    char pattern[MAX_PATH];
    WIN32_FIND_DATAA found;
    HANDLE search;
    int count = 0;
    snprintf(pattern, sizeof pattern, "%s\\frame-*.ppm", folder);
    search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do ++count; while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}
static int Fail(const char* what) {
    fprintf(out, "failed: %s\n", what);
    fclose(out);
    return 100;
}
int main(int argc, char** argv) {
    STARTUPINFOA start = {sizeof start};
    PROCESS_INFORMATION process;
    char command[2 * MAX_PATH];
    HWND window = NULL;
    DWORD code = 0;
    int i, tries;
    out = fopen(argv[3], "w");
    snprintf(command, sizeof command, "\"%s\" /s", argv[1]);
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &start, &process)) return Fail("start");
    for (tries = 0; tries < 300 && !(window = FindWindowA(NULL, "Kiva Application")); ++tries) Sleep(50);
    for (tries = 0; tries < 300 && Frames(argv[2]) < 2; ++tries) Sleep(50);
    if (!window || Frames(argv[2]) < 2) return Fail("no window");
    for (i = 0; i < (int)(sizeof sizes / sizeof sizes[0]); ++i) {
        DEVMODEA mode;
        RECT client = {0};
        int before;
        memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = sizes[i][0];
        mode.dmPelsHeight = sizes[i][1];
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsExA(NULL, &mode, NULL, 0, NULL) != DISP_CHANGE_SUCCESSFUL) return Fail("mode");
        for (tries = 0; tries < 200; ++tries, Sleep(50))
            if (GetClientRect(window, &client) && client.right == sizes[i][0] && client.bottom == sizes[i][1]) break;
        fprintf(out, "mode %dx%d: screen %dx%d, client %ldx%ld\n", sizes[i][0], sizes[i][1],
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), client.right,
                client.bottom);
        before = Frames(argv[2]);
        for (tries = 0; tries < 200 && Frames(argv[2]) < before + 2; ++tries) Sleep(50);
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) return Fail("exit");
    GetExitCodeProcess(process.hProcess, &code);
    fprintf(out, "exit %lu\n", code);
    fclose(out);
    return (int)code;
}
""".replace("{SIZES}", "{" + ", ".join(f"{{{w}, {h}}}" for w, h in SIZES) + "}")


def frame_sizes(folder):
    """The sizes of the dumped frames, in order, each run of one size once."""
    sizes = []
    for path in sorted(folder.glob("frame-*.ppm")):
        width, height = re.match(rb"P6\n(\d+) (\d+)\n", path.read_bytes()[:32]).groups()
        if not sizes or sizes[-1] != (int(width), int(height)):
            sizes.append((int(width), int(height)))
    return sizes


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class DisplayChange(unittest.TestCase):
    def test_the_full_screen_window_follows_a_changed_resolution(self):
        session = wine.session()
        driver = wine.helper("display_change", DRIVER)
        dumps = session.new_folder()
        with wine.Kiva(["/s"], platform=(wine.SOURCE / "platform.cfg").read_text(),
                       env={"TARN_DUMP_FRAMES": windows_path(dumps)}) as kiva:
            log = kiva.folder / "driver.log"
            kiva._launch([session.wine, "explorer", f"/desktop=kiva-display-change,{START[0]}x{START[1]}",
                          str(driver), windows_path(kiva.folder / "Kiva.scr"), windows_path(dumps),
                          windows_path(log)], session.root, kiva.env)
            kiva.wait(60)
            steps = log.read_text() if log.exists() else ""
            self.assertIn("exit 0", steps, steps)
            self.assertEqual(frame_sizes(dumps), [START] + SIZES, steps)
            self.assertIn("Exited message loop.", kiva.debug())
            self.assertEqual(kiva.errors(), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
