#include <gtest/gtest.h>
#include <cstdlib>
#include "FrameworkTestSupport.h"
#include "framework/common/FrameLimiter.h"

namespace {

// TARN_FRAME_STEP advances every frame by exactly its value, whatever the clock says; a value
// that is no number of seconds from 0 to 1 is reported once and the clock rules.
TEST(FrameStep, AFixedStepReplacesTheClocksTimeAndABadOneIsIgnored) {
    struct Case {
        const char* value;  // nullptr: unset
        float first, second;
        bool reported;
    };
    // Frames begin at 10.0 (the loop's start), 10.5 and 10.75; the limit is 20 per second.
    const Case cases[] = {
        {nullptr, 0.05f, 0.25f, false}, {"0.04", 0.04f, 0.04f, false}, {"1", 1.0f, 1.0f, false},
        {"0", 0.05f, 0.25f, true},      {"-0.1", 0.05f, 0.25f, true},  {"2", 0.05f, 0.25f, true},
        {"0.04s", 0.05f, 0.25f, true},  {"", 0.05f, 0.25f, true},      {"fast", 0.05f, 0.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) setenv("TARN_FRAME_STEP", c.value, 1);
        else unsetenv("TARN_FRAME_STEP");
        CapturedLog captured;
        FrameLimiter limiter(10.0);
        EXPECT_FLOAT_EQ(limiter.BeginFrame(10.5, 20), c.first);
        EXPECT_FLOAT_EQ(limiter.BeginFrame(10.75, 20), c.second);
        EXPECT_EQ(captured.log->errors.size(), c.reported ? 1u : 0u);
        if (c.reported && !captured.log->errors.empty()) {
            EXPECT_EQ(captured.log->errors[0],
                      std::string("Ignoring TARN_FRAME_STEP=") + c.value + ": not a number of seconds from 0 to 1\n");
        }
    }
    unsetenv("TARN_FRAME_STEP");
}

// After a wait in which nothing was drawn, the scene goes on by one frame, as at the start.
TEST(FrameStep, AfterAWaitTheFirstStepIsOneFramesNotTheWait) {
    unsetenv("TARN_FRAME_STEP");
    FrameLimiter limiter(10.0);
    limiter.BeginFrame(10.0, 20);
    EXPECT_NEAR(limiter.BeginFrame(10.05, 20), 0.05, 1e-9);
    limiter.Resume();
    EXPECT_DOUBLE_EQ(limiter.BeginFrame(95.0, 20), 0.05);
    EXPECT_NEAR(limiter.BeginFrame(95.1, 20), 0.1, 1e-9);
}

}  // namespace
