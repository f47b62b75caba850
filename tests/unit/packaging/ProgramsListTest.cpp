// kiva-add-to-xscreensaver's edit of XScreenSaver's list: from each kind of starting file, what
// the command writes, that a second run changes nothing, and that --remove gives the starting
// bytes back.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include "ProgramsList.h"

using ProgramsList::Outcome;

namespace {

// The app-defaults file's layout: other resources and comments around "*programs:", entries of
// every kind (GL: hacks, turned off with a leading -), its last entry ending the resource.
const std::string kSystem =
    "! XScreenSaver's app-defaults\n"
    "*timeout:\t\t0:10:00\n"
    "*demoCommand: xscreensaver-settings\n"
    "\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n"
    "\n"
    "!=====\n"
    "*pointerHysteresis: 10\n";

// Its list as a user's file holds it: "programs:", and a line of Kiva's to end it.
const std::string kSystemList =
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\\\n";

const std::string kKiva = "  GL: \t\t\t\tkiva --root\t\t\t\t    \\n\\\n";
const std::string kKivaLast = "  GL: \t\t\t\tkiva --root\t\t\t\t    \\n\n";

const std::string kMadeNote =
    "# Made by kiva-add-to-xscreensaver: XScreenSaver's own list of programs, with\n"
    "# Kiva's at its end. xscreensaver-settings writes its other settings here\n"
    "# once you change one; kiva-add-to-xscreensaver --remove takes Kiva out again.\n"
    "\n";

// What xscreensaver-settings writes: its note, the settings, the list (a line of nothing ends
// it), then more settings.
const std::string kDialogHead =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for ada on Mon Jan  4 11:32:49 2027.\n"
    "\n"
    "timeout:\t0:11:00\n"
    "mode:\t\trandom\n"
    "selected:\t-1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n";
const std::string kDialogTail =
    "\n"
    "\n"
    "pointerHysteresis:  10\n";

// A list of the user's own, written by hand: a hack of theirs with its name in quotes, one on
// another visual, one turned off; the last entry ends the resource, and a `selected:` after it
// counts entries from the start.
const std::string kOwnHead =
    "# mine\n"
    "mode: one\n"
    "programs: \\\n"
    "  \"Night lights\" /home/ada/bin/lights --root --speed 3 \\n\\\n"
    "  default-n: xmatrix --root \\n\\\n"
    "- GL: pipes --root \\n\\\n";
const std::string kOwnLast = "  GL: gears --root \\n\n";
const std::string kOwnTail = "selected: 3\nlock: False\n";

struct ListCase {
    const char* name;
    std::optional<std::string> start;  // none: no ~/.xscreensaver yet
    Outcome added;
    std::string afterAdd;
    Outcome removed;
    std::optional<std::string> afterRemove;  // none: the file goes
};
void PrintTo(const ListCase& row, std::ostream* out) { *out << row.name; }

const ListCase kCases[] = {
    {"NoFile", std::nullopt, Outcome::kMade, kMadeNote + kSystemList + kKiva + "\n", Outcome::kRemovedFile,
     std::nullopt},
    {"TheDialogsFileWithTheSystemsList", kDialogHead + kDialogTail, Outcome::kAdded, kDialogHead + kKiva + kDialogTail,
     Outcome::kRemoved, kDialogHead + kDialogTail},
    {"OwnListWithAHackOfTheirsAndOtherSettings", kOwnHead + kOwnLast + kOwnTail, Outcome::kAdded,
     kOwnHead + "  GL: gears --root \\n\\\n" + kKivaLast + kOwnTail, Outcome::kRemoved, kOwnHead + kOwnLast + kOwnTail},
    {"ListOnTheProgramsLineAlone", "programs: maze --root \\n\n", Outcome::kAdded,
     "programs: maze --root \\n\\\n" + kKivaLast, Outcome::kRemoved, "programs: maze --root \\n\n"},
    {"ListThatRunsToTheEndOfTheFile", "programs: \\\n  maze --root \\n\\\n", Outcome::kAdded,
     "programs: \\\n  maze --root \\n\\\n" + kKiva, Outcome::kRemoved, "programs: \\\n  maze --root \\n\\\n"},
    // Already there (as the settings page leaves it, with its options): nothing is added, and
    // --remove takes that line out.
    {"HoldsKivaWithItsPagesOptions",
     kDialogHead + "  GL: \t\t\t\tkiva --root --fireworks 12\t\t    \\n\\\n" + kDialogTail, Outcome::kPresent,
     kDialogHead + "  GL: \t\t\t\tkiva --root --fireworks 12\t\t    \\n\\\n" + kDialogTail, Outcome::kRemoved,
     kDialogHead + kDialogTail},
    {"HoldsKivaTurnedOff", kOwnHead + "-  GL: kiva --root \\n\\\n" + kOwnLast + kOwnTail, Outcome::kDisabled,
     kOwnHead + "-  GL: kiva --root \\n\\\n" + kOwnLast + kOwnTail, Outcome::kRemoved, kOwnHead + kOwnLast + kOwnTail},
    {"HoldsKivaAsTheLastEntry", kOwnHead + kKivaLast + kOwnTail, Outcome::kPresent, kOwnHead + kKivaLast + kOwnTail,
     Outcome::kRemoved,
     "# mine\nmode: one\nprograms: \\\n  \"Night lights\" /home/ada/bin/lights --root --speed 3 "
     "\\n\\\n  default-n: xmatrix --root \\n\\\n- GL: pipes --root \\n\n" +
         kOwnTail},
    // Settings but no list (XScreenSaver takes the system's): the system's list goes after them.
    {"SettingsWithoutAList", std::string("timeout: 0:05:00\nlock: True"), Outcome::kAddedList,
     "timeout: 0:05:00\nlock: True\n\n" + kSystemList + kKiva + "\n", Outcome::kRemoved,
     "timeout: 0:05:00\nlock: True\n\n" + kSystemList + "\n"},
};

class ListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTest, AddsOnceAndRemoveGivesTheLineBack) {
    const ListCase& row = GetParam();
    const ProgramsList::Edit added = row.start ? ProgramsList::Add(*row.start, kSystem)
                                               : ProgramsList::AddToNoFile(kSystem);
    ASSERT_EQ(added.outcome, row.added) << added.fault;
    EXPECT_EQ(added.text, row.afterAdd);

    const ProgramsList::Edit again = ProgramsList::Add(added.text, kSystem);
    EXPECT_EQ(again.outcome, row.added == Outcome::kDisabled ? Outcome::kDisabled : Outcome::kPresent);
    EXPECT_EQ(again.text, added.text);

    const ProgramsList::Edit removed = ProgramsList::Remove(added.text, kSystem);
    ASSERT_EQ(removed.outcome, row.removed) << removed.fault;
    if (row.afterRemove) {
        EXPECT_EQ(removed.text, *row.afterRemove);
    }
    EXPECT_EQ(ProgramsList::Remove(row.afterRemove.value_or(""), kSystem).outcome, Outcome::kAbsent);
}

INSTANTIATE_TEST_SUITE_P(StartingFiles, ListTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListCase>& row) { return row.param.name; });

// A file the command made, then changed (a setting written there, another hack turned off),
// is the user's: --remove takes only Kiva's line out of it.
TEST(ListTest, AMadeFileTheUserChangedStays) {
    std::string fault;
    const std::string made = ProgramsList::MadeFile(kSystem, true, fault);
    ASSERT_EQ(fault, "");
    std::string changed = made + "timeout: 0:05:00\n";
    ProgramsList::Edit removed = ProgramsList::Remove(changed, kSystem);
    EXPECT_EQ(removed.outcome, Outcome::kRemoved);
    EXPECT_EQ(removed.text, ProgramsList::MadeFile(kSystem, false, fault) + "timeout: 0:05:00\n");

    changed = made;
    changed.replace(changed.find("\t\t\t\tmaze"), 1, "-");
    removed = ProgramsList::Remove(changed, kSystem);
    EXPECT_EQ(removed.outcome, Outcome::kRemoved);
    EXPECT_EQ(removed.text.find("kiva --root"), std::string::npos);
}

// Comments and other resources that name programs are not the list; nor is the word kiva
// anywhere but as the program.
TEST(ListTest, OnlyTheProgramNamedKivaCounts) {
    const std::string text =
        "# programs: GL: kiva --root \\n\n"
        "textProgram: kiva --root\n"
        "programs: \\\n"
        "  \"kiva\" xmatrix --root \\n\\\n"
        "  GL: /usr/lib/kiva/kiva-old --root \\n\\\n"
        "  GL: fireworkx --kiva \\n\\\n"
        "\n";
    EXPECT_EQ(ProgramsList::Add(text, kSystem).outcome, Outcome::kAdded);
    EXPECT_EQ(ProgramsList::Remove(text, kSystem).outcome, Outcome::kAbsent);
    // A path to the program is Kiva too: no second line for it.
    EXPECT_EQ(ProgramsList::Add("programs: \\\n  GL: /usr/libexec/xscreensaver/kiva --root \\n\\\n\n", kSystem).outcome,
              Outcome::kPresent);
}

struct FaultCase {
    const char* name;
    std::string user;
    bool add;  // else --remove
    std::string fault;
};
void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

const FaultCase kFaults[] = {
    {"TwoLists", "programs: maze --root \\n\nlock: False\nprograms: \\\n  qix --root \\n\n", true,
     "line 3: a second programs: (the first is on line 1); keep one"},
    {"AnOpenQuote", "programs: \\\n  \"Night lights /home/ada/bin/lights \\\n    --root \\n\\\n  qix --root \\n\n",
     true, "line 2: a program's name opens a quote and never closes it"},
    {"KivaSharesALine", "programs: \\\n  qix --root \\n GL: kiva --root \\n\\\n\n", false,
     "line 2: Kiva's entry shares its line with another; take it out by hand"},
    {"KivaOnTheProgramsLine", "programs: GL: kiva --root \\n\n", false,
     "line 1: Kiva's entry shares its line with another; take it out by hand"},
};

class ListFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ListFaultTest, NamesTheLineAndChangesNothing) {
    const FaultCase& row = GetParam();
    const ProgramsList::Edit edit = row.add ? ProgramsList::Add(row.user, kSystem)
                                            : ProgramsList::Remove(row.user, kSystem);
    EXPECT_EQ(edit.outcome, Outcome::kFault);
    EXPECT_EQ(edit.fault, row.fault);
    EXPECT_FALSE(edit.inSystem);
    EXPECT_EQ(edit.text, "");
}

INSTANTIATE_TEST_SUITE_P(Faults, ListFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& row) { return row.param.name; });

TEST(ListTest, ASystemFileWithoutAListIsTheSystemsFault) {
    for (const ProgramsList::Edit& edit :
         {ProgramsList::AddToNoFile("*timeout: 0:10:00\n"), ProgramsList::Add("lock: False\n", "")}) {
        EXPECT_EQ(edit.outcome, Outcome::kFault);
        EXPECT_EQ(edit.fault, "it has no programs: list");
        EXPECT_TRUE(edit.inSystem);
    }
}

}  // namespace
