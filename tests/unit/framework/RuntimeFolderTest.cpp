/*
 * Checks when RuntimeFolderToSet answers root/<uid> and when an empty string. Each row of the
 * table gets a fresh temporary root, builds the entry there on the real file system, then passes
 * the variable's value, the root and the uid as arguments, so the test never touches its own
 * environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "FrameworkTestSupport.h"
#include "framework/linux/RuntimeFolder.h"

namespace {

enum class Entry { None, Folder, File, LinkToFolder };

struct RuntimeCase {
    const char* what;
    const char* current;  // XDG_RUNTIME_DIR now; nullptr: unset
    Entry entry;          // what root/<uid> is
    // For LinkToFolder this is the mode of the link's target; None does not use it.
    mode_t mode;
    bool ownedByUser;  // false: the rule is asked for another uid than the folder's owner
    bool set;          // is root/<uid> the answer?
};

// Each row after the second differs from the first in one condition only, so a failure points at
// the rule that broke.
const RuntimeCase kCases[] = {
    {"unset, the user's private folder", nullptr, Entry::Folder, 0700, true, true},
    {"empty, as good as unset", "", Entry::Folder, 0700, true, true},
    {"already set: left alone", "/somewhere/else", Entry::Folder, 0700, true, false},
    {"already set to that very folder", "ROOT", Entry::Folder, 0700, true, false},
    {"no folder there", nullptr, Entry::None, 0700, true, false},
    {"another user's folder", nullptr, Entry::Folder, 0700, false, false},
    {"readable by the group", nullptr, Entry::Folder, 0750, true, false},
    {"open to everyone", nullptr, Entry::Folder, 0777, true, false},
    {"the owner cannot write it", nullptr, Entry::Folder, 0500, true, false},
    {"sticky", nullptr, Entry::Folder, 01700, true, false},
    {"a file, not a folder", nullptr, Entry::File, 0700, true, false},
    {"a link to a private folder", nullptr, Entry::LinkToFolder, 0700, true, false},
};

TEST(RuntimeFolder, IsSetOnlyWhenUnsetAndTheUsersOwnPrivateFolderIsThere) {
    const unsigned uid = static_cast<unsigned>(getuid());
    for (const RuntimeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        TempFolder root;  // stands in for /run/user
        // Whatever is there belongs to this process's user.
        const unsigned askedFor = c.ownedByUser ? uid : uid + 1;
        // The entry is named after the uid asked for, so only its owner can be wrong: a process of
        // uid 1000 makes root/1001 and asks for 1001.
        const std::string name = std::to_string(askedFor);
        const std::string folder = (root.path / name).string();
        switch (c.entry) {
        case Entry::None: break;
        case Entry::Folder:
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            // mkdir's mode is cut by the umask (0777 under 022 gives 0755); chmod sets the exact
            // bits.
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
            break;
        case Entry::File:
            root.Write(name, "");
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
            break;
        case Entry::LinkToFolder: {
            const std::string target = (root.path / "elsewhere").string();
            ASSERT_EQ(mkdir(target.c_str(), c.mode), 0);
            std::filesystem::create_directory_symlink(target, folder);
            break;
        }
        }
        // ROOT stands for a path known only once the temporary folder exists. Unset becomes empty
        // here, so the call below looks at c.current again to pass nullptr.
        const std::string current = c.current && std::string(c.current) == "ROOT" ? folder : c.current ? c.current : "";
        const std::string expected = c.set ? folder : std::string();
        EXPECT_EQ(RuntimeFolderToSet(c.current ? current.c_str() : nullptr, root.path.string(), askedFor), expected);
        if (c.entry == Entry::Folder) chmod(folder.c_str(), 0700);  // so that it can be removed
    }
}

}  // namespace
