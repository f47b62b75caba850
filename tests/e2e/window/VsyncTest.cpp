// The swap interval each Linux window asks of its driver, for vsync on and off against a driver
// that takes every interval and one that refuses them all. The windows are real, on the X
// server of the e2e tier (the hack window draws into its root window); only the driver's
// swap-interval call is scripted.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include "ScriptedSwapInterval.h"
#include "framework/linux/HackMode.h"
#include "framework/linux/LinuxBackend.h"

namespace {

enum class Kind { Sdl, Hack };

struct VsyncCase {
    const char* name;
    bool vsync;
    bool driverAccepts;
    std::vector<int> asked;
};

// Off asks for 0 alone: a driver's own default of 1 would cap an unlimited rate at the display's.
const VsyncCase kCases[] = {
    {"OnAccepted", true, true, {1}},
    {"OnRefused", true, false, {1, 0}},
    {"OffAccepted", false, true, {0}},
    {"OffRefused", false, false, {0}},
};

void PrintTo(const VsyncCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(Kind kind, std::ostream* out) { *out << (kind == Kind::Sdl ? "SDL window" : "hack window"); }

WindowBase& Window(Kind kind) {
    static const char* const plain[] = {"kiva", "/s"};
    static const char* const hack[] = {"kiva", "--root"};
    unsetenv("XSCREENSAVER_WINDOW");
    // The mode puts its window in force, as the entry's start-up does.
    EnterHackMode(2, kind == Kind::Sdl ? plain : hack);
    return *dynamic_cast<WindowBase*>(Tarn::GetWindow());
}

class VsyncTest : public ::testing::TestWithParam<std::tuple<VsyncCase, Kind>> {};

TEST_P(VsyncTest, AsksTheDriverForTheIntervalTheSettingsGive) {
    const auto& [c, kind] = GetParam();
    const std::string platform = ::testing::TempDir() + "kiva_vsync_platform.cfg";
    std::ofstream(platform) << "fullscreen = no\nwidth = 64\nheight = 48\nvsync = " << (c.vsync ? "yes" : "no") << "\n";
    ASSERT_TRUE(Tarn::LoadPlatform(platform.c_str()));
    std::remove(platform.c_str());

    WindowBase& window = Window(kind);
    ScriptedSwapInterval& driver = ScriptedSwapInterval::Get();
    driver = ScriptedSwapInterval();
    driver.accepts = c.driverAccepts;
    ASSERT_TRUE(window.Create("Kiva vsync"));
    EXPECT_EQ(driver.asked, c.asked);
    window.Destroy();
}

INSTANTIATE_TEST_SUITE_P(EachWindow, VsyncTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Kind::Sdl, Kind::Hack)),
                         [](const ::testing::TestParamInfo<VsyncTest::ParamType>& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) == Kind::Sdl ? "Sdl" : "Hack");
                         });

}  // namespace
