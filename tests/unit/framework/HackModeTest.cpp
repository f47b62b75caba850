/*
 * Feeds tables of command lines to ReadHackMode and compares the mode that comes back: whether it
 * is active, whether it is a preview, which window it draws in, its fault and its unknown
 * arguments. The saver's window arrives as a parameter, so no test touches the environment. The
 * sound is not read from the mode but found by applying the mode to fresh platform settings. The
 * tables cover accepted switches, bad window ids, command lines that must not start hack mode, and
 * leftover arguments.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "app/KivaOptions.h"
#include "framework/linux/HackMode.h"

namespace {

// The list is taken by value, so putting the program's name in front leaves the caller's table as
// it was. The count passed on includes that name, as argc does.
HackMode Read(std::vector<const char*> arguments, const char* saverWindow = nullptr) {
    arguments.insert(arguments.begin(), "kiva");
    return ReadHackMode(static_cast<int>(arguments.size()), arguments.data(), saverWindow);
}

// The sound as the hack's defaults and its switches leave it (no settings file between them).
bool Sound(const HackMode& mode) {
    PlatformSettings settings;
    std::string fault;
    // Defaults go first and switches second, so that --sound can turn on what the hack's default
    // turned off; in the other order the default could overwrite the switch.
    ApplyHackDefaults(mode, settings);
    EXPECT_TRUE(ApplyHackSettings(mode, settings, fault)) << fault;
    return settings.Get(KivaOptions::kSound);
}

}  // namespace

TEST(HackMode, TheSaversSwitchesAndTheirWindow) {
    // Switches take one dash or two, and ids are decimal or hexadecimal: 6291464 is 0x600008. An
    // empty saver window counts as none and gives window 0. A window id makes a preview even
    // beside --root, in either order. The largest id taken is 0xFFFFFFFF; one more is a fault in
    // the next test.
    struct Case {
        std::vector<const char*> arguments;
        const char* saverWindow;
        unsigned long window;
        bool sound;
        bool preview;
    };
    // A hack is silent unless --sound asks; the preview is silent whatever is asked.
    const Case cases[] = {
        {{"--root"}, nullptr, 0, false, false},
        {{"-root"}, "", 0, false, false},
        {{"--root"}, "0x600008", 0x600008, false, false},
        {{"-root"}, "6291464", 6291464, false, false},
        {{"--root", "--no-sound"}, "0X1a", 0x1a, false, false},
        {{"--root", "--sound"}, "0X1a", 0x1a, true, false},
        {{"-sound", "-root", "--no-sound", "--sound"}, nullptr, 0, true, false},
        {{"--root", "--sound=yes"}, nullptr, 0, true, false},
        {{"-no-sound", "-window-id", "0xFFFFFFFF"}, nullptr, 0xffffffffUL, false, true},
        {{"--window-id", "42"}, "0x600008", 42, false, true},  // the preview's window wins
        {{"--window-id", "42", "--sound"}, nullptr, 42, false, true},
        {{"--root", "--window-id", "0x2a", "--sound"}, nullptr, 0x2a, false, true},
        {{"--window-id", "0x2a", "--root"}, "0x99", 0x2a, false, true},
        {{"--window-id=0x2a"}, nullptr, 0x2a, false, true},  // GNU's form
        {{"-window-id=42", "--sound"}, nullptr, 42, false, true},
    };
    for (const Case& c : cases) {
        HackMode mode = Read(c.arguments, c.saverWindow);
        SCOPED_TRACE(c.arguments[0]);
        EXPECT_TRUE(mode.active);
        EXPECT_EQ(mode.preview, c.preview);
        EXPECT_EQ(mode.fault, "");
        EXPECT_EQ(mode.window, c.window);
        EXPECT_EQ(Sound(mode), c.sound);
        EXPECT_TRUE(mode.unknown.empty());
    }
}

TEST(HackMode, BadWindowIdsAreFaultsStillInHackMode) {
    struct Case {
        std::vector<const char*> arguments;
        const char* saverWindow;
        std::string fault;
    };
    // The whole text must be a number from 1 to 0xFFFFFFFF. A leading blank or minus sign is
    // refused, though strtoul would accept both, and so are trailing letters. A switch with
    // nothing after it has its own message, while an empty value is quoted as a bad id. Only the
    // first = splits, so 0x2a=1 is the value. The message names the source, switch or variable.
    const Case cases[] = {
        {{"--window-id"}, nullptr, "no window id after --window-id"},
        {{"--window-id", "zz"}, nullptr, "bad window id \"zz\" (hexadecimal 0x... or decimal)"},
        {{"--window-id", "0x"}, nullptr, "bad window id \"0x\" (hexadecimal 0x... or decimal)"},
        {{"--window-id", "0"}, nullptr, "bad window id \"0\" (hexadecimal 0x... or decimal)"},
        {{"--window-id", "12ab"}, nullptr, "bad window id \"12ab\" (hexadecimal 0x... or decimal)"},
        {{"--window-id", "-5"}, nullptr, "bad window id \"-5\" (hexadecimal 0x... or decimal)"},
        {{"--window-id", "0x100000000"}, nullptr, "bad window id \"0x100000000\" (hexadecimal 0x... or decimal)"},
        {{"--window-id", ""}, nullptr, "bad window id \"\" (hexadecimal 0x... or decimal)"},
        {{"--root"}, "saver", "bad XSCREENSAVER_WINDOW \"saver\" (hexadecimal 0x... or decimal)"},
        {{"--root"}, " 0x10", "bad XSCREENSAVER_WINDOW \" 0x10\" (hexadecimal 0x... or decimal)"},
        {{"--window-id="}, nullptr, "bad window id \"\" (hexadecimal 0x... or decimal)"},
        {{"--window-id=0x2a=1"}, nullptr, "bad window id \"0x2a=1\" (hexadecimal 0x... or decimal)"},
    };
    for (const Case& c : cases) {
        HackMode mode = Read(c.arguments, c.saverWindow);
        SCOPED_TRACE(c.fault);
        EXPECT_TRUE(mode.active);
        EXPECT_EQ(mode.fault, c.fault);
    }
}

// Near misses such as three dashes, --root=1 or --window-idx must not count as switches. A saver
// window is passed each time to show that it alone neither starts hack mode nor sets the window,
// and --no-sound alone leaves the sound on.
TEST(HackMode, OtherCommandLinesKeepTheirMeaning) {
    const std::vector<std::vector<const char*>> lines = {
        {},       {"/s"},      {"/S"},       {"/c"},    {"/p", "123"},         {"--no-sound"},
        {"root"}, {"---root"}, {"--root=1"}, {"/root"}, {"--window-idx", "5"},
    };
    for (const auto& line : lines) {
        HackMode mode = Read(line, "0x600008");
        EXPECT_FALSE(mode.active) << (line.empty() ? "(none)" : line[0]);
        EXPECT_EQ(mode.window, 0u);
        EXPECT_TRUE(Sound(mode));  // the display's sound, as ever
    }
}

TEST(HackMode, UnknownArgumentsBesideTheSwitchesAreKeptToBeReported) {
    HackMode mode = Read({"-speed", "--root", "extra", "--no-fpss"});
    EXPECT_TRUE(mode.active);
    // Kept in command line order with their dashes, without the program's name or the recognised
    // --root.
    EXPECT_EQ(mode.unknown, (std::vector<std::string>{"-speed", "extra", "--no-fpss"}));
}
