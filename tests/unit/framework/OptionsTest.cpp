#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "FrameworkTestSupport.h"
#include "app/KivaOptions.h"
#include "framework/linux/HackMode.h"

namespace {

// Today's behaviour, as the options' defaults must keep it.
const char* const kDefaults =
    "fullscreen=yes width=1280 height=720 vsync=yes max_fps=60 fireworks=3 sound=yes volume=100 flash=100 "
    "show_fps=no";

// Writes the settings in the table's order with one space between pairs. One test compares this
// with kDefaults exactly, so an option added, moved or renamed in the table needs the same change
// there.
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
    // The spaces around both texts let a pair be sought whole: volume=10 is not found where
    // volume=100 stands, because its closing space is part of the search.
    std::string all = " " + Describe(settings) + " ", defaults = std::string(" ") + kDefaults + " ", changes;
    size_t start = 1;
    while (start < all.size()) {
        // The trailing space added above closes the last pair too, so find succeeds on each turn
        // and start ends at all.size().
        const size_t end = all.find(' ', start);
        const std::string pair = all.substr(start, end - start);
        if (defaults.find(" " + pair + " ") == std::string::npos) changes += (changes.empty() ? "" : " ") + pair;
        start = end + 1;
    }
    return changes;
}

// Made while the program's statics are built, in whichever order the files' statics run: the
// defaults must be there all the same (the application object's construction reads them).
const PlatformSettings kMadeAtStaticInitialisation;

// The user's file where the test puts it, and a hack's command line.
class SettingsSystem : public QuietSystem {
public:
    bool GetUserSettingsPath(std::string& path) override {
        path = userFile;
        return !userFile.empty();
    }
    void ApplyDefaultSettings(PlatformSettings& settings) override {
        if (hackDefaults) ApplyHackDefaults(Mode(), settings);
    }
    bool ApplyCommandLineSettings(PlatformSettings& settings, std::string& fault) override {
        return ApplyHackSettings(Mode(), settings, fault);
    }

    std::string userFile;
    std::vector<const char*> way = {"--root"};  // how the saver started it
    bool hackDefaults = false;                  // false: as the display has them
    std::vector<const char*> switches;

private:
    HackMode Mode() const {
        std::vector<const char*> argv = {"kiva"};
        argv.insert(argv.end(), way.begin(), way.end());
        argv.insert(argv.end(), switches.begin(), switches.end());
        return ReadHackMode(static_cast<int>(argv.size()), argv.data(), nullptr);
    }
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
    // The system is registered by address; the destructor takes it back before the member is
    // destroyed, so Tarn keeps no dangling pointer.
    Sources() { Tarn::SetSystem(&system); }
    ~Sources() override { Tarn::SetSystem(nullptr); }

    // Loads the three sources over settings a first load left at fireworks=7, and tells what
    // came of it: the settings' changes from the defaults, or the lines said and the settings
    // in force after the refusal.
    std::string Load(const std::string& program, const char* user, std::vector<const char*> switches) {
        system.userFile.clear();
        system.switches.clear();
        EXPECT_TRUE(Tarn::LoadPlatform(folder.Write("before.cfg", "fireworks = 7\n").c_str()));
        // Nothing here creates the folder none, so this path is set but has no file behind it.
        system.userFile = user ? folder.Write("user.cfg", user) : (folder.path / "none/platform.cfg").string();
        system.switches = switches;
        CapturedLog captured;
        const bool loaded = Tarn::LoadPlatform(folder.Write("platform.cfg", program).c_str());
        std::string told = loaded ? "" : "refused ";
        // Joining an empty name leaves a separator at the end, so cutting this prefix turns a full
        // path into user.cfg:1 and keeps the temporary folder out of the expected texts.
        const std::string inFolder = (folder.path / "").string();
        // The fault is a failure line, as the caller's line after it is.
        for (const std::string& line : captured.log->errors)
            told += line.rfind(inFolder, 0) == 0 ? line.substr(inFolder.size()) : line;
        EXPECT_TRUE(captured.log->prints.empty());
        EXPECT_EQ(loaded, captured.log->errors.empty());
        // After a success fireworks=7 must be gone unless a source sets it, because a load starts
        // from the defaults and not from the settings in force. After a refusal it is the one
        // change left.
        return told + Changes(Tarn::GetPlatform());
    }

    TempFolder folder;
    SettingsSystem system;
};

}  // namespace

TEST(Options, TheDefaultsAreTodaysBehaviour) {
    EXPECT_EQ(Describe(PlatformSettings()), kDefaults);
    EXPECT_EQ(Describe(kMadeAtStaticInitialisation), kDefaults);
    for (const Option& option : Options()) EXPECT_EQ(FindOption(option.key), &option);
    EXPECT_EQ(FindOption("Volume"), nullptr);
}

// The framework's rows, then the application's, each once, in the order they were given; the
// application's page entry for the framework's max_fps completes that row instead of adding one.
TEST(Options, TheApplicationsRowsFollowTheFrameworksOnceEachInTheirOrder) {
    std::vector<std::string> keys, framework;
    for (const Option& option : Options()) {
        keys.push_back(option.key);
        // The framework's rows set a field of its own, one each; the application's are kept by key.
        if (option.yesNo || option.number) framework.push_back(option.key);
        EXPECT_FALSE(option.yesNo && option.number) << option.key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"fullscreen", "width", "height", "vsync", "max_fps", "fireworks", "sound",
                                              "volume", "flash", "show_fps"}));
    EXPECT_EQ(framework, (std::vector<std::string>{"fullscreen", "width", "height", "vsync", "max_fps"}));

    const Option* frameRate = FindOption("max_fps");
    ASSERT_NE(frameRate, nullptr);
    EXPECT_STREQ(frameRate->pageLabel, "Frame rate");
    EXPECT_STREQ(frameRate->inverse.name, "delay");
    EXPECT_EQ(frameRate->number, &PlatformSettings::maxFps);  // still the framework's, range and all
    EXPECT_EQ(frameRate->high, 1000);
    for (const Option* own : {&KivaOptions::kFireworks, &KivaOptions::kSound, &KivaOptions::kVolume,
                              &KivaOptions::kFlash, &KivaOptions::kShowFps}) {
        const Option* row = FindOption(own->key);
        ASSERT_NE(row, nullptr) << own->key;
        EXPECT_EQ(row->help, own->help);
        // The application's own row and the table's read the same value.
        PlatformSettings settings;
        SetOption(*row, own->high, settings);
        EXPECT_EQ(settings.Get(*own), own->high) << own->key;
        EXPECT_EQ(settings.values.size(), 1u);
    }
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
        // Not among the switches: the files' keys alone, and the forms a switch does not take
        // (GNU's --name=value it does take).
        {"", nullptr, {"--width", "800", "--volume=5", "--no-volume", "--no-fireworks"}, "volume=5"},
        {"",
         nullptr,
         {"--fireworks=12", "-flash=7", "--fps=yes", "--sound=no"},
         "fireworks=12 sound=no flash=7 show_fps=yes"},
        {"show_fps = yes\n", nullptr, {"--fps=no", "--width=800", "--no-max-fps", "--max_fps", "30"}, ""},
        // The frame rate: frames a second, or XScreenSaver's microseconds between frames (0: no
        // limit but vsync's, the top of the range; faster than the top is the top).
        {"max_fps = 30\n", nullptr, {}, "max_fps=30"},
        {"max_fps = 30\n", nullptr, {"--max-fps", "120"}, "max_fps=120"},
        {"", "max_fps = 30\n", {"--max-fps=1000"}, "max_fps=1000"},
        {"", nullptr, {"-delay", "20000"}, "max_fps=50"},
        {"", nullptr, {"--delay=30000"}, "max_fps=33"},
        {"", nullptr, {"--delay", "16667"}, ""},
        {"", nullptr, {"-delay", "0"}, "max_fps=1000"},
        {"", nullptr, {"-delay", "999"}, "max_fps=1000"},
        {"", nullptr, {"-delay", "1000000"}, "max_fps=1"},
        {"", nullptr, {"-delay", "666667"}, "max_fps=1"},
        {"", nullptr, {"-delay", "20000", "--max-fps", "25"}, "max_fps=25"},
        {"", nullptr, {"--max-fps", "25", "-delay", "100000"}, "max_fps=10"},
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
        {"max_fps", "--max-fps", 1, 1000, "a whole number of frames per second"},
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
        {"",
         nullptr,
         {"--volume=loud"},
         "refused Command line: bad value 'loud' for --volume (expected a whole number of per cent from 0 to "
         "100)\n"},
        {"",
         nullptr,
         {"--fireworks=", "5"},
         "refused Command line: bad value '' for --fireworks (expected a whole number of firecrackers from 1 to "
         "20)\n"},
        {"", nullptr, {"--fps=1"}, "refused Command line: bad value '1' for --fps (expected yes or no)\n"},
        {"", nullptr, {"--no-sound=yes"}, "refused Command line: --no-sound takes no value (found 'yes')\n"},
        {"",
         nullptr,
         {"-delay", "1000001"},
         "refused Command line: bad value '1000001' for -delay (expected a whole number of microseconds between "
         "frames from 0 to 1000000)\n"},
        {"",
         nullptr,
         {"--delay=-1"},
         "refused Command line: bad value '-1' for --delay (expected a whole number of microseconds between "
         "frames from 0 to 1000000)\n"},
        {"",
         nullptr,
         {"--max-fps", "60", "-delay"},
         "refused Command line: no value after -delay (expected a whole number of microseconds between frames "
         "from 0 to 1000000)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Load(c.program, c.user, c.switches), c.expected + std::string("fireworks=7"));
    }
}

// Started by a saver, the sound is off unless a file or a switch asks for it, and its preview
// is silent whatever they ask; started as the display, it is on as ever.
TEST_F(Sources, AHacksSoundIsAskedForAndThePreviewIsSilent) {
    const struct {
        std::vector<const char*> way;
        SourceCase sources;
    } cases[] = {
        {{"--root"}, {"", nullptr, {}, "sound=no"}},
        {{"--root"}, {"", "sound = yes\n", {}, ""}},
        {{"--root"}, {"sound = yes\n", nullptr, {}, ""}},
        {{"--root"}, {"", nullptr, {"--sound"}, ""}},
        {{"-root"}, {"", nullptr, {"--sound=yes", "--volume", "40"}, "volume=40"}},
        {{"--root"}, {"", "sound = yes\n", {"--no-sound"}, "sound=no"}},
        {{"--root"}, {"fireworks = 5\n", nullptr, {}, "fireworks=5 sound=no"}},
        {{"--window-id", "0x2a"}, {"", nullptr, {}, "sound=no"}},
        {{"--window-id", "0x2a"}, {"sound = yes\n", "sound = yes\n", {"--sound"}, "sound=no"}},
        {{"--root", "--window-id=42"}, {"", nullptr, {"--sound", "--volume", "50"}, "sound=no volume=50"}},
        {{}, {"", nullptr, {}, ""}},
        {{"/s"}, {"sound = no\n", nullptr, {}, "sound=no"}},
    };
    system.hackDefaults = true;
    for (const auto& c : cases) {
        system.way = c.way;
        SCOPED_TRACE((c.way.empty() ? "(none)" : c.way[0]) + std::string(" | ") + c.sources.program + " | " +
                     (c.sources.user ? c.sources.user : "(none)"));
        EXPECT_EQ(Load(c.sources.program, c.sources.user, c.sources.switches), c.sources.expected);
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
    EXPECT_EQ(information({"-h"}), help);
    for (const Option& option : Options()) {
        EXPECT_NE(help.find(std::string("\n  ") + option.key + " "), std::string::npos) << option.key;
        if (option.switchName) {
            const size_t at = help.find(std::string("\n  --") + option.switchName);
            ASSERT_NE(at, std::string::npos) << option.key;
            EXPECT_NE(std::string(" ,").find(help[at + 5 + std::strlen(option.switchName)]), std::string::npos);
        }
    }
    for (const char* text :
         {"1 to 20, default 3", "yes or no, default no", "--flash N, --no-flash", "$XDG_CONFIG_HOME/kiva/platform.cfg",
          "--delay N               max_fps = 1000000 / N (0: 1000)\n", "--NAME=VALUE",
          "with --root: default no; with --window-id (the preview): always no"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    for (const std::vector<const char*>& other : {std::vector<const char*>{"--help", "--root"},
                                                  {"--root", "--version"},
                                                  {"/s"},
                                                  {"---help"},
                                                  {"help"},
                                                  {"--h"},
                                                  {"-h", "--root"},
                                                  {"--help=yes"}})
        EXPECT_EQ(information(other), "(none)") << other[0];
}
