/*
 * Checks the rewriting of a settings file for a dialog that shows some of its keys. Text goes in
 * as bytes and comes out as bytes, which are compared exactly or read back through the real
 * reader, so that a rewritten file is known to load without faults. Shown stands for the dialog
 * and ReadBack for the program's next start. The last test turns to the reader alone, which the
 * others rely on to report faults.
 */
#include "framework/common/RewriteSettings.h"
#include <gtest/gtest.h>
#include "FrameworkTestSupport.h"
#include "framework/common/ReadPlatformFile.h"
#include "framework/common/SettingsText.h"

using namespace std::string_literals;

namespace {

// Heads a file written anew, as a "# " line; a file that already has lines is not given it.
const char* const kComment = "the user's own settings";

// A dialog that shows width and vsync (any rows do: the rewriting knows the table only), set to
// 640 and no.
struct Shown {
    // The order counts: keys missing from a file are added in it, width before vsync.
    std::vector<const Option*> options{FindOption("width"), FindOption("vsync")};
    PlatformSettings settings;
    Shown() {
        SetOption(*options[0], 640, settings);
        SetOption(*options[1], 0, settings);
    }
    // The CR LF passed here is for text that has no line end of its own; a file with LF keeps LF
    // for the added lines too.
    std::string Rewrite(const std::string& bytes) const {
        return RewriteSettings(bytes, options, settings, kComment, "\r\n");
    }
};

// What the reader makes of bytes, and its faults.
PlatformSettings ReadBack(const std::string& bytes, std::vector<std::string>& faults) {
    // The folder has to last only until the file is read, as the settings are returned by value.
    TempFolder folder;
    PlatformSettings read;
    EXPECT_TRUE(ReadPlatformFilePastFaults(folder.Write("platform.cfg", bytes).c_str(), read, faults));
    return read;
}

}  // namespace

// The cases hold std::string because two of them contain a NUL, which would cut a plain C string
// short. A shown key's line is changed only in its value where it can be, so "width=800   # small"
// keeps its spacing, while a NUL in it costs the line its comment.
TEST(RewriteSettings, ShownKeysInPlaceOtherLinesKeptAsFound) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"a new file", "", "# the user's own settings\r\nwidth = 640\r\nvsync = no\r\n"},
        {"LF kept, a comment and another key in place, a missing key added", "# mine\nmax_fps = 30\nwidth = 800\n",
         "# mine\nmax_fps = 30\nwidth = 640\nvsync = no\n"},
        {"CR LF kept, the spacing and a comment after the value", "width=800   # small\r\nheight = 480\r\n",
         "width=640   # small\r\nheight = 480\r\nvsync = no\r\n"},
        {"a last line without its end gets one before a key added", "height = 1\nvsync = yes",
         "height = 1\nvsync = no\nwidth = 640\n"},
        {"nothing added: the last line stays without an end", "width = 1\n\n  \nvsync = yes",
         "width = 640\n\n  \nvsync = no"},
        {"a byte-order mark kept", bom + "vsync = yes\r\n", bom + "vsync = no\r\nwidth = 640\r\n"},
        {"every line of a key repeated (the last would win)", "width = 1\nvsync = yes\nwidth = 2\n",
         "width = 640\nvsync = no\nwidth = 640\n"},
        {"a shown key's bad or missing value replaced", "width = wide\nvsync =\n", "width = 640\nvsync = no\n"},
        {"a missing value before a comment", "vsync =# x\nwidth = 1\n", "vsync = no # x\nwidth = 640\n"},
        {"a shown key's line with a NUL written anew", "width = 1\0 2 # x\nvsync = no\n"s, "width = 640\nvsync = no\n"},
        {"other faulty lines set aside as comments",
         "height = tall\r\ncolour = red\r\nhello\r\n= 3\r\nmax\0_fps = 3\r\nwidth = 9\r\nvsync = no\r\n"s,
         "# height = tall\r\n# colour = red\r\n# hello\r\n# = 3\r\n# max_fps = 3\r\nwidth = 640\r\nvsync = no\r\n"},
    };
    const Shown shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string after = shown.Rewrite(c.before);
        EXPECT_EQ(after, c.after);
        std::vector<std::string> faults;
        const PlatformSettings read = ReadBack(after, faults);
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(faults.empty()) << faults.front();
        EXPECT_EQ(read.width, 640);
        EXPECT_FALSE(read.vsync);
    }
}

TEST(RewriteSettings, KeysNotShownKeepTheirValues) {
    const std::string before = "# mine\r\nheight = 480\r\nmax_fps = 30\r\nfullscreen = no\r\nwidth = 1\r\n";
    std::vector<std::string> faults;
    // The settings given to the rewriting have a height and a frame rate of their own; only the
    // listed options may be written from them, or these values would be lost.
    const PlatformSettings read = ReadBack(Shown().Rewrite(before), faults);
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(GetOption(*FindOption("max_fps"), read), 30);
    EXPECT_FALSE(read.fullscreen);
}

TEST(RewriteSettings, LinesTooLongForTheReaderComeOutReadable) {
    const std::string comment = "# " + std::string(SettingsText::kMaxLineLength, 'x');
    // The text before the y's is 12 characters, so the line is one short of the limit as found.
    // Putting 640 for 1 adds two and takes it one over, so a line that was readable must not
    // become unreadable by its new value.
    const std::string key = "width = 1 # " + std::string(SettingsText::kMaxLineLength - 13, 'y');  // at the limit
    for (const std::string& lineEnd : {std::string("\n"), std::string("\r\n")}) {
        SCOPED_TRACE(lineEnd.size());
        const std::string after = Shown().Rewrite(comment + lineEnd + key + lineEnd + "vsync = yes" + lineEnd);
        std::vector<std::string> faults;
        const PlatformSettings read = ReadBack(after, faults);
        EXPECT_TRUE(faults.empty()) << faults.front();
        EXPECT_EQ(read.width, 640);
        EXPECT_EQ(after.compare(0, 4, "# # "), 0) << "the long comment is set aside, not dropped";
        // A line at the limit is the reader's, with either line end: it stays as it was.
        const std::string atLimit = "# " + std::string(SettingsText::kMaxLineLength - 2, 'z') + lineEnd;
        // Searched for rather than compared, because the missing width and vsync lines are added
        // to the result.
        EXPECT_NE(Shown().Rewrite(atLimit).find(atLimit), std::string::npos);
    }
}

TEST(RewriteSettings, AFileThatWouldOutgrowTheReaderIsWrittenAnew) {
    std::string faulty;
    while (faulty.size() < SettingsText::kMaxFileSize - 2) faulty += "x\n";
    // The input itself is still under the limit, but each "x" line is faulty and would become "#
    // x", four bytes for two, nearly doubling the file. The result is then that of an empty file,
    // with none of the old lines.
    const std::string after = Shown().Rewrite(faulty);
    EXPECT_EQ(after, Shown().Rewrite(""));
}

TEST(ReadPlatformFilePastFaults, TakesEveryGoodLineAndNamesEachFault) {
    TempFolder folder;
    const std::string file = folder.Write("platform.cfg", "width = 640\r\nvsync = maybe\r\nheight = 480\r\nhello\r\n");
    PlatformSettings read;
    std::vector<std::string> faults;
    ASSERT_TRUE(ReadPlatformFilePastFaults(file.c_str(), read, faults));
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_TRUE(read.vsync);
    // Worded as the reader words the first fault of a file it refuses.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], file + ":2: bad value 'maybe' for vsync (expected yes or no)");
    EXPECT_EQ(faults[1], file + ":4: expected 'key = value', found 'hello'");

    // Emptied so that the count below is of this call's faults alone.
    faults.clear();
    // The s suffix keeps the NUL, the second byte of a UTF-16 "w". Here the whole file is refused
    // and the result is false, unlike above, where faulty lines still gave true.
    EXPECT_FALSE(ReadPlatformFilePastFaults(folder.Write("utf16.cfg", "\xFF\xFEw\0"s).c_str(), read, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], (folder.path / "utf16.cfg").string() + " is UTF-16; save it as UTF-8");
}
