/*
 * Checks where the two debugger sinks send progress and failure text, where long lines are cut,
 * and how the class registry finds and makes the sinks. The fixture tests run against a fake
 * system whose debugOutput and keptLines record what the Win32 sink passes on, while errors.txt is
 * read back from disk. One test selects the host's own system instead and captures standard error,
 * as the console sink's test does. The last tests leave output aside and ask the sinks and their
 * registry records which interface names they answer to.
 */
#include "AppFakes.h"
#include "app/DefaultDebuggers.h"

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
    // There is no fixture here to install a fake, and null selects the host's own system.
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
    // Each failure line appears once, whether or not errors.txt could be opened, and progress text
    // shares the stream in call order.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to create window\n*** waveOutOpen failed!\nCreating window...\n");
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
