/*
 * Checks how a screen saver's command line turns into a preview, what a preview changes in the
 * settings, and when a preview ends because its window is gone or hidden. ReadPreviewMode only
 * returns what it reads, while EnterPreviewMode also leaves it in the state that ThePreviewMode
 * shows, so the checks on that pair depend on the order of the calls. PreviewWatch is fed made-up
 * times, so no test has to wait.
 */
#include "framework/win32/PreviewMode.h"
#include <gtest/gtest.h>
#include <vector>
#include "app/KivaOptions.h"

namespace {

// One command line and what is read from it: fault is empty when there is none, and parent is 0
// beside a fault.
struct SwitchCase {
    const char* text;
    bool active;
    uintptr_t parent;
    const char* fault;
};

// The letter may be of either case, but a blank, a colon or the end must follow it, so "/play 12"
// is no preview. Blanks around the handle are dropped while one inside spoils it: "/p 12 34 " is
// reported as "12 34".
TEST(PreviewMode, ReadsTheDialogsSwitch) {
    const SwitchCase cases[] = {
        {"/p 1234", true, 1234, ""},
        {"/p:1234", true, 1234, ""},
        {"/P 66078", true, 66078, ""},
        {"/p   1234  ", true, 1234, ""},
        {"/p\t1234", true, 1234, ""},
        {"/p: 1234", true, 1234, ""},
        {"/p", true, 0, "no window handle after /p"},
        {"/p  ", true, 0, "no window handle after /p"},
        {"/p:", true, 0, "no window handle after /p"},
        {"/p 0", true, 0, "bad window handle \"0\" after /p (a decimal number)"},
        {"/p 0x1a2b", true, 0, "bad window handle \"0x1a2b\" after /p (a decimal number)"},
        {"/p 12 34 ", true, 0, "bad window handle \"12 34\" after /p (a decimal number)"},
        {"/p -5", true, 0, "bad window handle \"-5\" after /p (a decimal number)"},
        {"/p 99999999999999999999999", true, 0,
         "bad window handle \"99999999999999999999999\" after /p (a decimal number)"},
        // Not the preview: the application's own rule decides (the display, or an end at once).
        {"/s", false, 0, ""},
        {"/play 12", false, 0, ""},
        {"p 12", false, 0, ""},
        {" /p 12", false, 0, ""},
        {"", false, 0, ""},
        {nullptr, false, 0, ""},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        const PreviewMode mode = ReadPreviewMode(c.text);
        EXPECT_EQ(mode.active, c.active);
        EXPECT_EQ(mode.parent, c.parent);
        EXPECT_EQ(mode.fault, c.fault);
    }
}

TEST(PreviewMode, EnteredOnlyForTheSwitchAndHandsTheApplicationTheDisplaysSwitch) {
    EXPECT_STREQ(EnterPreviewMode("/p 77"), "/s");
    EXPECT_TRUE(ThePreviewMode().active);
    EXPECT_EQ(ThePreviewMode().parent, 77u);
    // A bad handle is still a preview: its window says why there is nothing to draw into.
    EXPECT_STREQ(EnterPreviewMode("/p x"), "/s");
    EXPECT_FALSE(ThePreviewMode().fault.empty());
    // Null means no preview. The call also clears the mode set above, so it does not outlast this
    // test.
    EXPECT_EQ(EnterPreviewMode("/s"), nullptr);
    EXPECT_FALSE(ThePreviewMode().active);
}

TEST(PreviewMode, SettingsAreSilentAndAtMostThirtyFrames) {
    struct RateCase {
        int maxFps, expected;
    };
    // Thirty is a ceiling, not a fixed rate: 60 and 1000 come down to it, 12 stays 12.
    for (const RateCase c : {RateCase{60, 30}, RateCase{1000, 30}, RateCase{30, 30}, RateCase{12, 12}}) {
        PlatformSettings settings;
        settings.maxFps = c.maxFps;
        // Sound is switched on first, so the 0 found below can only come from
        // ApplyPreviewSettings.
        SetOption(KivaOptions::kSound, 1, settings);
        SetOption(KivaOptions::kVolume, 80, settings);
        ApplyPreviewSettings(settings);
        EXPECT_EQ(settings.maxFps, c.expected);
        EXPECT_EQ(settings.Get(KivaOptions::kSound), 0);    // the rows' preview values, as on Linux
        EXPECT_EQ(settings.Get(KivaOptions::kVolume), 80);  // the rest as the files say
    }
}

using Verdict = PreviewWatch::Verdict;

struct Look {
    bool exists, visible;
    double at;
    Verdict expected;
};

// The end comes once the window has been hidden for the whole hold, not just after it. In the last
// story the second hide starts at 1.5 holds, so 2.4 is 0.9 of a hold and waits, and 2.5 is a full
// one and ends. Had the count run on from the first hide, 1.5 would already have ended it.
TEST(PreviewWatch, EndsWhenTheWindowGoesOrStaysHidden) {
    const double hold = PreviewWatch::kHiddenForGood;
    const struct {
        const char* story;
        std::vector<Look> looks;
    } stories[] = {
        {"shown throughout", {{true, true, 0, Verdict::kDraw}, {true, true, 100, Verdict::kDraw}}},
        {"gone", {{true, true, 0, Verdict::kDraw}, {false, false, 0.03, Verdict::kEnd}}},
        {"gone while hidden", {{true, false, 0, Verdict::kWait}, {false, false, 0.1, Verdict::kEnd}}},
        {"hidden for good",
         {{true, true, 0, Verdict::kDraw},
          {true, false, 1, Verdict::kWait},
          {true, false, 1 + hold * 0.9, Verdict::kWait},
          {true, false, 1 + hold, Verdict::kEnd}}},
        {"hidden a moment, shown again, hidden again: each hide counts from its start",
         {{true, false, 0, Verdict::kWait},
          {true, false, hold * 0.8, Verdict::kWait},
          {true, true, hold * 0.9, Verdict::kDraw},
          {true, false, hold * 1.5, Verdict::kWait},
          {true, false, hold * 2.4, Verdict::kWait},
          {true, false, hold * 2.5, Verdict::kEnd}}},
    };
    for (const auto& story : stories) {
        SCOPED_TRACE(story.story);
        // Each story needs its own watch, since a watch remembers from one look to the next when
        // the hiding began.
        PreviewWatch watch;
        for (const Look& look : story.looks) {
            SCOPED_TRACE(look.at);
            EXPECT_EQ(watch.Observe(look.exists, look.visible, look.at), look.expected);
        }
    }
}

}  // namespace
