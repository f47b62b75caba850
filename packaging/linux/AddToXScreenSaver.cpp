/*
 * Edits one user's XScreenSaver settings file so that Kiva is in its list of programs, or out of
 * it. RunAddToXScreenSaver reads the user's file and the system's into memory and hands both texts
 * to ProgramsList, which settles the outcome and gives any new text; only then is the disk
 * changed. WriteFile puts new text in place by a rename. Faults come up as text and end as one
 * line on err with status 1. SettingsDialogOpen stands apart: its answer arrives as settingsOpen
 * and affects only the closing message.
 */
#include "AddToXScreenSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProgramsList.h"

const char* const kAddToXScreenSaver = "kiva-add-to-xscreensaver";
const char* const kXScreenSaverDefaults = "/etc/X11/app-defaults/XScreenSaver";

namespace {

// Far more than any list of programs: a bigger file is not one to edit.
constexpr off_t kMaxBytes = 1 << 20;

const char* const kUsage =
    "usage: kiva-add-to-xscreensaver [--remove]\n"
    "Adds Kiva (GL: kiva --root) to the programs of your ~/.xscreensaver, making the file from\n"
    "XScreenSaver's own list when you have none; --remove takes it out again. See\n"
    "kiva-add-to-xscreensaver(1).\n";

// Missing is kept apart from a fault because it is an ordinary case: adding then makes the file,
// and removing has nothing to do.
enum class Read { kRead, kMissing, kFault };

std::string Reason() { return std::strerror(errno); }

// The whole file at path into text; fault says why not.
Read ReadFile(const std::string& path, std::string& text, std::string& fault) {
    // Never waits on it: a FIFO in its place is refused below, not read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::kMissing;
        fault = "cannot read " + path + ": " + Reason();
        return Read::kFault;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        fault = path + " is not a regular file";
    } else if (status.st_size > kMaxBytes) {
        fault = path + " is over 1 MiB, more than any XScreenSaver settings file";
    } else {
        char block[8192];
        // Reads to the end instead of going by st_size: files under /proc, which
        // SettingsDialogOpen reads through here, report a size of 0.
        ssize_t got;
        while ((got = read(fd, block, sizeof block)) > 0) text.append(block, static_cast<std::size_t>(got));
        if (got < 0) fault = "cannot read " + path + ": " + Reason();
    }
    close(fd);
    if (fault.empty() && text.find('\0') != std::string::npos) fault = path + " holds a NUL byte: not a text file";
    return fault.empty() ? Read::kRead : Read::kFault;
}

// Where the user's file really is: a link's target is written, and the link kept.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails when the file does not exist yet; the path is then used as given.
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Writes text in place of the file at path, whole or not at all: a new file beside it, then
// renamed over it, so that a reader (the daemon, the settings dialog) sees one or the other.
// mode: the new file's permissions.
bool WriteFile(const std::string& path, const std::string& text, mode_t mode, std::string& fault) {
    const std::string target = RealPath(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    // The temporary file lies in the target's own folder because rename cannot move a file across
    // file systems.
    std::string temporary = folder + "/.xscreensaver-kiva-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        fault = "cannot write " + path + ": " + Reason();
        return false;
    }
    // mkstemp makes the file with mode 0600, so the wanted permissions are set before it takes the
    // target's place.
    bool written = fchmod(fd, mode) == 0;
    // write may take only part of the text, so done advances by what it took; an interrupted call
    // is tried again.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        written = put > 0;
        if (written) done += static_cast<std::size_t>(put);
    }
    // The data is synced before the rename, lest a crash leave the target's name on an empty or
    // partial file.
    written = written && fsync(fd) == 0;
    // close stands first in the test so that the descriptor is closed even after an earlier
    // failure.
    written = close(fd) == 0 && written;
    written = written && rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) {
        fault = "cannot write " + path + ": " + Reason();
        unlink(temporary.c_str());
    }
    return written;
}

mode_t NewFileMode() {
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the result is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// What follows a change while the dialog is open.
const char* const kRestartDialog =
    " Close xscreensaver-settings and start it again: open, it keeps the list it read, and writes that back.";

}  // namespace

bool SettingsDialogOpen() {
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return false;
    bool open = false;
    while (const dirent* entry = readdir(processes)) {
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat status {};
        // Only folders named by a number are processes; one that has ended since readdir fails the
        // stat or the read and is passed over.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || stat(folder.c_str(), &status) != 0 ||
            status.st_uid != getuid())
            continue;
        std::string name, fault;
        // The kernel keeps 15 bytes of a program's name.
        if (ReadFile(folder + "/comm", name, fault) == Read::kRead && name == "xscreensaver-se\n") open = true;
    }
    closedir(processes);
    return open;
}

int RunAddToXScreenSaver(const std::vector<std::string>& args, const std::string& home,
                         const std::string& systemDefaults, bool settingsOpen, std::ostream& out, std::ostream& err) {
    bool remove = false;
    // Arguments are taken in order: --help ends with 0 before a later unknown option is seen.
    for (const std::string& arg : args) {
        if (arg == "--remove") {
            remove = true;
        } else if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        } else {
            err << kAddToXScreenSaver << ": unknown option '" << arg << "' (usage: " << kAddToXScreenSaver
                << " [--remove])\n";
            return 2;
        }
    }
    auto fail = [&](const std::string& why) {
        err << kAddToXScreenSaver << ": " << why << "\n";
        return 1;
    };
    if (home.empty()) return fail("HOME is not set: no folder for ~/.xscreensaver");
    const std::string path = home + (home.back() == '/' ? "" : "/") + ".xscreensaver";

    std::string user, fault;
    const Read read = ReadFile(path, user, fault);
    if (read == Read::kFault) return fail(fault);
    // A link in the home folder can lead to the system's file, so both paths are resolved and
    // compared before anything is written.
    if (RealPath(path) == RealPath(systemDefaults)) return fail(path + " is the system's file; it is not edited");
    mode_t mode = NewFileMode();
    struct stat status {};
    if (read == Read::kRead && stat(path.c_str(), &status) == 0) mode = status.st_mode & 07777;

    // The system's list: read in any case, used only when the user's file has no list.
    std::string system, systemFault;
    const Read systemRead = ReadFile(systemDefaults, system, systemFault);
    // ReadFile leaves the fault empty for a missing file, so the text is made here; it is shown
    // only if the edit turns out to need the system's list.
    if (systemRead == Read::kMissing) systemFault = "cannot read " + systemDefaults + ": " + std::strerror(ENOENT);

    ProgramsList::Edit edit;
    if (remove && read == Read::kMissing) {
        out << "There is no " << path << "; nothing changed.\n";
        return 0;
    }
    if (remove) {
        edit = ProgramsList::Remove(user, system);
    } else if (read == Read::kMissing) {
        edit = ProgramsList::AddToNoFile(system);
    } else {
        edit = ProgramsList::Add(user, system);
    }
    using ProgramsList::Outcome;
    // Outcomes with no text to write return from this switch; the others leave by default and go
    // on to WriteFile.
    switch (edit.outcome) {
    case Outcome::kFault:
        // inSystem says whose text the fault lies in. For the system's, a failed read is reported
        // in place of the fault found in the text it left.
        if (!edit.inSystem) return fail(path + ": " + edit.fault + "; nothing changed");
        if (systemRead != Read::kRead) return fail(systemFault + " (is xscreensaver installed?)");
        return fail(systemDefaults + ": " + edit.fault);
    case Outcome::kPresent: out << "Kiva is in the programs of " << path << " already; nothing changed.\n"; return 0;
    case Outcome::kDisabled:
        out << "Kiva is in the programs of " << path
            << " already, turned off (a leading -): tick it in xscreensaver-settings; nothing changed.\n";
        return 0;
    case Outcome::kAbsent: out << "Kiva is not in the programs of " << path << "; nothing changed.\n"; return 0;
    case Outcome::kRemovedFile:
        if (unlink(path.c_str()) != 0) return fail("cannot remove " + path + ": " + Reason());
        out << "Removed " << path << ": " << kAddToXScreenSaver << " had made it, and it was unchanged since."
            << (settingsOpen ? kRestartDialog : "") << "\n";
        return 0;
    default: break;
    }
    if (!WriteFile(path, edit.text, mode, fault)) return fail(fault);
    switch (edit.outcome) {
    case Outcome::kMade: out << "Made " << path << ": XScreenSaver's own programs, with Kiva at the end."; break;
    case Outcome::kAddedList:
        out << "Added a programs list to " << path << ": XScreenSaver's own, with Kiva at the end.";
        break;
    case Outcome::kAdded: out << "Added Kiva to the programs of " << path << "."; break;
    default: out << "Took Kiva out of the programs of " << path << "."; break;
    }
    out << (settingsOpen ? kRestartDialog : "") << "\n";
    return 0;
}
