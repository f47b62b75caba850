/*
 * Tries FullScreenArea on a table of monitor layouts: the result is the whole virtual screen, or
 * the primary monitor at the origin when the virtual screen has no size.
 */
#include "framework/win32/FullScreenArea.h"
#include <gtest/gtest.h>

namespace {

struct AreaCase {
    const char* layout;
    // Left, top, width, height, measured from the primary's corner: {-1920, 0, 3840, 1080} runs
    // from -1920 to 1920.
    ScreenArea virtualScreen;
    int primaryWidth, primaryHeight;
    ScreenArea expected;
};

TEST(FullScreenArea, CoversEveryMonitor) {
    const AreaCase cases[] = {
        {"one monitor", {0, 0, 1920, 1080}, 1920, 1080, {0, 0, 1920, 1080}},
        {"second monitor to the left", {-1920, 0, 3840, 1080}, 1920, 1080, {-1920, 0, 3840, 1080}},
        {"second monitor above", {0, -1080, 1920, 2160}, 1920, 1080, {0, -1080, 1920, 2160}},
        // A smaller monitor to the right, its top 200 pixels above the primary's.
        {"second monitor of another size", {0, -200, 3200, 1280}, 1920, 1080, {0, -200, 3200, 1280}},
        {"three, left and right of a smaller primary", {-2560, 0, 6400, 1440}, 1280, 1024, {-2560, 0, 6400, 1440}},
        {"no virtual-screen metrics", {0, 0, 0, 0}, 1024, 768, {0, 0, 1024, 768}},
        {"no virtual-screen height", {-1920, 0, 3840, 0}, 1920, 1080, {0, 0, 1920, 1080}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.layout);
        // A zero height alone brings the fallback, and the offset goes with it: left -1920 becomes
        // 0.
        EXPECT_EQ(FullScreenArea(c.virtualScreen, c.primaryWidth, c.primaryHeight), c.expected);
    }
}

}  // namespace
