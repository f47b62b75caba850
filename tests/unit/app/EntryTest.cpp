#include <gmock/gmock.h>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>
#include "AppFakes.h"
#include "../assets/AssetFixtures.h"
#include "app/DefaultDebuggers.h"
#include "app/Entry.h"
#include "app/Vendor.h"

namespace {

TEST(CutToFolder, EndsThePathAtItsLastSeparatorPastTheFirstCharacter) {
    struct Case {
        const char* path;
        bool found;
        const char* folder;
    } cases[] = {
        {"C:\\Kiva\\Kiva.scr", true, "C:\\Kiva"},
        {"C:\\Kiva.scr", true, "C:"},
        {"/opt/kiva/bin/kiva", true, "/opt/kiva/bin"},
        {"a/b\\c", true, "a/b"},
        {"folder/", true, "folder"},
        {"kiva", false, "kiva"},
        {"/kiva", false, "/kiva"},  // the first character is never a separator here
        {"", false, ""},
    };
    for (const Case& c : cases) {
        char path[260];
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(CutToFolder(path), c.found) << c.path;
        EXPECT_STREQ(path, c.folder) << c.path;
    }
}

TEST(FolderFromQuotedCommandLine, TakesTheFolderOfAQuotedProgramPath) {
    struct Case {
        const char* commandLine;
        bool quoted;
        const char* folder;
    } cases[] = {
        {"\"C:\\Program Files\\Kiva\\Kiva.scr\" /s", true, "C:\\Program Files\\Kiva"},
        {"\"C:\\Kiva\\Kiva.scr\"", true, "C:\\Kiva"},
        {"\"C:\\Kiva\\Kiva.scr\" /s C:\\other\\x", true, "C:\\Kiva"},
        {"\"C:\\Kiva\\Kiva.scr /s", true, "C:\\Kiva\\Kiva.scr "},  // no closing quote: the switch's '/' counts
        {"\"C:\\Kiva\\Kiva.scr", true, "C:\\Kiva"},
        {"\"/usr/lib/kiva/kiva\" /s", true, "/usr/lib/kiva"},
        {"\"Kiva.scr\" /s", true, "Kiva.scr"},  // no folder: the name stands as it is
        {"\"\"", true, "\""},                   // the closing quote is looked for past the first character
        {"C:\\Kiva\\Kiva.scr /s", false, "untouched"},
        {" \"C:\\Kiva\\Kiva.scr\"", false, "untouched"},
        {"", false, "untouched"},
    };
    for (const Case& c : cases) {
        char buffer[1024] = "untouched";
        EXPECT_EQ(FolderFromQuotedCommandLine(c.commandLine, buffer, sizeof buffer), c.quoted) << c.commandLine;
        EXPECT_STREQ(buffer, c.folder) << c.commandLine;
    }
    char buffer[16] = "untouched";
    EXPECT_FALSE(FolderFromQuotedCommandLine(nullptr, buffer, sizeof buffer));
}

TEST(FolderFromQuotedCommandLine, ALineTooLongForTheBufferNamesNoFolder) {
    // Cut to fit, the first would name the folder above the program's: it is cut inside "Kiva".
    for (const std::string& path : {"\"C:\\" + std::string(1017, 'a') + "\\Kiva\\Kiva.scr\" /s",
                                    "\"" + std::string(3000, 'a') + "\\kiva.scr\" /s"}) {
        struct {
            char buffer[1024];
            char guard[16];
        } memory;
        std::memset(memory.guard, 'G', sizeof memory.guard);
        EXPECT_FALSE(FolderFromQuotedCommandLine(path.c_str(), memory.buffer, sizeof memory.buffer));
        EXPECT_EQ(std::string(memory.guard, sizeof memory.guard), std::string(16, 'G'));
    }
    const std::string fits = "\"C:\\" + std::string(1005, 'a') + "\\Kiva.scr\"";
    char buffer[1024];
    EXPECT_TRUE(FolderFromQuotedCommandLine(fits.c_str(), buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), "C:\\" + std::string(1005, 'a'));
    const std::string longArguments = "\"C:\\Kiva\\Kiva.scr\" /p " + std::string(2000, 'x');
    EXPECT_TRUE(FolderFromQuotedCommandLine(longArguments.c_str(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "C:\\Kiva");
}

// Counts its deletions, so the entry is seen to delete what it caught.
class CountedException : public Exception {
public:
    CountedException(const char* text, int* deleted) : Exception(text), deletions(deleted) {}
    ~CountedException() override { ++*deletions; }
    int* deletions;
};

// An application that writes its life into the shared call log.
class TestApplication : public TarnApplication {
public:
    enum Throw { kNothing, kException, kOther };
    explicit TestApplication(CallLog& callLog) : log(callLog) {}

    bool Initialise() override {
        log.push_back("initialise");
        seenCommandLine = Tarn::GetCommandLineA().GetText();
        sinkInForce = dynamic_cast<DefaultWin32Debugger*>(Tarn::GetDebugger()) != nullptr;
        seenFolder = std::filesystem::current_path();
        firstDraw = std::rand();
        return initialiseResult;
    }
    bool Run() override {
        log.push_back("run");
        if (runThrows == kException) throw new CountedException(description.c_str(), &deletions);
        if (runThrows == kOther) throw 42;
        return true;
    }
    void Update() override {}
    void Shutdown() override { log.push_back("shutdown"); }
    String GetName() override { return "TestApp"; }
    String GetCompanyName() override { return "Test Company"; }
    String GetAuthors() override { return "\tA. Tester"; }
    String GetContact() override { return "\tTel: 1\r\n\tEmail: a@b"; }

    CallLog& log;
    bool initialiseResult = true;
    Throw runThrows = kNothing;
    std::string description = "the loop broke";
    int deletions = 0;
    std::string seenCommandLine;
    bool sinkInForce = false;
    std::filesystem::path seenFolder;
    int firstDraw = -1;  // the generator's first number after the entry seeded it
};

const char* const kPlatform = "fullscreen = no\nwidth = 320\nheight = 240\nvsync = no\nmax_fps = 30\n";
const char* const kNotDeclared =
    "Error: TarnApplication object not declared! Please create a global TarnApplication object on the stack. "
    "See TarnApplication for more information.\n";

class EntryTest : public FrameworkFakes {
protected:
    void SetUp() override {
        Tarn::CleanUp();  // a run of its own: nothing another test left marked
        FrameworkFakes::SetUp();
        std::ofstream(folder.File("platform.cfg")) << kPlatform;
        system.modulePath = folder.File("kiva");
        system.processCommandLine = "\"" + folder.File("kiva") + "\" /s";
        // Start somewhere else: the entry itself must find the program's folder.
        std::filesystem::current_path(folder.previous);
    }
    // The folder as the entry found it; the working directory after the run.
    std::string Folder() const { return folder.path.string(); }
    std::string Errors() const { return ReadFile(folder.File("errors.txt")); }

    TempFolder folder;
};

TEST_F(EntryTest, RunsTheApplicationThroughItsLifeFromTheProgramsFolder) {
    TestApplication app(log);
    EXPECT_EQ(ProgramEntry("/s"), 0);
    EXPECT_EQ(log, (CallLog{"cd " + Folder(), "cd " + Folder(), "initialise", "run", "shutdown"}));
    EXPECT_EQ(system.debugOutput, (std::vector<std::string>{"Entering message loop...\n", "Exited message loop.\n"}));
    EXPECT_EQ(app.seenCommandLine, "/s");
    EXPECT_TRUE(app.sinkInForce);
    EXPECT_EQ(app.seenFolder, folder.path);
    EXPECT_TRUE(system.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.File("errors.txt")));
    // The framework let go of the sink when it cleaned up.
    EXPECT_EQ(dynamic_cast<DefaultWin32Debugger*>(Tarn::GetDebugger()), nullptr);
}

TEST_F(EntryTest, TheSeedIsTheTimeMixedWithTheSystemsSalt) {
    // Salt 0 (a single instance) leaves the plain time; another salt changes the sequence.
    for (unsigned salt : {0u, 0x9e3779b1u, 1u}) {
        SCOPED_TRACE(salt);
        TestApplication app(log);
        app.initialiseResult = false;
        system.seedSalt = salt;
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(ProgramEntry("/c"), 0);
        const std::time_t after = std::time(nullptr);
        auto firstDrawOf = [](unsigned seed) {
            std::srand(seed);
            return std::rand();
        };
        bool matched = false;
        for (std::time_t t = before; t <= after && !matched; ++t)
            matched = app.firstDraw == firstDrawOf(static_cast<unsigned>(t) ^ salt) &&
                      (salt == 0 || app.firstDraw != firstDrawOf(static_cast<unsigned>(t)));
        EXPECT_TRUE(matched) << app.firstDraw;
    }
}

TEST_F(EntryTest, AnUnquotedCommandLineLeavesTheModulePathAlone) {
    TestApplication app(log);
    system.processCommandLine = "kiva /s";
    EXPECT_EQ(ProgramEntry("/s"), 0);
    EXPECT_EQ(log, (CallLog{"cd " + Folder(), "initialise", "run", "shutdown"}));
}

// Without its own folder the program would read another folder's platform: it stops instead,
// with one line, though a good platform.cfg sits in the working directory.
TEST_F(EntryTest, AProgramFolderNotHadWholeOrNotEnteredIsRefused) {
    struct Case {
        const char* name;
        bool whole;
        std::string modulePath, line;
    } cases[] = {
        {"path too long to be read whole", false, "",
         "The program's path is too long to be read whole. Unable to continue!\n"},
        {"folder that cannot be entered", true, "/nonexistent-kiva-folder/kiva",
         "Unable to make the program's folder /nonexistent-kiva-folder the working directory. Unable to continue!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder elsewhere;
        std::ofstream(elsewhere.path / "platform.cfg") << kPlatform;
        std::filesystem::current_path(elsewhere.path);
        TestApplication app(log);
        log.clear();
        system.modulePathWhole = c.whole;
        system.modulePath = c.modulePath;
        system.processCommandLine = "\"" + folder.File("kiva") + "\" /s";
        EXPECT_EQ(ProgramEntry("/s"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "initialise"), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "cd " + Folder()), 0);  // nor the command line's folder
        EXPECT_EQ(ReadFile((elsewhere.path / "errors.txt").string()), c.line);
        EXPECT_TRUE(system.boxes.empty());
        std::filesystem::current_path(folder.previous);
    }
}

TEST_F(EntryTest, NoArgumentTextReachesTheApplicationAsEmpty) {
    TestApplication app(log);
    app.initialiseResult = false;
    Tarn::SetCommandLine("stale");
    EXPECT_EQ(ProgramEntry(nullptr), 0);
    EXPECT_EQ(app.seenCommandLine, "");
}

TEST_F(EntryTest, ADeclinedInitialiseSkipsTheLoopButNotTheShutdown) {
    TestApplication app(log);
    app.initialiseResult = false;
    EXPECT_EQ(ProgramEntry("/c"), 0);
    EXPECT_EQ(log, (CallLog{"cd " + Folder(), "cd " + Folder(), "initialise", "shutdown"}));
    EXPECT_TRUE(system.debugOutput.empty());
    EXPECT_TRUE(system.boxes.empty());
}

TEST_F(EntryTest, WithoutAPlatformNothingOfTheApplicationRuns) {
    TestApplication app(log);
    std::filesystem::remove(folder.File("platform.cfg"));
    EXPECT_EQ(ProgramEntry("/s"), 1);
    EXPECT_EQ(log, (CallLog{"cd " + Folder(), "cd " + Folder()}));
    // Why it failed is a failure line too, just before the one that says so, so that errors.txt
    // (the only log a Windows user sees) has it.
    const std::string errors = Errors();
    EXPECT_EQ(errors.rfind(Folder() + "/platform.cfg: cannot open the file: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
    EXPECT_NE(errors.find("\nFAILED to load platform. Unable to continue!\n"), std::string::npos) << errors;
    EXPECT_TRUE(system.debugOutput.empty());
    EXPECT_TRUE(system.boxes.empty());
}

TEST_F(EntryTest, AFrameworkExceptionIsReportedByItsClassAndDeleted) {
    TestApplication app(log);
    app.runThrows = TestApplication::kException;
    EXPECT_EQ(ProgramEntry("/s"), 1);
    EXPECT_EQ(log, (CallLog{"cd " + Folder(), "cd " + Folder(), "initialise", "run", "box"}));  // no shutdown
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].caption, "Exception");
    EXPECT_EQ(system.boxes[0].text,
              "Exception caught by Tarn. Exception type: Exception\nProgram will now terminate. Exception description "
              "follows.\n\nthe loop broke\n");
    EXPECT_EQ(app.deletions, 1);
    EXPECT_EQ(system.debugOutput, (std::vector<std::string>{"Entering message loop...\n"}));
}

TEST_F(EntryTest, ALongReportIsCutToItsBuffer) {
    TestApplication app(log);
    app.runThrows = TestApplication::kException;
    app.description = std::string(5000, 'd');
    EXPECT_EQ(ProgramEntry("/s"), 1);
    ASSERT_EQ(system.boxes.size(), 1u);
    const std::string& text = system.boxes[0].text;
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.back(), 'd');
    EXPECT_EQ(app.deletions, 1);
}

TEST_F(EntryTest, AnyOtherExceptionReportsTheVendor) {
    TestApplication app(log);
    app.runThrows = TestApplication::kOther;
    EXPECT_EQ(ProgramEntry("/s"), 1);
    EXPECT_EQ(log.back(), "box");
    EXPECT_EQ(std::count(log.begin(), log.end(), "shutdown"), 0);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].caption, "Application Error");
    EXPECT_EQ(system.boxes[0].text,
              "Unhandled error in application: TestApp\nPlease report this error. Vendor information follows.\n\n"
              "Authors:\n\tA. Tester\n\nCompany Name: Test Company\n\nContact:\n\tTel: 1\r\n\tEmail: a@b\n\n");
}

// The application's own vendor strings, as the one who reads the box sees them: the build's
// vendor data, each on its own line, the authors and the two contact lines indented under their
// headings (the telephone line ends in the carriage return of its CR LF).
TEST_F(EntryTest, AnExceptionBeforeTheApplicationRunsStillReportsTheVendor) {
    system.throwFromModulePath = true;  // step 1 is inside the guarded region
    EXPECT_EQ(ProgramEntry("/s"), 1);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].caption, "Application Error");
    std::vector<std::string> lines;
    std::istringstream text(system.boxes[0].text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Unhandled error in application: KivaApp",
                                               "Please report this error. Vendor information follows.", "", "Authors:",
                                               "\t" KIVA_AUTHORS, "", "Company Name: " KIVA_COMPANY_NAME, "",
                                               "Contact:", "\tTel: " KIVA_TELEPHONE "\r", "\tEmail: " KIVA_EMAIL, ""}));
}

TEST_F(EntryTest, WithoutAnApplicationObjectTheNotDeclaredReport) {
    struct Case {
        const char* name;
        bool throwEarly;
    } cases[] = {{"found missing by the start-up frame", false}, {"any other exception", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.boxes.clear();
        log.clear();
        system.throwFromModulePath = c.throwEarly;
        Tarn::SetApplication(nullptr);
        EXPECT_EQ(ProgramEntry("/s"), 1);
        ASSERT_EQ(system.boxes.size(), 1u);
        EXPECT_EQ(system.boxes[0].caption, "Unable To Initialise Tarn");
        EXPECT_EQ(system.boxes[0].text, kNotDeclared);
        EXPECT_EQ(log.back(), "box");
    }
}

// What a script, a service manager or a screen saver reads from the status: 1 for every end
// that a failure caused, 0 for the ends nobody's fault causes. The real application decides.
TEST_F(EntryTest, EveryEndAFailureCausedExitsWithOneAndEveryOtherWithZero) {
    struct Case {
        const char* name;
        const char* argumentText;
        const char* platform;  // nullptr: no file
        bool windowMade, instanceClaimed, windowFound;
        int code;
        const char* lastError;  // the failure line it ends with, or "" for none
    } cases[] = {
        {"a window that cannot be had", "/s", kPlatform, false, false, false, 1, "Unable to create window\n"},
        {"no platform.cfg", "/s", nullptr, false, false, false, 1, "FAILED to load platform. Unable to continue!\n"},
        {"a bad platform.cfg", "/s", "vsync = maybe\n", false, false, false, 1,
         "FAILED to load platform. Unable to continue!\n"},
        {"a bad platform.cfg under a switch that shows nothing", "/c", "vsync = maybe\n", false, false, false, 1,
         "FAILED to load platform. Unable to continue!\n"},
        {"the settings' switch", "/c", kPlatform, false, false, false, 0, ""},
        {"the preview's switch", "/p 123", kPlatform, false, false, false, 0, ""},
        {"no switch", nullptr, kPlatform, false, false, false, 0, ""},
        {"another instance's claim", "/s", kPlatform, true, true, false, 0, ""},
        {"another instance's window", "/s", kPlatform, true, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.File("errors.txt"));
        std::filesystem::remove(folder.File("platform.cfg"));
        if (c.platform) std::ofstream(folder.File("platform.cfg")) << c.platform;
        window.createSucceeds = c.windowMade;
        system.instanceClaimed = c.instanceClaimed;
        system.windowFound = c.windowFound;
        std::filesystem::current_path(folder.previous);
        EXPECT_EQ(ProgramEntry(c.argumentText), c.code);
        const std::string errors = Errors();
        EXPECT_EQ(errors.substr(errors.size() - std::min(errors.size(), std::strlen(c.lastError))), c.lastError);
        if (*c.lastError == '\0') {
            EXPECT_EQ(errors, "");
        }
        // The next run starts unmarked.
        std::ofstream(folder.File("platform.cfg")) << kPlatform;
        TestApplication next(log);
        next.initialiseResult = false;
        EXPECT_EQ(ProgramEntry("/c"), 0);
        Tarn::SetApplication(&GetApp());
    }
}

// A window whose context comes up (so the model is loaded, as the real one's
// context-ready callback does) and whose Show then fails.
class FailingShowWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    bool Create(const String& title) override {
        FakeWindow::Create(title);
        GetApp().LoadAssets();
        return true;
    }
    void Show() override { throw new Exception("the window could not be shown"); }
};

// The failure path skips Shutdown, so the application still holds the
// plug-in's model when the framework cleans up and when the process ends:
// the process must still end with the report's exit code, not a crash. Only
// static destruction shows it, hence a process of its own.
TEST_F(EntryTest, AReportAfterTheModelLoadedStillEndsTheProcessWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_symlink(KIVA_MODEL_MODULE, folder.File("ZRObject.so"));
    static const fixtures::Bytes archive = fixtures::Archive({{"cracker.cob", fixtures::Bytes(9, 'c')}});
    Tarn::AddResource("IDR_DATA", "DAT", archive.data(), archive.size());
    FailingShowWindow failingWindow(log);
    Tarn::SetWindow(&failingWindow);
    EXPECT_EXIT(
        {
            const int code = ProgramEntry("/s");
            std::fprintf(stderr, "report \"%s\", model %s\n",
                         system.boxes.empty() ? "" : system.boxes[0].caption.c_str(), GetApp().model ? "held" : "none");
            std::exit(code);
        },
        ::testing::ExitedWithCode(1),
        // A sanitizer that catches the fault exits with 1 as well: its report tells them apart.
        ::testing::AllOf(::testing::HasSubstr("report \"Exception\", model held\n"),
                         ::testing::Not(::testing::HasSubstr("Sanitizer"))));
}

}  // namespace
