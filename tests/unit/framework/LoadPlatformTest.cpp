/*
 * Writes settings files into a temporary folder, loads them with Tarn::LoadPlatform, and checks
 * the return value, the settings then in force and the failure lines logged. The settings are
 * global and outlive a load, so a test of a refusal first loads a small good file with a telltale
 * value and looks for that value afterwards. A CapturedLog made after that first load holds the
 * lines of the load under test alone. The last test also installs FaultSystem, which decides the
 * user's file, the command line's fault and the hint, and uninstalls it before the object goes out
 * of scope.
 */
#include <gtest/gtest.h>
#include "framework/common/SettingsText.h"
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include "FrameworkTestSupport.h"

TEST(LoadPlatform, ReadsEveryKeyWithCommentsAndBlanks) {
    TempFolder folder;
    CapturedLog captured;
    // Each line is laid out differently: a comment after a value, leading blanks with none around
    // the equals sign, a tab with CRLF, and a last line without a line end.
    std::string file = folder.Write("platform.cfg",
                                    "# display\n"
                                    "\n"
                                    "fullscreen = no   # windowed\n"
                                    "  width=800\n"
                                    "height =\t600\r\n"
                                    "vsync = no\n"
                                    "max_fps = 30");
    ASSERT_TRUE(Tarn::LoadPlatform(file.c_str()));
    const PlatformSettings& p = Tarn::GetPlatform();
    EXPECT_FALSE(p.fullscreen);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 600);
    EXPECT_FALSE(p.vsync);
    EXPECT_EQ(p.maxFps, 30);
    EXPECT_TRUE(captured.log->errors.empty());
    EXPECT_TRUE(captured.log->prints.empty());

    // Keys left out keep their defaults.
    ASSERT_TRUE(Tarn::LoadPlatform(folder.Write("short.cfg", "vsync = yes\n").c_str()));
    // The load above left fullscreen off and width at 800. Finding the defaults here shows that a
    // successful load starts afresh instead of adding to the settings in force.
    EXPECT_TRUE(Tarn::GetPlatform().fullscreen);
    EXPECT_TRUE(Tarn::GetPlatform().vsync);
    EXPECT_EQ(Tarn::GetPlatform().width, PlatformSettings().width);
}

TEST(LoadPlatform, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    TempFolder folder;
    CapturedLog captured;
    // A mark left in place would become part of the key, and the line would be refused as an
    // unknown key, which is what happens to a mark on a later line in the bad-file cases below.
    ASSERT_TRUE(Tarn::LoadPlatform(folder
                                       .Write("platform.cfg",
                                              "\xEF\xBB\xBF"
                                              "width = 640\r\nvsync = no\r\n")
                                       .c_str()));
    EXPECT_EQ(Tarn::GetPlatform().width, 640);
    EXPECT_TRUE(captured.log->errors.empty());
    // Here the mark stands before a comment; if it stayed, there would be text in front of the #
    // and the line would no longer be a mere comment.
    ASSERT_TRUE(
        Tarn::LoadPlatform(folder.Write("platform.cfg", "\xEF\xBB\xBF# comment first\nheight = 480\n").c_str()));
    EXPECT_EQ(Tarn::GetPlatform().height, 480);
}

TEST(LoadPlatform, MissingFileFailsWithOneLine) {
    TempFolder folder;
    CapturedLog captured;
    std::string file = (folder.path / "platform.cfg").string();
    EXPECT_FALSE(Tarn::LoadPlatform(file.c_str()));
    // The reason is a failure line, so that it goes wherever the caller's own line goes.
    EXPECT_TRUE(captured.log->prints.empty());
    ASSERT_EQ(captured.log->errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The system's
    // reason after the prefix is left open.
    EXPECT_EQ(captured.log->errors[0].rfind(file + ": cannot open the file: ", 0), 0u) << captured.log->errors[0];
}

TEST(LoadPlatform, BadFileNamesLineAndFaultAndChangesNothing) {
    struct Case {
        std::string text;
        int line;
        // A part of the message, looked for anywhere in the line; the file and line number before
        // it are checked separately.
        const char* fault;
    } cases[] = {
        {"fullscreen = no\nfoo = 1\n", 2, "unknown key 'foo'"},
        {"vsync = maybe\n", 1, "bad value 'maybe' for vsync"},
        {"fullscreen = Yes\n", 1, "bad value 'Yes' for fullscreen"},
        {"# size\nwidth = 12x\n", 2, "bad value '12x' for width"},
        {"height = -5\n", 1, "bad value '-5' for height"},
        {"width = 99999999999999999999\n", 1, "bad value '99999999999999999999' for width"},
        {"max_fps = 0\n", 1, "bad value '0' for max_fps"},
        {"\n\nvsync =\n", 3, "bad value '' for vsync"},
        {"fullscreen no\n", 1, "expected 'key = value'"},
        {"= yes\n", 1, "missing key"},
        {"width = 1" + std::string(2000, ' ') + "\n", 1, "line too long"},
        // The file's own bytes are shown escaped: a terminal gets no sequence from them.
        {"\x1b[2J\x1b[H\n", 1, "found '\\x1b[2J\\x1b[H'"},
        {"vsync = \x1b]0;title\x07\n", 1, "bad value '\\x1b]0;title\\x07' for vsync"},
        {"\x9b"
         "31mwidth = 1\n",
         1,
         "unknown key '\\x9b"
         "31mwidth'"},
        {"width = 640\n\xEF\xBB\xBFheight = 480\n", 2, "unknown key '\\xef\\xbb\\xbfheight'"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 321 is not the default width, so finding it after the refusal rules out both a change
        // and a reset to defaults. This load comes before CapturedLog, which must see the bad
        // file's line only.
        ASSERT_TRUE(Tarn::LoadPlatform(folder.Write("good.cfg", "width = 321\n").c_str()));
        CapturedLog captured;
        std::string file = folder.Write("platform.cfg", c.text);
        EXPECT_FALSE(Tarn::LoadPlatform(file.c_str()));
        EXPECT_TRUE(captured.log->prints.empty());
        ASSERT_EQ(captured.log->errors.size(), 1u);
        const std::string& line = captured.log->errors[0];
        EXPECT_EQ(line.rfind(file + ":" + std::to_string(c.line) + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.fault), std::string::npos) << line;
        EXPECT_EQ(line.back(), '\n');
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            // Unsigned, so that a byte such as 0x9b counts as 155 and not as -101 where plain char
            // is signed. The loop stops short of the final newline, checked just above. The
            // folder's path is part of the line, so it must be printable ASCII too.
            const unsigned char byte = line[i];
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte) << " at " << i << " of " << line;
        }
        // The last case has a good width = 640 ahead of its bad line. Still finding 321 shows that
        // a file is taken whole or not at all.
        EXPECT_EQ(Tarn::GetPlatform().width, 321);
    }
}

// The longest line is 1022 characters before its line end (LF or CRLF), or without one at the
// end; one more is refused. (The values' bounds are the option table's, tested over every source
// in OptionsTest.)
TEST(LoadPlatform, TheLongestLineIsReadAndOneLongerRefused) {
    TempFolder folder;
    // Reads text over a file that set the field to 7 and tells what became of it.
    auto outcome = [&](const std::string& key, const std::string& text, int PlatformSettings::*field) {
        // The 7 differs from the 9 in the text under test, so the number told shows which of the
        // two loads is in force.
        EXPECT_TRUE(Tarn::LoadPlatform(folder.Write("before.cfg", key + " = 7\n").c_str()));
        CapturedLog captured;
        const bool read = Tarn::LoadPlatform(folder.Write("platform.cfg", text).c_str());
        std::string told = read ? "read " : "refused ";
        told += std::to_string(Tarn::GetPlatform().*field);
        // Cuts the file's name off at the first colon, leaving for example "1: line too long (over
        // 1022 characters)" and its newline. The folder's path must therefore hold no colon
        // itself.
        for (const std::string& line : captured.log->errors) told += ", said " + line.substr(line.find(':') + 1);
        return told;
    };
    auto refusal = [](const std::string& fault) { return "refused 7, said 1: " + fault; };

    // The line end counts for nothing, whichever it is: LF, CRLF, or none at the end.
    static_assert(SettingsText::kMaxLineLength == 1022);
    for (size_t length : {1022u, 1023u})
        for (const char* end : {"\n", "\r\n", ""}) {
            // "width = 9" is 9 characters long, so 1013 or 1014 blanks bring the line to exactly
            // 1022 or 1023.
            const std::string line = "width = 9" + std::string(length - 9, ' ');
            // If the CR counted towards the length, 1022 characters with CRLF would be refused
            // here.
            EXPECT_EQ(outcome("width", line + end, &PlatformSettings::width),
                      length <= 1022 ? "read 9" : refusal("line too long (over 1022 characters)\n"))
                << "a line of " << length << " and "
                << (*end == '\r' ? "CRLF"
                    : *end       ? "LF"
                                 : "no line end");
        }
}

// What the bytes themselves rule out, before any line is parsed: anything but a regular file
// (opened without waiting on it), a size no settings file reaches, a NUL byte, UTF-16. Each is
// refused with one failure line, quickly, and changes nothing.
TEST(LoadPlatform, BytesThatAreNoSettingsTextAreRefusedWithOneLine) {
    using namespace std::string_literals;
    TempFolder folder;
    // The same path that folder.Write("platform.cfg") fills, so cases that call mkfifo, symlink or
    // mkdir and cases that write text all end up at the name being loaded.
    const std::string name = (folder.path / "platform.cfg").string();
    // Good for ASCII only: each character becomes itself and a zero byte, so 'f' is 66 00 in
    // little-endian order and 00 66 in big-endian. Those zeros are NUL bytes too, yet the cases
    // expect the UTF-16 message, with or without a mark.
    auto utf16 = [](const std::string& ascii, bool bigEndian, bool mark) {
        std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        // The braces matter: they make a string of the two characters listed. In parentheses the
        // first would be taken as a repeat count.
        for (char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const std::string windowed = "fullscreen = no\r\nwidth = 640\r\nheight = 480\r\n";
    const std::string comment = "# " + std::string(78, '-') + "\n";
    struct Case {
        const char* what;
        // Run just before the load. A failed ASSERT inside leaves only this function, not the
        // test, so the load is still tried.
        std::function<void()> make;
        std::string said;  // the one failure line after the name ("" when the file is read)
    } cases[] = {
        {"a FIFO with no writer", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, " is not a regular file"},
        {"a link to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", name.c_str()), 0); }, " is not a regular file"},
        {"a folder", [&] { ASSERT_EQ(mkdir(name.c_str(), 0700), 0); }, " is not a regular file"},
        {"a sparse file of 1 GiB", [&] { ASSERT_EQ(truncate(folder.Write("platform.cfg", "").c_str(), 1 << 30), 0); },
         " is over 64 KiB: too large for a settings file"},
        {"a byte over 64 KiB", [&] { folder.Write("platform.cfg", "\n" + std::string(64 * 1024, '#')); },
         " is over 64 KiB: too large for a settings file"},
        {"64 KiB, the most there may be, with a key first and a key last",
         [&] {
             // A key at each end shows that nothing is cut off at the limit: width must come out
             // as 640 and height as 480.
             std::string text = "width = 640\n";
             const std::string last = "height = 480\n";
             while (text.size() + comment.size() + last.size() <= 64 * 1024) text += comment;
             // Newlines fill what whole comments cannot. Of 65536 bytes the two keys take 12 and
             // 13; 808 comments of 81 bytes take 65448, which leaves 63 newlines.
             text += std::string(64 * 1024 - text.size() - last.size(), '\n') + last;
             ASSERT_EQ(text.size(), 64u * 1024);
             folder.Write("platform.cfg", text);
         },
         ""},
        {"a NUL inside a value",
         [&] {
             // The s suffix keeps the full length; as a plain C string the text would end at the
             // NUL. In the message expected below, \x00 is the NUL and the 80 after it is the
             // file's own text.
             folder.Write("platform.cfg",
                          "fullscreen = no\nwidth = 12\0"
                          "80\r\n"s);
         },
         ":2: a NUL byte in 'width = 12\\x0080'"},
        {"a NUL first", [&] { folder.Write("platform.cfg", "\0vsync = maybe\n"s); },
         ":1: a NUL byte in '\\x00vsync = maybe'"},
        {"a NUL in a comment", [&] { folder.Write("platform.cfg", "vsync = no # \0\n"s); },
         ":1: a NUL byte in 'vsync = no # \\x00'"},
        {"NULs after the text", [&] { folder.Write("platform.cfg", "vsync = no\n" + std::string(64, '\0')); },
         ":2: a NUL byte in '" +
             [] {
                 std::string s;
                 // Each of the 64 NULs is shown as four characters, so the message must quote all
                 // of them without shortening.
                 for (int i = 0; i < 64; ++i) s += "\\x00";
                 return s;
             }() +
             "'"},
        {"UTF-16, little-endian with its mark", [&] { folder.Write("platform.cfg", utf16(windowed, false, true)); },
         " is UTF-16; save it as UTF-8"},
        {"UTF-16, big-endian with its mark", [&] { folder.Write("platform.cfg", utf16(windowed, true, true)); },
         " is UTF-16; save it as UTF-8"},
        {"UTF-16, little-endian without a mark", [&] { folder.Write("platform.cfg", utf16(windowed, false, false)); },
         " is UTF-16; save it as UTF-8"},
        {"UTF-16, big-endian without a mark", [&] { folder.Write("platform.cfg", utf16(windowed, true, false)); },
         " is UTF-16; save it as UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Tarn::LoadPlatform(folder.Write("good.cfg", "width = 321\n").c_str()));
        // mkfifo, symlink and mkdir fail on a name already taken. For a link this removes the link
        // itself and not what it leads to.
        std::filesystem::remove_all(name);
        c.make();
        CapturedLog captured;
        const bool read = Tarn::LoadPlatform(name.c_str());
        EXPECT_TRUE(captured.log->prints.empty());
        if (c.said.empty()) {
            EXPECT_TRUE(read);
            EXPECT_TRUE(captured.log->errors.empty());
            EXPECT_EQ(Tarn::GetPlatform().width, 640);
            EXPECT_EQ(Tarn::GetPlatform().height, 480);
            continue;
        }
        EXPECT_FALSE(read);
        // Comparing the whole list checks the exact text and, at once, that there is no second
        // line.
        EXPECT_EQ(captured.log->errors, std::vector<std::string>{name + c.said + "\n"});
        EXPECT_EQ(Tarn::GetPlatform().width, 321);
    }
    std::filesystem::remove_all(name);
}

namespace {

// The user's file, the command line's fault and the hint for a missing platform.cfg where a
// test puts them.
class FaultSystem : public QuietSystem {
public:
    // An empty userFile stands for a user without a settings file.
    bool GetUserSettingsPath(std::string& path) override {
        path = userFile;
        return !userFile.empty();
    }
    // Leaves the settings alone; a fault that is not empty is what makes the command line fail.
    bool ApplyCommandLineSettings(PlatformSettings&, std::string& fault) override {
        fault = commandLineFault;
        return fault.empty();
    }
    std::string MissingPlatformHint() override { return hint; }

    std::string userFile;
    std::string commandLineFault;
    std::string hint;
};

}  // namespace

// What a failure path is given to show: the lines as logged, and the file to mend, whole and
// with its links followed; the hint comes only for a platform.cfg that is not there.
TEST(LoadPlatform, TheFaultIsKeptWithTheLinesAndTheFileToMend) {
    TempFolder folder;
    // The links' target lies in a folder of its own, so its path differs from the link's and the
    // test can tell which of the two is reported.
    const std::filesystem::path elsewhere = folder.path / "etc";
    std::filesystem::create_directory(elsewhere);
    const std::string program = (folder.path / "platform.cfg").string();
    const std::string target = (elsewhere / "platform.cfg").string();
    const std::string user = (folder.path / "user.cfg").string();
    const std::string hint = "A deleted platform.cfg comes back with: reinstall";
    // Serves for the program's file and the user's alike, as the bad line is the first in both.
    const std::string badVolume = ":1: bad value 'loud' for volume (expected a whole number of per cent from 0 to 100)";
    enum class Program { Good, Bad, Missing, LinkToBad, LinkToNothing };
    const struct {
        const char* what;
        Program platform;
        const char* userText;  // nullptr: no user's file
        const char* commandLineFault;
        // Without their newlines, as PlatformFault keeps them; empty when the load should succeed.
        std::vector<std::string> lines;
        // Empty when there is no file to mend: after a good load, or when the command line is at
        // fault.
        std::string file;
    } cases[] = {
        {"all good", Program::Good, nullptr, "", {}, ""},
        {"a bad line", Program::Bad, nullptr, "", {program + badVolume}, program},
        {"missing, with the hint",
         Program::Missing,
         nullptr,
         "",
         {program + ": cannot open the file: No such file or directory", hint},
         program},
        {"a link to a bad file: the file it leads to", Program::LinkToBad, nullptr, "", {program + badVolume}, target},
        {"a link to nothing, with the hint",
         Program::LinkToNothing,
         nullptr,
         "",
         {program + ": cannot open the file: No such file or directory", hint},
         target},
        {"the user's file", Program::Good, "volume = loud\n", "", {user + badVolume}, user},
        {"the command line",
         Program::Good,
         nullptr,
         "Command line: no value after --flash",
         {"Command line: no value after --flash"},
         ""},
    };
    FaultSystem system;
    // Set for every case, so the cases that do not list it prove that it is left out when
    // platform.cfg is there.
    system.hint = hint;
    Tarn::SetSystem(&system);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the last case's files; one that is not there is no error. A leftover platform.cfg
        // would make create_symlink throw, and a leftover target would turn the link to nothing
        // into a link to a bad file.
        std::filesystem::remove(program);
        std::filesystem::remove(target);
        std::filesystem::remove(user);
        const std::string good = "volume = 50\n", bad = "volume = loud\n";
        switch (c.platform) {
        case Program::Good: folder.Write("platform.cfg", good); break;
        case Program::Bad: folder.Write("platform.cfg", bad); break;
        case Program::Missing: break;
        // Writes the bad target first, then falls through to make the link to it. LinkToNothing
        // enters below and gets the link alone.
        case Program::LinkToBad: folder.Write("etc/platform.cfg", bad); [[fallthrough]];
        case Program::LinkToNothing: std::filesystem::create_symlink(target, program); break;
        }
        system.userFile = c.userText ? folder.Write("user.cfg", c.userText) : std::string();
        system.commandLineFault = c.commandLineFault;
        CapturedLog captured;
        EXPECT_EQ(Tarn::LoadPlatform(program.c_str()), c.lines.empty());
        const PlatformFault& fault = Tarn::GetPlatformFault();
        // The cases run one after another, so equality also shows that each load replaces the
        // lines of the one before instead of adding to them.
        EXPECT_EQ(fault.lines, c.lines);
        // For a link, the lines name the path that was asked for, while this names the file it
        // leads to, even when that file does not exist.
        EXPECT_EQ(fault.file, c.file);
        // Each is a failure line, as logged.
        std::vector<std::string> logged;
        for (const std::string& line : captured.log->errors) logged.push_back(line.substr(0, line.size() - 1));
        EXPECT_EQ(logged, c.lines);
    }
    // The system is a local object, so the pointer to it must go before the test returns. The
    // checks above are all EXPECTs, which do not return early.
    Tarn::SetSystem(nullptr);
}
