#include "AppFakes.h"
#include "app/DefaultDebuggers.h"
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <iostream>
#include "framework/linux/LinuxBackend.h"

namespace {

class SinkTest : public FrameworkFakes {
protected:
    // The sink opens errors.txt by a relative name, so this folder also becomes the working
    // directory. Without a fresh one, text left by one test would be appended to by the next.
    TempFolder folder;
};

TEST_F(SinkTest, Win32SinkAppendsFailuresToErrorsTxtCreatingItWhenMissing) {
    DefaultWin32Debugger sink;
    ASSERT_FALSE(std::filesystem::exists("errors.txt"));
    sink.PrintError("Unable to create window\n");
    EXPECT_EQ(ReadFile("errors.txt"), "Unable to create window\n");
    sink.PrintError("*** %s failed! %d\n", "waveOutWrite", 3);
    EXPECT_EQ(ReadFile("errors.txt"), "Unable to create window\n*** waveOutWrite failed! 3\n");
    EXPECT_TRUE(system.debugOutput.empty());
}

TEST_F(SinkTest, Win32SinkKeepsWhatAnEarlierRunLeft) {
    { std::ofstream("errors.txt") << "from last time\n"; }
    // The block above has closed its stream, so the earlier text is on disk before the sink
    // appends to it.
    DefaultWin32Debugger sink;
    sink.PrintError("again\n");
    EXPECT_EQ(ReadFile("errors.txt"), "from last time\nagain\n");
}

TEST_F(SinkTest, Win32SinkSendsProgressToTheDebuggerOutputOnly) {
    DefaultWin32Debugger sink;
    sink.Print("Window is displayed.\n");
    // One call holding five line ends must arrive as one entry: the formatted text is passed on
    // whole, not split into lines.
    sink.Print("px = %f;\npy = %f;\npz = %f;\nrx = %f;\nry = %f;\n", -3.0, -0.8, 7.0, -17.0, 20.0);
    EXPECT_EQ(system.debugOutput,
              (std::vector<std::string>{
                  "Window is displayed.\n",
                  "px = -3.000000;\npy = -0.800000;\npz = 7.000000;\nrx = -17.000000;\nry = 20.000000;\n"}));
    EXPECT_FALSE(std::filesystem::exists("errors.txt"));
}

TEST_F(SinkTest, Win32SinkCutsLinesLongerThanItsBuffer) {
    DefaultWin32Debugger sink;
    const std::string longLine(5000, 'x');
    sink.Print("%s\n", longLine.c_str());
    sink.PrintError("%s\n", longLine.c_str());
    // Each formatted text is 5001 characters long. The first 1023 are kept, and the newline at the
    // end is lost with the rest.
    ASSERT_EQ(system.debugOutput.size(), 1u);
    EXPECT_EQ(system.debugOutput[0], std::string(1023, 'x'));
    EXPECT_EQ(ReadFile("errors.txt"), std::string(1023, 'x'));
    // A line that just fits is whole.
    std::filesystem::remove("errors.txt");
    // 1022 characters and the newline make exactly 1023, the longest text kept whole.
    sink.PrintError("%s\n", std::string(1022, 'y').c_str());
    EXPECT_EQ(ReadFile("errors.txt"), std::string(1022, 'y') + "\n");
}

TEST_F(SinkTest, Win32SinkHandsEachFailureLineOnSayingWhetherErrorsTxtTookIt) {
    DefaultWin32Debugger sink;
    sink.PrintError("kept %d\n", 1);
    // The first call created the file, which has to go before a directory can take its name.
    std::filesystem::remove("errors.txt");
    std::filesystem::create_directory("errors.txt");  // a folder in its place cannot be opened for appending
    sink.PrintError("not kept here\n");
    EXPECT_TRUE(std::filesystem::is_directory("errors.txt"));
    // A line is handed on even when the file could not take it; the flag beside it tells the two
    // outcomes apart.
    EXPECT_EQ(system.keptLines,
              (std::vector<std::pair<std::string, bool>>{{"kept 1\n", true}, {"not kept here\n", false}}));
    sink.Print("progress\n");  // progress lines are not handed on
    EXPECT_EQ(system.keptLines.size(), 2u);
}

// With the system this program runs on (Linux), not a fake.
TEST(Win32SinkOnLinux, EveryFailureLineReachesStandardErrorWhereverErrorsTxtIs) {
    Tarn::SetSystem(nullptr);
    TempFolder folder;  // and the working directory
    DefaultWin32Debugger sink;
    testing::internal::CaptureStderr();
    sink.PrintError("Unable to create window\n");
    // A folder in the file's place: as an installed copy's folder, errors.txt cannot be had.
    std::filesystem::remove("errors.txt");
    std::filesystem::create_directory("errors.txt");
    sink.PrintError("*** %s failed!\n", "waveOutOpen");
    sink.Print("Creating window...\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to create window\nFailure lines cannot be written to " + folder.File("errors.txt") +
                  ": Is a directory\n*** waveOutOpen failed!\nCreating window...\n");
}

// One environment variable for one test.
struct ScopedVariable {
    std::string name, saved;
    bool was;
    ScopedVariable(const char* variable, const std::string& value)
        : name(variable), saved(std::getenv(variable) ? std::getenv(variable) : ""), was(std::getenv(variable)) {
        setenv(variable, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (was) setenv(name.c_str(), saved.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// The system's tree for one test: a scratch folder stands for /usr.
struct ScopedSystemFolder {
    std::string saved = SystemFolder();
    explicit ScopedSystemFolder(const std::filesystem::path& folder) { SystemFolder() = folder.string(); }
    ~ScopedSystemFolder() { SystemFolder() = saved; }
};

// A program in the system's tree (the package's /usr/lib/kiva, or the tree itself) writes
// nothing there, whoever runs it: its lines go to the user's own file. A copy installed into
// a folder of the user's keeps them in its folder first, as a folder that only looks like the
// tree's does.
TEST(Win32SinkOnLinux, AProgramInTheSystemsTreeKeepsItsFailureLinesInTheUsersOwnFile) {
    Tarn::SetSystem(nullptr);
    TempFolder scratch;
    const std::filesystem::path tree = scratch.path / "usr";
    const ScopedSystemFolder system(tree);
    const ScopedVariable state("XDG_STATE_HOME", (scratch.path / "state").string());
    const std::filesystem::path userFile = scratch.path / "state" / "kiva" / "errors.txt";
    const struct {
        std::filesystem::path folder;
        bool keptInFolder;
    } cases[] = {
        {tree / "lib" / "kiva", false},
        {tree, false},
        {tree / "local" / "games", false},
        {scratch.path / "usrlocal" / "kiva", true},  // beside the tree, not in it
        {scratch.path / "home" / "ada" / "kiva", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        std::filesystem::remove_all(scratch.path / "state");
        std::filesystem::create_directories(c.folder);
        std::filesystem::current_path(c.folder);
        DefaultWin32Debugger sink;
        testing::internal::CaptureStderr();
        sink.PrintError("Unable to create window\n");
        sink.PrintError("*** waveOutOpen failed!\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to create window\n*** waveOutOpen failed!\n");
        EXPECT_EQ(std::filesystem::exists(c.folder / "errors.txt"), c.keptInFolder);
        EXPECT_EQ(std::filesystem::exists(userFile), !c.keptInFolder);
        EXPECT_EQ(ReadFile(c.keptInFolder ? (c.folder / "errors.txt").string() : userFile.string()),
                  "Unable to create window\n*** waveOutOpen failed!\n");
        std::filesystem::current_path(scratch.path);
    }
}

// A file system that is full, where the test may make one (root): a tmpfs of one page, filled.
struct FullFileSystem {
    std::filesystem::path folder;
    bool mounted = false;
    explicit FullFileSystem(const std::filesystem::path& where) : folder(where) {
        std::filesystem::create_directories(folder);
        if (mount("kiva-full", folder.c_str(), "tmpfs", 0, "size=4k") != 0) return;
        mounted = true;
        std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
        const std::string page(8192, 'x');
        if (filler) {
            std::fwrite(page.data(), 1, page.size(), filler);
            std::fclose(filler);
        }
        // Its file exists, and nothing more fits.
        std::fclose(std::fopen((folder / "errors.txt").c_str(), "a"));
    }
    ~FullFileSystem() {
        if (mounted) umount2(folder.c_str(), MNT_DETACH);
    }
};

// errors.txt that is no file to append to (a FIFO, whose open would wait for a reader; a folder;
// a device; a full file system) never holds up a failure: it is named once on the error stream,
// and every line still reaches the error stream and the user's own file. The same for the user's
// own file.
TEST(Win32SinkOnLinux, ALogThatCannotBeWrittenIsNamedOnceAndNeverWaitedOn) {
    Tarn::SetSystem(nullptr);
    TempFolder scratch;
    const ScopedVariable state("XDG_STATE_HOME", (scratch.path / "state").string());
    const std::filesystem::path stateFolder = scratch.path / "state" / "kiva";
    const std::filesystem::path full = scratch.path / "full";
    enum Where { kFolder, kUsersFile };
    const struct {
        const char* what;
        Where where;
        std::function<bool(const std::filesystem::path&)> make;  // false: cannot be made here
        std::string reason;
    } cases[] = {
        {"a FIFO", kFolder, [](const std::filesystem::path& p) { return mkfifo(p.c_str(), 0666) == 0; },
         "No such device or address"},
        {"a folder", kFolder, [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); },
         "Is a directory"},
        {"a device", kFolder, [](const std::filesystem::path& p) { return symlink("/dev/full", p.c_str()) == 0; },
         "not a regular file"},
        {"a full file system", kFolder,
         [&](const std::filesystem::path& p) { return symlink((full / "errors.txt").c_str(), p.c_str()) == 0; },
         "No space left on device"},
        {"the user's own file a FIFO", kUsersFile,
         [](const std::filesystem::path& p) { return mkfifo(p.c_str(), 0666) == 0; }, "No such device or address"},
    };
    const FullFileSystem fullFileSystem(full);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "a full file system" && !fullFileSystem.mounted) {
            std::cout << "left out: " << c.what << " (no tmpfs can be mounted here)\n";
            continue;
        }
        const std::filesystem::path folder = scratch.path / (std::string("program-") + c.what);
        std::filesystem::create_directories(folder);
        std::filesystem::remove_all(stateFolder);
        std::filesystem::create_directories(stateFolder);
        std::filesystem::current_path(folder);
        // The program's folder refuses the line in the first cases; in the last one it is in the
        // system's tree, and the user's file is the one that cannot take it.
        const ScopedSystemFolder system(c.where == kUsersFile ? folder : scratch.path / "usr");
        const std::filesystem::path log = c.where == kFolder ? folder / "errors.txt" : stateFolder / "errors.txt";
        ASSERT_TRUE(c.make(log));
        DefaultWin32Debugger sink;
        testing::internal::CaptureStderr();
        sink.PrintError("Unable to create window\n");
        sink.PrintError("*** waveOutOpen failed!\n");
        // Named before the first line that misses it: the folder's file is tried first, the
        // user's after the line is on the error stream.
        const std::string named = "Failure lines cannot be written to " + log.string() + ": " + c.reason + "\n";
        const std::string first = "Unable to create window\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  (c.where == kFolder ? named + first : first + named) + "*** waveOutOpen failed!\n");
        if (c.where == kFolder) {
            EXPECT_EQ(ReadFile((stateFolder / "errors.txt").string()), first + "*** waveOutOpen failed!\n");
        }
        std::filesystem::current_path(scratch.path);
    }
}

TEST(ConsoleSink, BothKindsGoToStandardErrorInCallOrder) {
    DefaultConsoleDebugger sink;
    ::testing::internal::CaptureStderr();
    sink.Print("one %d\n", 1);
    sink.PrintError("two %s\n", "2");
    sink.Print("three\n");
    sink.Print("%s", std::string(3000, 'z').c_str());  // no buffer of its own: nothing is cut
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "one 1\ntwo 2\nthree\n" + std::string(3000, 'z'));
}

// Runs the same interface checks on either sink type. The caller passes the other sink's name as
// well, to show that two classes with the same base do not answer for each other.
template <class Sink>
void ExpectAnswers(const char* ownName, const char* otherName) {
    Sink sink;
    // Interface lookups are compared as bare addresses, so the expected one is taken from the
    // Debugger part of the object.
    void* asDebugger = static_cast<Debugger*>(&sink);
    EXPECT_EQ(sink.FindInterface("Debugger"), asDebugger);
    EXPECT_EQ(sink.FindInterface(ownName), asDebugger);
    // Names must match exactly: a different case, an empty name and a null pointer all find
    // nothing.
    for (const char* name : {otherName, "BaseObject", "debugger", "Window", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(sink.FindInterface(name), nullptr) << (name ? name : "(null)");
    ASSERT_NE(sink.GetClass(), nullptr);
    EXPECT_STREQ(sink.GetClass()->GetName().GetText(), ownName);
    // The same address is expected, not just an equal name: the object and the registry share one
    // record per class.
    EXPECT_EQ(sink.GetClass(), RTTIClass::FindClass(ownName));
}

TEST(SinkInterfaces, EachAnswersDebuggerAndItsOwnNameOnly) {
    ExpectAnswers<DefaultWin32Debugger>("DefaultWin32Debugger", "DefaultConsoleDebugger");
    ExpectAnswers<DefaultConsoleDebugger>("DefaultConsoleDebugger", "DefaultWin32Debugger");
}

TEST(SinkRecords, TheRegistryMakesEitherSinkByName) {
    for (const char* className : {"DefaultConsoleDebugger", "DefaultWin32Debugger"}) {
        SCOPED_TRACE(className);
        RTTIClass* record = RTTIClass::FindClass(className);
        ASSERT_NE(record, nullptr);

        // A null name asks for no particular interface and still yields an object, as the base's
        // name and the class's own name do.
        for (const char* name : {static_cast<const char*>(nullptr), "Debugger", className}) {
            auto* made = static_cast<Debugger*>(record->CreateInstance(name));
            ASSERT_NE(made, nullptr);
            // A new sink starts with no references, so it has no owner until the Pointer below
            // takes it.
            EXPECT_EQ(made->GetRefCount(), 0);
            EXPECT_EQ(made->GetClass(), record);
            Pointer<Debugger> held(made);  // the one reference, dropped at scope end
        }
        EXPECT_EQ(record->CreateInstance("Window"), nullptr);  // and nothing left behind (leak check)
        EXPECT_EQ(record->CreateInstance("BaseObject"), nullptr);

        // The record answers these questions by name, without an instance being made.
        EXPECT_TRUE(record->HasInterface("Debugger"));
        EXPECT_TRUE(record->HasInterface(className));
        EXPECT_FALSE(record->HasInterface("Window"));
        EXPECT_FALSE(record->HasInterface("debugger"));
    }
    EXPECT_FALSE(DefaultConsoleDebugger::HasInterface("DefaultWin32Debugger"));
    EXPECT_FALSE(DefaultWin32Debugger::HasInterface("DefaultConsoleDebugger"));
}

}  // namespace
