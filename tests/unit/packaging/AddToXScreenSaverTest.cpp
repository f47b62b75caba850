// kiva-add-to-xscreensaver as a user runs it, on files in a folder of the test's own: its one
// line, the file it writes (whole, through a link, keeping the mode), and its one-line errors.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "AddToXScreenSaver.h"

namespace fs = std::filesystem;

namespace {

const char* const kSystem =
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n";

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class AddToXScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kiva-xss-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root / "home";
        fs::create_directory(home);
        system = root / "XScreenSaver";
        Write(system, kSystem);
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the command; its exit status, with what it said in out and err.
    // settingsOpen: as if the user had xscreensaver-settings open.
    int Run(std::vector<std::string> args, const fs::path& at = {}, bool settingsOpen = false) {
        std::ostringstream said, complained;
        const int status = RunAddToXScreenSaver(args, (at.empty() ? home : at).string(), system.string(), settingsOpen,
                                                said, complained);
        out = said.str();
        err = complained.str();
        return status;
    }

    fs::path root, home, system;
    std::string out, err;
};

TEST_F(AddToXScreenSaverTest, SaysInOneLineWhatItDidEachTime) {
    const std::string file = (home / ".xscreensaver").string();
    const struct {
        std::vector<std::string> args;
        std::string said;
        bool there;
    } steps[] = {
        {{}, "Made " + file + ": XScreenSaver's own programs, with Kiva at the end.\n", true},
        {{}, "Kiva is in the programs of " + file + " already; nothing changed.\n", true},
        {{"--remove"},
         "Removed " + file + ": kiva-add-to-xscreensaver had made it, and it was unchanged since.\n",
         false},
        {{"--remove"}, "There is no " + file + "; nothing changed.\n", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.said);
        EXPECT_EQ(Run(step.args), 0);
        EXPECT_EQ(out, step.said);
        EXPECT_EQ(err, "");
        EXPECT_EQ(fs::exists(file), step.there);
    }

    Write(file, "lock: False\nprograms: \\\n  maze --root \\n\\\n\n");
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(out, "Added Kiva to the programs of " + file + ".\n");
    EXPECT_EQ(Run({"--remove"}), 0);
    EXPECT_EQ(out, "Took Kiva out of the programs of " + file + ".\n");
    EXPECT_EQ(Read(file), "lock: False\nprograms: \\\n  maze --root \\n\\\n\n");
    EXPECT_EQ(Run({"--remove"}), 0);
    EXPECT_EQ(out, "Kiva is not in the programs of " + file + "; nothing changed.\n");

    // An open settings dialog would write its old list back over the change.
    const std::string restart =
        " Close xscreensaver-settings and start it again: open, it keeps the list it read, and writes that back.\n";
    EXPECT_EQ(Run({}, {}, true), 0);
    EXPECT_EQ(out, "Added Kiva to the programs of " + file + "." + restart);
    EXPECT_EQ(Run({}, {}, true), 0);
    EXPECT_EQ(out, "Kiva is in the programs of " + file + " already; nothing changed.\n");

    Write(file, "programs: \\\n-  GL: kiva --root \\n\\\n\n");
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(out, "Kiva is in the programs of " + file +
                       " already, turned off (a leading -): tick it in xscreensaver-settings; nothing changed.\n");
}

// A dotfile kept elsewhere and linked: the file it leads to is written, the link stays. The
// file keeps its permissions, and nothing is left beside it.
TEST_F(AddToXScreenSaverTest, WritesThroughALinkAndKeepsTheMode) {
    const fs::path kept = root / "dotfiles" / "xscreensaver";
    fs::create_directory(kept.parent_path());
    Write(kept, "programs: \\\n  maze --root \\n\\\n\n");
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    fs::create_symlink(kept, home / ".xscreensaver");

    ASSERT_EQ(Run({}), 0) << err;
    EXPECT_TRUE(fs::is_symlink(home / ".xscreensaver"));
    EXPECT_NE(Read(kept).find("kiva --root"), std::string::npos);
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(kept.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

TEST_F(AddToXScreenSaverTest, BadInputIsOneLineAndChangesNothing) {
    const std::string file = (home / ".xscreensaver").string();
    const std::string name = "kiva-add-to-xscreensaver: ";

    EXPECT_EQ(Run({"--rmove"}), 2);
    EXPECT_EQ(err, name + "unknown option '--rmove' (usage: kiva-add-to-xscreensaver [--remove])\n");

    // No folder to write into.
    EXPECT_EQ(Run({}, root / "gone"), 1);
    EXPECT_EQ(err,
              name + "cannot write " + (root / "gone" / ".xscreensaver").string() + ": No such file or directory\n");

    // No system list to start from.
    fs::remove(system);
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err,
              name + "cannot read " + system.string() + ": No such file or directory (is xscreensaver installed?)\n");
    EXPECT_FALSE(fs::exists(file));
    Write(system, "*timeout: 0:10:00\n");
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err, name + system.string() + ": it has no programs: list\n");

    // Not a file to read, and never waited on: a folder, a FIFO.
    fs::create_directory(file);
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err, name + file + " is not a regular file\n");
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(Run({"--remove"}), 1);
    EXPECT_EQ(err, name + file + " is not a regular file\n");
    fs::remove(file);

    // A list it cannot read is left as it is.
    const std::string twice = "programs: maze --root \\n\nprograms: qix --root \\n\n";
    Write(file, twice);
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err, name + file + ": line 2: a second programs: (the first is on line 1); keep one; nothing changed\n");
    EXPECT_EQ(Read(file), twice);
    Write(file, std::string("programs: \\\n  maze\0 --root \\n\n", 30));
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err, name + file + " holds a NUL byte: not a text file\n");

    // The system's own file is never the one written.
    fs::remove(file);
    fs::create_symlink(system, file);
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(err, name + file + " is the system's file; it is not edited\n");
    EXPECT_EQ(Read(system), "*timeout: 0:10:00\n");
}

// The dialog is found by its program's name among this user's processes.
TEST_F(AddToXScreenSaverTest, FindsAnOpenSettingsDialog) {
    EXPECT_FALSE(SettingsDialogOpen());
    const fs::path dialog = root / "xscreensaver-settings";
    fs::copy_file("/bin/sleep", dialog);
    // The pipe closes as the child's exec takes place: then it bears the dialog's name.
    int execed[2];
    ASSERT_EQ(pipe2(execed, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(dialog.c_str(), dialog.c_str(), "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(execed[1]);
    char byte;
    EXPECT_EQ(read(execed[0], &byte, 1), 0);
    close(execed[0]);
    const bool seen = SettingsDialogOpen();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(SettingsDialogOpen());
}

}  // namespace
