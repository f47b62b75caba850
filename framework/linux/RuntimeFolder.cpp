#include "RuntimeFolder.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace {
constexpr const char* kRuntimeFolderVariable = "XDG_RUNTIME_DIR";
// Where logind makes each user's runtime folder.
constexpr const char* kRuntimeFolderRoot = "/run/user";
// The user's alone: read, write and search for the owner, nothing for anyone else.
constexpr mode_t kPrivateFolderMode = 0700;
}  // namespace

std::string RuntimeFolderToSet(const char* current, const std::string& root, unsigned uid) {
    if (current != nullptr && current[0] != '\0') return std::string();
    const std::string folder = root + "/" + std::to_string(uid);
    struct stat info;
    // lstat: a link could lead anywhere, a folder another user made for one.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    if (info.st_uid != static_cast<uid_t>(uid) || (info.st_mode & 07777) != kPrivateFolderMode) return std::string();
    return folder;
}

void SetRuntimeFolderWhenUnset() {
    const std::string folder = RuntimeFolderToSet(std::getenv(kRuntimeFolderVariable), kRuntimeFolderRoot,
                                                  static_cast<unsigned>(getuid()));
    if (!folder.empty()) setenv(kRuntimeFolderVariable, folder.c_str(), 1);
}
