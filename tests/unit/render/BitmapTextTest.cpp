#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "app/FrameRate.h"
#include "render/BitmapText.h"

namespace {

TEST(FrameRateText, TenthsRightAlignedInFivePlacesAndCapped) {
    struct Case {
        float perSecond;
        const char* text;
    } cases[] = {
        {59.94f, "FPS:  59.9"},  {59.96f, "FPS:  60.0"}, {0.0f, "FPS:   0.0"},
        {7.0f, "FPS:   7.0"},    {144.9f, "FPS: 144.9"}, {999.9f, "FPS: 999.9"},
        {5000.0f, "FPS: 999.9"}, {-3.0f, "FPS:   0.0"},  {std::nanf(""), "FPS:   0.0"},
    };
    for (const Case& c : cases) {
        char text[16];
        FormatFrameRate(c.perSecond, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.perSecond;
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    FormatFrameRate(60.0f, small, sizeof small);
    EXPECT_STREQ(small, "FPS");  // cut to the buffer, still ended
}

// The figure is the frames over their time, taken anew each whole second; the
// first second shows the frames so far.
TEST(FrameRateText, TheRateIsTakenOverEachWholeSecond) {
    struct Phase {
        int frames;
        float dt;
        float shown;  // after the phase
    };
    struct Case {
        const char* name;
        std::vector<Phase> phases;
    } cases[] = {
        {"FirstFrame", {{1, 1.0f / 64, 64.0f}}},
        {"Steady", {{150, 1.0f / 64, 64.0f}}},
        // Half a second at 32 after a second at 64 (steps that add up exactly): still the
        // last whole second's 64, then 32 once that second is whole.
        {"HeldUntilTheNextSecond", {{64, 1.0f / 64, 64.0f}, {16, 1.0f / 32, 64.0f}, {16, 1.0f / 32, 32.0f}}},
        {"OneLongFrame", {{1, 2.0f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRate rate;
        for (const Phase& p : c.phases) {
            for (int i = 0; i < p.frames; ++i) rate.Add(p.dt);
            EXPECT_NEAR(rate.PerSecond(), p.shown, 0.05f);
        }
    }
}

}  // namespace
