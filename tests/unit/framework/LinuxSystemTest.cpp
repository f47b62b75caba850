#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <cerrno>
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
    // Member initialisers run before the constructor's body, so these hold the values from before
    // the change. They are copies because a later setenv may invalidate what getenv returned.
    // Unset and empty are both kept as "".
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    NoDisplay() {
        setenv("DISPLAY", ":4093", 1);
        // With this one left in place, a client could still reach a Wayland compositor although
        // DISPLAY leads nowhere.
        unsetenv("WAYLAND_DISPLAY");
    }
    ~NoDisplay() {
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        // No else is needed: the constructor has already unset it.
        if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    }
};

}  // namespace

TEST(LinuxSystem, ModulePathAndCommandLineNameThisProgram) {
    System* system = Tarn::GetSystem();
    std::string program;
    ASSERT_TRUE(system->GetModulePath(program));
    // Tied to the name of the test executable, so renaming that target means changing this line.
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "unit_framework");
    EXPECT_EQ(program[0], '/');

    // The program's absolute path (quoted when it has blanks), then the arguments.
    std::string line = system->GetProcessCommandLine();
    std::string quoted = program.find(' ') == std::string::npos ? program : '"' + program + '"';
    // rfind from position 0 can match at the very start and nowhere else, which makes this a test
    // for a prefix.
    EXPECT_EQ(line.rfind(quoted, 0), 0u) << line;
    // Needs the program to be started with at least one --gtest flag; without one this fails.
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
    // getcwd gives a path with its links resolved, so the two agree when the temporary folder's
    // path holds no link.
    EXPECT_EQ(std::string(now), folder.path.string());
    EXPECT_FALSE(system->SetCurrentDirectory((folder.path / "missing").c_str()));
    // Must come before TempFolder removes the folder: in a deleted working directory, getcwd
    // fails.
    ASSERT_TRUE(system->SetCurrentDirectory(before));
}

// An X server of the test's own, for the cases where a display answers; gone with the object.
struct ScopedXServer {
    pid_t pid = -1;
    std::string display;
    ScopedXServer() {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(pipe[0]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            const std::string fd = std::to_string(pipe[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x200x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe[1]);
        char number[16] = {};
        ssize_t length = 0;
        while ((length = read(pipe[0], number, sizeof number - 1)) < 0 && errno == EINTR) {
        }
        close(pipe[0]);
        if (length > 0) display = ":" + std::string(number, number + std::strcspn(number, "\n"));
    }
    ~ScopedXServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// Where a failure report lands, for each display (none answers, a Wayland display named, an X
// display that answers) and each helper program SDL hands its box to (none installed, one that
// cannot open a display, one that shows the box). A box counts as shown only where it was;
// what is not shown is on the error stream. The one case left out is an X display with no
// helper: SDL's own box then really shows, and waits for its click.
TEST(LinuxSystem, AReportNoBoxShowedGoesToStandardError) {
    NoDisplay none;
    TempFolder folder;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string ran = (folder.path / "helper-ran").string();
    std::filesystem::create_directories(folder.path / "none");
    std::filesystem::create_directories(folder.path / "failing");
    std::filesystem::create_directories(folder.path / "showing");
    for (const auto& [name, script] :
         {std::pair<std::string, std::string>{"failing/zenity",
                                              "echo \"(zenity:1): Gtk-WARNING **: cannot open display: $DISPLAY\" >&2\n"
                                              "exit 1\n"},
          {"showing/zenity", "exit 0\n"}}) {
        const std::string file = folder.Write(name, "#!/bin/sh\necho ran >> '" + ran + "'\n" + script);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    ScopedXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    enum Display { kNone, kWaylandNamed, kXAnswers };
    enum Helper { kNoHelper, kFailing, kShowing };
    const struct {
        Display display;
        Helper helper;
        bool shown, helperRuns;
    } cases[] = {
        {kNone, kNoHelper, false, false},       {kNone, kFailing, false, false},
        {kNone, kShowing, false, false},        {kWaylandNamed, kNoHelper, false, false},
        {kWaylandNamed, kFailing, false, true}, {kWaylandNamed, kShowing, true, true},
        {kXAnswers, kFailing, false, true},     {kXAnswers, kShowing, true, true},
    };
    const char* helperFolders[] = {"none", "failing", "showing"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << ", helper " << helperFolders[c.helper]);
        std::filesystem::remove(ran);
        setenv("DISPLAY", c.display == kXAnswers ? server.display.c_str() : ":4093", 1);
        if (c.display == kWaylandNamed) setenv("WAYLAND_DISPLAY", "kiva-test-no-such-wayland", 1);
        else unsetenv("WAYLAND_DISPLAY");
        setenv("PATH", (folder.path / helperFolders[c.helper]).c_str(), 1);
        testing::internal::CaptureStderr();
        Tarn::GetSystem()->ShowErrorBox("Something broke.\n", "Application Error");
        const std::string err = testing::internal::GetCapturedStderr();
        setenv("PATH", saved.c_str(), 1);
        EXPECT_EQ(err.find("Application Error\nSomething broke.\n") == std::string::npos, c.shown) << err;
        EXPECT_EQ(std::filesystem::exists(ran), c.helperRuns);
        // What the helper said is still on the error stream.
        if (c.helper == kFailing && c.helperRuns) {
            EXPECT_NE(err.find("cannot open display"), std::string::npos) << err;
        }
    }
}

// The reason is a failure line, as the caller's "Unable to create window" after it is.
TEST(LinuxWindow, CreateFailsWithOneFailureLineThatNamesTheDisplay) {
    NoDisplay none;
    // Two ways to have no display: a name that leads nowhere and no name at all. NoDisplay
    // restores the caller's value after both.
    for (const char* display : {":4093", ""}) {
        SCOPED_TRACE(display);
        if (*display) setenv("DISPLAY", display, 1);
        else unsetenv("DISPLAY");
        CapturedLog captured;
        EXPECT_FALSE(Tarn::GetWindow()->Create("Kiva Application"));
        ASSERT_EQ(captured.log->errors.size(), 1u);
        const std::string& line = captured.log->errors[0];
        if (*display) {
            // SDL's own reason follows this prefix and is not compared, as its wording belongs to
            // the library. The other message has no such part and is compared whole.
            EXPECT_EQ(line.rfind("SDL video could not start on X display \":4093\": ", 0), 0u) << line;
        } else {
            EXPECT_EQ(line, "SDL video could not start: DISPLAY is not set\n");
        }
        // Passes when there is no application; if there is one, its Run has to return false.
        EXPECT_FALSE(Tarn::GetApplication() && Tarn::GetApplication()->Run());
        // Ends each round, so that the second Create does not start from what the first left
        // behind.
        Tarn::CleanUp();
    }
}

// A failure line that errors.txt in the program's folder could not take (an installed copy's
// folder) goes to the user's own errors.txt too; the error stream has every one.
TEST(LinuxSystem, AFailureLineTheFolderCouldNotTakeGoesToTheUsersOwnFile) {
    TempFolder folder;
    const std::string saved[2] = {std::getenv("HOME") ? std::getenv("HOME") : "",
                                  std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : ""};
    // Neither folder exists yet, so writing the line has to create the whole path down to the
    // file.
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
        // The second and third cases use the same file. Without this the third would find four
        // lines in it instead of two.
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(state);
        if (c.stateHome) setenv("XDG_STATE_HOME", c.stateHome, 1);
        else unsetenv("XDG_STATE_HOME");
        testing::internal::CaptureStderr();
        // Two calls, so that a file opened anew for each line would show up: it would hold
        // "second" alone.
        Tarn::GetSystem()->KeepFailureLine("first\n", c.written);
        Tarn::GetSystem()->KeepFailureLine("second\n", c.written);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\n");
        if (c.file.empty()) {
            // The program's folder took the line, so not even an empty folder may appear here.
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
    // Restores both variables; one saved as "" is unset.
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
    // After the loop these two serve just to tell unset from empty; the values put back come from
    // the copies below, because setenv may invalidate the pointers.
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
        // On failure the text is reset, so whatever the call may have left in it does not count.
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
