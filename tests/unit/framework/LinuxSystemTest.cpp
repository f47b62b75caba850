#include <gtest/gtest.h>
#include <unistd.h>
#include <climits>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <string>
#include "FrameworkTestSupport.h"
#include "framework/linux/HackMode.h"
#include "framework/linux/LinuxBackend.h"

namespace {

// Points the X and Wayland clients at nothing for one test.
struct NoDisplay {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    NoDisplay() {
        setenv("DISPLAY", ":4093", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    ~NoDisplay() {
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    }
};

}  // namespace

TEST(LinuxSystem, ModulePathAndCommandLineNameThisProgram) {
    System* system = Tarn::GetSystem();
    std::string program;
    ASSERT_TRUE(system->GetModulePath(program));
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "unit_framework");
    EXPECT_EQ(program[0], '/');

    // The program's absolute path (quoted when it has blanks), then the arguments.
    std::string line = system->GetProcessCommandLine();
    std::string quoted = program.find(' ') == std::string::npos ? program : '"' + program + '"';
    EXPECT_EQ(line.rfind(quoted, 0), 0u) << line;
    EXPECT_NE(line.find(" --gtest"), std::string::npos) << line;
}

TEST(LinuxSystem, SetCurrentDirectoryChangesIt) {
    TempFolder folder;
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    System* system = Tarn::GetSystem();
    EXPECT_TRUE(system->SetCurrentDirectory(folder.path.c_str()));
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), folder.path.string());
    EXPECT_FALSE(system->SetCurrentDirectory((folder.path / "missing").c_str()));
    ASSERT_TRUE(system->SetCurrentDirectory(before));
}

TEST(LinuxSystem, WithoutADisplayTheReportGoesToStandardError) {
    NoDisplay none;
    System* system = Tarn::GetSystem();
    EXPECT_FALSE(system->FindTopLevelWindow("Kiva Application"));
    testing::internal::CaptureStderr();
    system->ShowErrorBox("Something broke.\n", "Application Error");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Application Error"), std::string::npos) << err;
    EXPECT_NE(err.find("Something broke."), std::string::npos) << err;
}

// The reason is a failure line, as the caller's "Unable to create window" after it is.
TEST(LinuxWindow, CreateFailsWithOneFailureLineThatNamesTheDisplay) {
    NoDisplay none;
    for (const char* display : {":4093", ""}) {
        SCOPED_TRACE(display);
        if (*display) setenv("DISPLAY", display, 1);
        else unsetenv("DISPLAY");
        CapturedLog captured;
        EXPECT_FALSE(Tarn::GetWindow()->Create("Kiva Application"));
        ASSERT_EQ(captured.log->errors.size(), 1u);
        const std::string& line = captured.log->errors[0];
        if (*display) {
            EXPECT_EQ(line.rfind("SDL video could not start on X display \":4093\": ", 0), 0u) << line;
        } else {
            EXPECT_EQ(line, "SDL video could not start: DISPLAY is not set\n");
        }
        EXPECT_FALSE(Tarn::GetApplication() && Tarn::GetApplication()->Run());
        Tarn::CleanUp();
    }
}

// A failure line that errors.txt in the program's folder could not take (an installed copy's
// folder) goes to the user's own errors.txt too; the error stream has every one.
TEST(LinuxSystem, AFailureLineTheFolderCouldNotTakeGoesToTheUsersOwnFile) {
    TempFolder folder;
    const std::string saved[2] = {std::getenv("HOME") ? std::getenv("HOME") : "",
                                  std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : ""};
    const std::string home = (folder.path / "home").string();
    const std::string state = (folder.path / "state").string();
    setenv("HOME", home.c_str(), 1);
    struct Case {
        const char* what;
        const char* stateHome;  // nullptr: unset
        bool written;
        std::string file;  // "" when no file of the user's may be touched
    } cases[] = {
        {"XDG_STATE_HOME", state.c_str(), false, state + "/kiva/errors.txt"},
        {"the default under the home folder", nullptr, false, home + "/.local/state/kiva/errors.txt"},
        {"a relative XDG_STATE_HOME, as good as none", "state", false, home + "/.local/state/kiva/errors.txt"},
        {"a line the folder took", state.c_str(), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(state);
        if (c.stateHome) setenv("XDG_STATE_HOME", c.stateHome, 1);
        else unsetenv("XDG_STATE_HOME");
        testing::internal::CaptureStderr();
        Tarn::GetSystem()->KeepFailureLine("first\n", c.written);
        Tarn::GetSystem()->KeepFailureLine("second\n", c.written);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\n");
        if (c.file.empty()) {
            EXPECT_FALSE(std::filesystem::exists(state));
            EXPECT_FALSE(std::filesystem::exists(home));
            continue;
        }
        std::ifstream in(c.file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\nsecond\n");
        // Made for the user alone, as the base folders are.
        EXPECT_EQ(std::filesystem::status(c.file.substr(0, c.file.rfind('/'))).permissions(),
                  std::filesystem::perms::owner_all);
    }
    for (int i = 0; i < 2; ++i) {
        const char* variable = i == 0 ? "HOME" : "XDG_STATE_HOME";
        if (saved[i].empty()) unsetenv(variable);
        else setenv(variable, saved[i].c_str(), 1);
    }
}

// The mode's services are put in force once, by EnterHackMode: each is asked for after it.
TEST(LinuxSystem, AHackMixesItsProcessIntoTheSeedAndGetsNoKeys) {
    const char* plain[] = {"kiva", "/s"};
    EnterHackMode(2, plain);
    EXPECT_EQ(Tarn::GetSystem()->RandomSeedSalt(), 0u);
    EXPECT_TRUE(Tarn::GetInput()->KeysReachListeners());
    const char* hack[] = {"kiva", "--root"};
    EnterHackMode(2, hack);
    const unsigned salt = Tarn::GetSystem()->RandomSeedSalt();
    EXPECT_NE(salt, 0u);
    EXPECT_EQ(salt, static_cast<unsigned>(getpid()) * 2654435761u);
    // The saver holds the keyboard.
    EXPECT_FALSE(Tarn::GetInput()->KeysReachListeners());
    EnterHackMode(2, plain);
}

// XDG's rule: XDG_CONFIG_HOME when it is an absolute path, else ~/.config; no home, no file.
TEST(LinuxSystem, TheUsersSettingsFileFollowsXdg) {
    const struct {
        const char* config;  // nullptr: unset
        const char* home;
        const char* path;  // nullptr: none
    } cases[] = {
        {"/tmp/config", "/home/ada", "/tmp/config/kiva/platform.cfg"},
        {nullptr, "/home/ada", "/home/ada/.config/kiva/platform.cfg"},
        {"", "/home/ada", "/home/ada/.config/kiva/platform.cfg"},
        {"config", "/home/ada", "/home/ada/.config/kiva/platform.cfg"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
        {"/etc/xdg", nullptr, "/etc/xdg/kiva/platform.cfg"},
    };
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig ? savedConfig : "", home = savedHome ? savedHome : "";
    auto put = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    for (const auto& c : cases) {
        put("XDG_CONFIG_HOME", c.config);
        put("HOME", c.home);
        std::string path = "(none)";
        if (!Tarn::GetSystem()->GetUserSettingsPath(path)) path = "(none)";
        EXPECT_EQ(path, c.path ? c.path : "(none)")
            << (c.config ? c.config : "unset") << ", " << (c.home ? c.home : "unset");
    }
    put("XDG_CONFIG_HOME", savedConfig ? config.c_str() : nullptr);
    put("HOME", savedHome ? home.c_str() : nullptr);
}

// Only the package's own program, in its own folder, is told how the package's conffile comes back.
TEST(LinuxSystem, AMissingPlatformIsGivenThePackagesHintOnlyUnderThePackage) {
    const std::string hint =
        "A deleted /etc/kiva/platform.cfg comes back with: sudo apt-get install --reinstall -o "
        "Dpkg::Options::=--force-confmiss kiva";
    EXPECT_EQ(PackagedPlatformHint("/usr/lib/kiva/kiva"), hint);
    for (const char* program : {"/usr/lib/kiva2/kiva", "/usr/lib/kiv/kiva", "/usr/lib/kiva/bin/kiva", "/opt/kiva/kiva",
                                "/home/ada/kiva/build/bin/kiva", "kiva", ""})
        EXPECT_EQ(PackagedPlatformHint(program), "") << program;
    // This test program is no package's.
    EXPECT_EQ(Tarn::GetSystem()->MissingPlatformHint(), "");
}
