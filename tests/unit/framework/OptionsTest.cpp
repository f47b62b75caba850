#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "FrameworkTestSupport.h"
#include "framework/linux/HackMode.h"

namespace {

// Today's behaviour, as the options' defaults must keep it.
const char* const kDefaults =
    "fullscreen=yes width=1280 height=720 vsync=yes max_fps=60 fireworks=3 sound=yes volume=100 flash=100 "
    "show_fps=no";

std::string Describe(const PlatformSettings& settings) {
    std::string text;
    for (const Option& option : Options()) {
        if (!text.empty()) text += ' ';
        text += std::string(option.key) + "=" + ValueText(option, GetOption(option, settings));
    }
    return text;
}

// What differs from kDefaults, as "key=value ...".
std::string Changes(const PlatformSettings& settings) {
    std::string all = " " + Describe(settings) + " ", defaults = std::string(" ") + kDefaults + " ", changes;
    size_t start = 1;
    while (start < all.size()) {
        const size_t end = all.find(' ', start);
        const std::string pair = all.substr(start, end - start);
        if (defaults.find(" " + pair + " ") == std::string::npos) changes += (changes.empty() ? "" : " ") + pair;
        start = end + 1;
    }
    return changes;
}

// The user's file where the test puts it, and a hack's command line.
class SettingsSystem : public QuietSystem {
public:
    bool GetUserSettingsPath(std::string& path) override {
        path = userFile;
        return !userFile.empty();
    }
    bool ApplyCommandLineSettings(PlatformSettings& settings, std::string& fault) override {
        std::vector<const char*> argv = {"kiva", "--root"};
        argv.insert(argv.end(), switches.begin(), switches.end());
        return ApplyHackSettings(ReadHackMode(static_cast<int>(argv.size()), argv.data(), nullptr), settings, fault);
    }

    std::string userFile;
    std::vector<const char*> switches;
};

// The three sources' texts and what comes of them.
struct SourceCase {
    const char* program;
    const char* user;  // nullptr: no user's file
    std::vector<const char*> switches;
    const char* expected;
};

class Sources : public ::testing::Test {
protected:
    Sources() { Tarn::SetSystem(&system); }
    ~Sources() override { Tarn::SetSystem(nullptr); }

    // Loads the three sources over settings a first load left at fireworks=7, and tells what
    // came of it: the settings' changes from the defaults, or the lines said and the settings
    // in force after the refusal.
    std::string Load(const std::string& program, const char* user, std::vector<const char*> switches) {
        system.userFile.clear();
        system.switches.clear();
        EXPECT_TRUE(Tarn::LoadPlatform(folder.Write("before.cfg", "fireworks = 7\n").c_str()));
        system.userFile = user ? folder.Write("user.cfg", user) : (folder.path / "none/platform.cfg").string();
        system.switches = switches;
        CapturedLog captured;
        const bool loaded = Tarn::LoadPlatform(folder.Write("platform.cfg", program).c_str());
        std::string told = loaded ? "" : "refused ";
        const std::string inFolder = (folder.path / "").string();
        // The fault is a failure line, as the caller's line after it is.
        for (const std::string& line : captured.log->errors)
            told += line.rfind(inFolder, 0) == 0 ? line.substr(inFolder.size()) : line;
        EXPECT_TRUE(captured.log->prints.empty());
        EXPECT_EQ(loaded, captured.log->errors.empty());
        return told + Changes(Tarn::GetPlatform());
    }

    TempFolder folder;
    SettingsSystem system;
};

}  // namespace

TEST(Options, TheDefaultsAreTodaysBehaviour) {
    EXPECT_EQ(Describe(PlatformSettings()), kDefaults);
    for (const Option& option : Options()) {
        EXPECT_EQ(FindOption(option.key), &option);
        EXPECT_EQ(option.yesNo == nullptr, option.number != nullptr) << option.key;
    }
    EXPECT_EQ(FindOption("Volume"), nullptr);
}

// Each source, and each over the one before it key by key: the program's folder, the user's
// own file (missing: nothing), then the hack's switches, the later of two winning.
TEST_F(Sources, EachOverTheOneBeforeKeyByKey) {
    const SourceCase cases[] = {
        {"", nullptr, {}, ""},
        {"# nothing\n", "", {}, ""},
        {"fireworks = 5\nsound = no\nshow_fps = yes\n", nullptr, {}, "fireworks=5 sound=no show_fps=yes"},
        {"",
         "fullscreen = no\nwidth = 800\nheight = 600\nvsync = no\nmax_fps = 30\n",
         {},
         "fullscreen=no width=800 height=600 vsync=no max_fps=30"},
        {"fireworks = 5\nvolume = 40\n", "volume = 60\n", {}, "fireworks=5 volume=60"},
        {"fireworks = 5\nvolume = 40\nflash = 10\n",
         "volume = 60\nflash = 20\n",
         {"--flash", "30"},
         "fireworks=5 volume=60 flash=30"},
        {"sound = no\n", nullptr, {"--sound"}, ""},
        {"", "sound = no\n", {"--no-sound", "-sound"}, ""},
        {"", nullptr, {"--sound", "--no-sound"}, "sound=no"},
        {"", nullptr, {"-fps"}, "show_fps=yes"},
        {"show_fps = yes\n", nullptr, {"--no-fps"}, ""},
        {"flash = 50\n", nullptr, {"--no-flash"}, "flash=0"},
        {"", nullptr, {"--no-flash", "-flash", "70"}, "flash=70"},
        {"", nullptr, {"--fireworks", "12", "-volume", "25"}, "fireworks=12 volume=25"},
        // Not among the switches: the files' keys alone, and the forms a switch does not take.
        {"", nullptr, {"--width", "800", "--volume=5", "--no-volume", "--no-fireworks"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + std::string(" | ") + (c.user ? c.user : "(none)"));
        EXPECT_EQ(Load(c.program, c.user, c.switches), c.expected);
    }
}

// Every bound is taken and one beyond it refused, in the files and on the command line.
TEST_F(Sources, EachBoundTakenAndOneBeyondRefused) {
    const struct {
        const char* key;
        const char* switchName;  // nullptr: the files only
        int low, high;
        const char* expected;
    } bounds[] = {
        {"width", nullptr, 1, 16384, "a whole number of pixels"},
        {"height", nullptr, 1, 16384, "a whole number of pixels"},
        {"max_fps", nullptr, 1, 1000, "a whole number of frames per second"},
        {"fireworks", "--fireworks", 1, 20, "a whole number of firecrackers"},
        {"volume", "--volume", 0, 100, "a whole number of per cent"},
        {"flash", "--flash", 0, 100, "a whole number of per cent"},
    };
    for (const auto& b : bounds)
        for (int value : {b.low - 1, b.low, b.high, b.high + 1}) {
            const std::string key = b.key, text = std::to_string(value);
            const bool inside = value >= b.low && value <= b.high;
            const std::string range = " (expected " + std::string(b.expected) + " from " + std::to_string(b.low) +
                                      " to " + std::to_string(b.high) + ")\n";
            const std::string pair = key + "=" + text;
            const std::string taken = (std::string(" ") + kDefaults + " ").find(" " + pair + " ") == std::string::npos
                                          ? pair
                                          : "";
            EXPECT_EQ(
                Load("", (key + " = " + text + "\n").c_str(), {}),
                inside ? taken : "refused user.cfg:1: bad value '" + text + "' for " + key + range + "fireworks=7")
                << key << " = " << text;
            if (b.switchName == nullptr) continue;
            EXPECT_EQ(
                Load("", nullptr, {b.switchName, text.c_str()}),
                inside ? taken
                       : "refused Command line: bad value '" + text + "' for " + b.switchName + range + "fireworks=7")
                << b.switchName << " " << text;
        }
}

// A bad value in any source: one line naming the file and line, or the switch, and the
// settings in force stay as they were.
TEST_F(Sources, ABadValueInEachSourceIsOneLineAndChangesNothing) {
    const SourceCase cases[] = {
        {"volume = loud\n",
         nullptr,
         {},
         "refused platform.cfg:1: bad value 'loud' for volume (expected a whole number of per cent from 0 to 100)\n"},
        {"volume = 50\n",
         "# mine\nsound = maybe\n",
         {},
         "refused user.cfg:2: bad value 'maybe' for sound (expected yes or no)\n"},
        {"", "show_fps = 1\n", {"--fps"}, "refused user.cfg:1: bad value '1' for show_fps (expected yes or no)\n"},
        {"", "fps = yes\n", {}, "refused user.cfg:1: unknown key 'fps'\n"},
        {"",
         nullptr,
         {"--volume", "loud"},
         "refused Command line: bad value 'loud' for --volume (expected a whole number of per cent from 0 to "
         "100)\n"},
        {"",
         nullptr,
         {"-fireworks", "3.5"},
         "refused Command line: bad value '3.5' for -fireworks (expected a whole number of firecrackers from 1 to "
         "20)\n"},
        {"",
         nullptr,
         {"--flash", "50", "--flash"},
         "refused Command line: no value after --flash (expected a whole number of per cent from 0 to 100)\n"},
        {"",
         nullptr,
         {"--fireworks", "", "--volume", "x"},
         "refused Command line: bad value '' for --fireworks (expected a whole number of firecrackers from 1 to "
         "20)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Load(c.program, c.user, c.switches), c.expected + std::string("fireworks=7"));
    }
}

TEST(Options, HelpAndVersionAloneOnTheCommandLine) {
    auto information = [](std::vector<const char*> argv) {
        argv.insert(argv.begin(), "kiva");
        std::string text;
        return ReadInformationSwitch(static_cast<int>(argv.size()), argv.data(), text) ? text : "(none)";
    };
    // The version line, the copyright line and one line naming the licence, GNU's form.
    const std::string version = information({"--version"});
    EXPECT_EQ(version.substr(0, version.find('\n') + 1), "kiva " KIVA_VERSION "\n");
    const std::string licence = "License MIT ";
    EXPECT_EQ(version.substr(version.find('\n') + 1, version.rfind(licence) - version.find('\n') - 1),
              "Copyright (C) 2026 The Kiva developers\n");
    EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 3) << version;
    EXPECT_EQ(information({"-version"}), version);
    const std::string help = information({"--help"});
    EXPECT_EQ(information({"-help"}), help);
    for (const Option& option : Options()) {
        EXPECT_NE(help.find(std::string("\n  ") + option.key + " "), std::string::npos) << option.key;
        if (option.switchName) {
            const size_t at = help.find(std::string("\n  --") + option.switchName);
            ASSERT_NE(at, std::string::npos) << option.key;
            EXPECT_NE(std::string(" ,").find(help[at + 5 + std::strlen(option.switchName)]), std::string::npos);
        }
    }
    for (const char* text :
         {"1 to 20, default 3", "yes or no, default no", "--flash N, --no-flash", "$XDG_CONFIG_HOME/kiva/platform.cfg"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    for (const std::vector<const char*>& other :
         {std::vector<const char*>{"--help", "--root"}, {"--root", "--version"}, {"/s"}, {"---help"}, {"help"}})
        EXPECT_EQ(information(other), "(none)") << other[0];
}
