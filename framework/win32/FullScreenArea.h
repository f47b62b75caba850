#pragma once

// Free of windows.h, so that the rule is checked on every platform.

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// The full-screen window covers the virtual screen, every monitor, as Windows screen savers do;
// its origin is the leftmost and topmost monitor's corner, negative when that monitor lies left
// of or above the primary one. Without virtual-screen metrics (zero when they cannot be read)
// the primary screen is all there is.
inline ScreenArea FullScreenArea(const ScreenArea& virtualScreen, int primaryWidth, int primaryHeight) {
    if (virtualScreen.width <= 0 || virtualScreen.height <= 0) return {0, 0, primaryWidth, primaryHeight};
    return virtualScreen;
}
