"""The preview in the Screen Saver dialog (Kiva.scr /p HWND), under Wine: a host of the test's
own stands in for the dialog with a 152 x 112 monitor window. Wine shows no pixels of a GL child
window in a screenshot, so the frames are read through TARN_DUMP_FRAMES."""

import re
import time
import unittest

import kiva_wine as wine
from test_screen_saver import CLAIM_HOLDER

MONITOR = (152, 112)          # the dialog's preview monitor
END_SECONDS = 1.0             # the preview ends within this of its window's going or hiding
MAX_RATE = 30                 # frames a second a preview may draw at most

# The dialog's stand-in: a shown top-level window with a child of the monitor's size. It prints
# the child's handle in decimal, then takes commands on stdin, one a line, and answers each
# with "done": hide (the child hidden, as when another saver is picked), grow (the child made
# 200 x 150), close (the window destroyed, as when the dialog closes). It ends when stdin closes.
HOST = r"""
#include <windows.h>
#include <stdio.h>
#include <string.h>
#define HOST_HIDE (WM_APP + 1)
#define HOST_CLOSE (WM_APP + 2)
#define HOST_END (WM_APP + 3)
#define HOST_GROW (WM_APP + 4)
static DWORD mainThread;
static DWORD WINAPI ReadCommands(LPVOID unused) {
    char line[64];
    (void)unused;
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "hide", 4) == 0) PostThreadMessageA(mainThread, HOST_HIDE, 0, 0);
        else if (strncmp(line, "close", 5) == 0) PostThreadMessageA(mainThread, HOST_CLOSE, 0, 0);
        else if (strncmp(line, "grow", 4) == 0) PostThreadMessageA(mainThread, HOST_GROW, 0, 0);
    }
    PostThreadMessageA(mainThread, HOST_END, 0, 0);
    return 0;
}
int main(void) {
    HWND top, monitor;
    MSG message;
    mainThread = GetCurrentThreadId();
    PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);  /* the thread's queue, before the reader posts */
    top = CreateWindowExA(0, "STATIC", "Screen Saver Settings", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400,
                          300, NULL, NULL, NULL, NULL);
    monitor = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 20, 152, 112, top, NULL, NULL, NULL);
    if (!top || !monitor) { printf("no window\n"); return 1; }
    printf("%lu\n", (unsigned long)(ULONG_PTR)monitor);
    fflush(stdout);
    CreateThread(NULL, 0, ReadCommands, NULL, 0, NULL);
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        if (message.hwnd == NULL && message.message == HOST_END) break;
        if (message.hwnd == NULL && message.message == HOST_HIDE) {
            ShowWindow(monitor, SW_HIDE);
            printf("done\n");
            fflush(stdout);
        } else if (message.hwnd == NULL && message.message == HOST_GROW) {
            SetWindowPos(monitor, NULL, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            printf("done\n");
            fflush(stdout);
        } else if (message.hwnd == NULL && message.message == HOST_CLOSE) {
            DestroyWindow(top);
            printf("done\n");
            fflush(stdout);
        }
        DispatchMessageA(&message);
    }
    return 0;
}
"""


class Host(wine.Holder):
    """The dialog's stand-in, running: its monitor window's handle in .handle."""

    def __init__(self):
        super().__init__("preview_host", HOST, ready=bytes.isdigit)
        self.handle = int(self.line)

    def command(self, name):
        """Sends a command; the moment the host has done it."""
        self.process.stdin.write(name.encode() + b"\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        done = time.monotonic()
        if answer != b"done":
            raise RuntimeError(f"the preview host did not {name}: {answer!r}")
        return done


def windows_path(path):
    """The Windows name of a Linux path (Wine's drive Z: is the root)."""
    return "Z:" + str(path).replace("/", "\\")


def read_ppm(path):
    """(width, height, RGB bytes) of a binary PPM the frame dump wrote."""
    data = path.read_bytes()
    found = re.match(rb"P6\n(\d+) (\d+)\n255\n", data)
    return int(found.group(1)), int(found.group(2)), data[found.end():]


def frames(folder):
    return sorted(folder.glob("frame-*.ppm"))


def share(rgb, width, box, test):
    """The share of the pixels in box (x0, y0, x1, y1; rows from the top) for which test(r, g, b)
    holds."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if test(*rgb[(y * width + x) * 3:(y * width + x) * 3 + 3])) / ((x1 - x0) * (y1 - y0))


def help_text(rgb, width, height):
    """Pixels of the cyan key help in the lower-left quarter."""
    return sum(1 for y in range(height // 2, height) for x in range(width // 2)
               if rgb[(y * width + x) * 3 + 1] > 120 and rgb[(y * width + x) * 3 + 2] > 120
               and rgb[(y * width + x) * 3] < 60)


class Preview(unittest.TestCase):
    def start(self, host, dumps=None):
        env = {"TARN_TRACE_FRAMES": "1"}
        if dumps is not None:
            env["TARN_DUMP_FRAMES"] = windows_path(dumps)
        kiva = wine.Kiva(["/p", str(host.handle)], env=env)
        kiva.start()
        return kiva

    def test_draws_the_scene_silently_into_the_monitor_and_ends_with_its_window(self):
        with Host() as host:
            dumps = wine.session().new_folder()
            with self.start(host, dumps) as kiva:
                kiva.wait_debug("Entering message loop...")
                self.assertIn(f"Drawing into the preview window {host.handle} (152x112).", kiva.debug())
                wine.wait_until(lambda: len(frames(dumps)) >= 20, 30, what="20 frames of the preview")
                width, height, rgb = read_ppm(frames(dumps)[-1])
                self.assertEqual((width, height), MONITOR)
                # The scene at the monitor's size: the night sky in the top two fifths, the lit
                # brick of the yard's walls in the middle of the fourth, and no key help (no key
                # reaches a preview).
                self.assertGreater(share(rgb, width, (0, 0, width, height * 2 // 5),
                                         lambda r, g, b: r + g + b < 90), 0.9)
                self.assertGreater(share(rgb, width, (width // 5, height * 3 // 5, width * 4 // 5, height * 4 // 5),
                                         lambda r, g, b: r > 80 and r > g > b), 0.3)
                self.assertEqual(help_text(rgb, width, height), 0)
                # Not the running display: it holds no instance claim, and a /s started now
                # shows, and leaves the preview be.
                wine.Holder("claim_holder", CLAIM_HOLDER).close()
                with wine.Kiva(["/s"]) as display:
                    display.start()
                    display.wait_window()
                    display.wait_debug("Entering message loop...")
                    display.key("Escape")
                    self.assertEqual(display.wait(), 0)
                self.assertTrue(kiva.running())

                closed = host.command("close")
                self.assertEqual(kiva.wait(), 0)
                self.assertLess(time.monotonic() - closed, END_SECONDS)
                self.assertIn("The preview's window is gone; ending.", kiva.debug())
                self.assertIn("Exited message loop.", kiva.debug())
                self.assertEqual(kiva.errors(), "")
                # No sound device was opened.
                self.assertEqual(kiva.audio(), b"")
                self.assertNotIn("waveOut", kiva.debug())
                # The frame rate held down: the trace's count over its time.
                count, seconds = re.search(r"frames: (\d+) in ([\d.]+) s", kiva.debug()).groups()
                self.assertLessEqual(int(count) / float(seconds), MAX_RATE * 1.05)

    def test_a_window_hidden_for_good_ends_it(self):
        with Host() as host, self.start(host) as kiva:
            kiva.wait_debug("Entering message loop...")
            hidden = host.command("hide")
            self.assertEqual(kiva.wait(), 0)
            self.assertLess(time.monotonic() - hidden, END_SECONDS)
            self.assertIn("The preview's window is hidden; ending.", kiva.debug())
            self.assertEqual(kiva.errors(), "")

    def test_follows_the_monitors_size(self):
        with Host() as host:
            dumps = wine.session().new_folder()
            with self.start(host, dumps) as kiva:
                wine.wait_until(lambda: frames(dumps), 30, what="a frame of the preview")
                self.assertEqual(read_ppm(frames(dumps)[0])[:2], MONITOR)
                host.command("grow")
                wine.wait_until(lambda: read_ppm(frames(dumps)[-1])[:2] == (200, 150), 10,
                                what="frames of the grown monitor's size")
                host.command("close")
                self.assertEqual(kiva.wait(), 0)

    def test_no_window_to_draw_into_is_a_failure_with_its_reason(self):
        cases = [
            (["/p", "123"], "No window to draw into: window 123 does not exist"),
            (["/p:123"], "No window to draw into: window 123 does not exist"),
            (["/p", "x1"], 'No window to draw into: bad window handle "x1" after /p (a decimal number)'),
            (["/p"], "No window to draw into: no window handle after /p"),
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                code, _, kiva = wine.run_once(args)
                self.assertEqual(code, 1)
                self.assertEqual(kiva.errors(), reason + "\nUnable to create window\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
