#include <SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "../common/Backend.h"
#include "../common/SystemBase.h"
#include "LinuxBackend.h"
#include "X11WindowSearch.h"

namespace {

// The Debian package's program folder, and how the conffile its platform.cfg links to comes back.
constexpr const char* kPackageFolder = "/usr/lib/kiva";
constexpr const char* kRestorePackagedPlatform =
    "A deleted /etc/kiva/platform.cfg comes back with: sudo apt-get install --reinstall -o "
    "Dpkg::Options::=--force-confmiss kiva";
// Under XDG_CONFIG_HOME (~/.config).
constexpr const char* kUserSettingsFile = "/kiva/platform.cfg";

constexpr const char* kStateFolderVariable = "XDG_STATE_HOME";
constexpr const char* kDefaultStateFolder = "/.local/state";  // under the home folder
constexpr const char* kUserErrorFile = "/kiva/errors.txt";
// The base folders of the user's own files are the user's alone.
constexpr mode_t kUserFolderMode = 0700;

// The user's home folder: HOME, else the account's own.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

// Appends a failure line to errors.txt in the user's own state folder ($XDG_STATE_HOME/kiva, by
// default ~/.local/state/kiva; the folders are made when missing): an installed copy's folder is
// not its user's to write. False when that fails too.
bool AppendToUserErrorFile(const char* line) {
    const char* state = std::getenv(kStateFolderVariable);
    // A relative path is no base folder: the variable is then as good as unset.
    std::string file = state && state[0] == '/' ? std::string(state) : HomeFolder();
    if (file.empty()) return false;
    if (!(state && state[0] == '/')) file += kDefaultStateFolder;
    file += kUserErrorFile;
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        const std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), kUserFolderMode) != 0 && errno != EEXIST) return false;
    }
    return TarnBackend::AppendWithoutWaiting(file.c_str(), line);
}

// Is folder the system's tree or inside it?
bool InSystemFolder(const std::string& folder) {
    const std::string& system = SystemFolder();
    return folder.compare(0, system.size(), system) == 0 &&
           (folder.size() == system.size() || folder[system.size()] == '/');
}

// What a helper program that shows SDL's box for it (zenity) says when it finds no display. It
// then ends as if its box had been closed, and SDL takes the box for shown.
constexpr const char* kHelperFoundNoDisplay = "cannot open display";

// Runs show with the error stream going to a file of its own, then copies what was written there
// onto the real stream; true when the text held seen.
template <class Show>
bool ShowWatchingTheErrorStream(Show show, bool& result, const char* seen) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    std::FILE* capture = std::tmpfile();
    if (saved < 0 || !capture || dup2(fileno(capture), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (capture) std::fclose(capture);
        result = show();
        return false;
    }
    result = show();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string written;
    std::rewind(capture);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) written.append(buffer, n);
    std::fclose(capture);
    std::fwrite(written.data(), 1, written.size(), stderr);
    std::fflush(stderr);
    return written.find(seen) != std::string::npos;
}

}  // namespace

bool LinuxSystem::GetModulePath(std::string& path) {
    // readlink cuts without a word: only a result shorter than the buffer is whole.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return false;  // ENAMETOOLONG for a path beyond the kernel's page
        if (static_cast<size_t>(length) < buffer.size()) {
            path.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

const char* LinuxSystem::GetProcessCommandLine() {
    if (commandLine.empty()) commandLine = BuildCommandLine();
    return commandLine.c_str();
}

bool LinuxSystem::SetCurrentDirectory(const char* path) { return path && chdir(path) == 0; }

void LinuxSystem::OutputDebugString(const char* text) {
    if (text) std::fputs(text, stderr);
}

// SDL is asked only where a box can appear: a Wayland display named, or an X display that
// answers. Without one it still hands the box to a helper program, which cannot open a
// display and ends as if the box had been closed; a box so "shown" was not.
bool LinuxSystem::ShowPlatformErrorBox(const char* text, const char* caption) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(wayland && *wayland) && !X11DisplayAnswers()) return false;
    bool shown = false;
    const bool helperFoundNoDisplay = ShowWatchingTheErrorStream(
        [&] { return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0; }, shown,
        kHelperFoundNoDisplay);
    return shown && !helperFoundNoDisplay;
}

// One instance per X display, as the window search sees only its own display. The claim is
// a name in the abstract socket space: no file to leave behind, and gone with the process,
// however it ends.
bool LinuxSystem::ClaimInstance(const char* name) {
    if (!name) return true;
    const char* display = std::getenv("DISPLAY");
    const std::string claimName = std::string(name) + " on display " + (display ? display : "");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays zero: the abstract namespace.
    const size_t length = std::min(claimName.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, claimName.data(), length);
    const int claim = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (claim < 0) return true;  // no claim to be had: the window search still stands
    if (bind(claim, reinterpret_cast<sockaddr*>(&address),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0)
        return true;  // held open until the process ends
    const bool taken = errno == EADDRINUSE;
    close(claim);
    return !taken;
}

bool LinuxSystem::FindTopLevelWindow(const char* title) { return FindX11TopLevelWindow(title); }

void LinuxSystem::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void* LinuxSystem::GetModuleHandle() { return nullptr; }

// Wherever errors.txt is, the error stream has it too: a shell shows it, XScreenSaver logs
// it. An installed copy cannot write its folder's, so the user's own file has it as well
// (some savers, MATE's among them, keep the error stream to themselves).
void LinuxSystem::KeepFailureLine(const char* line, bool written) {
    if (!line) return;
    std::fputs(line, stderr);
    if (!written) AppendToUserErrorFile(line);
}

// Not in the system's tree, whoever runs the program (root may write there, but no package
// owns an errors.txt under /usr), nor in a folder its user cannot write.
bool LinuxSystem::FolderTakesFailureLines() {
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) return false;
    return !InSystemFolder(folder) && access(".", W_OK) == 0;
}

// One display runs at a time: the time alone seeds it.
unsigned LinuxSystem::RandomSeedSalt() { return 0; }

// XDG's rule: a relative XDG_CONFIG_HOME is to be ignored, as an unset one.
bool LinuxSystem::GetUserSettingsPath(std::string& path) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        path = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return false;
        path = std::string(home) + "/.config";
    }
    path += kUserSettingsFile;
    return true;
}

// The Debian package puts the program in kPackageFolder, and its platform.cfg there is a link to
// the package's conffile, which a reinstall alone does not bring back once deleted.
std::string PackagedPlatformHint(const std::string& program) {
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos || program.compare(0, slash, kPackageFolder) != 0 ||
        slash != std::char_traits<char>::length(kPackageFolder))
        return std::string();
    return kRestorePackagedPlatform;
}

std::string LinuxSystem::MissingPlatformHint() {
    std::string program;
    return GetModulePath(program) ? PackagedPlatformHint(program) : std::string();
}

// As Windows has it: the program path (quoted when it holds blanks), then the arguments.
// The path is the absolute one, as Windows starts a screen saver: a relative argv[0] would
// name the wrong folder once the working directory has moved to the program's.
std::string LinuxSystem::BuildCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string program;
    if (!GetModulePath(program)) program.clear();
    if (program.find_first_of(" \t") != std::string::npos) program = '"' + program + '"';
    std::string line = program;
    size_t start = raw.find('\0');  // skip argv[0]
    while (start != std::string::npos && start + 1 < raw.size()) {
        size_t end = raw.find('\0', start + 1);
        if (end == std::string::npos) end = raw.size();
        line += ' ' + raw.substr(start + 1, end - start - 1);
        start = end;
    }
    return line;
}

std::string& SystemFolder() {
    static std::string folder = "/usr";
    return folder;
}

LinuxSystem& TheLinuxSystem() {
    static LinuxSystem* theSystem = new LinuxSystem;  // never destroyed, like the window
    return *theSystem;
}

namespace {

class LinuxOpenedFile : public TarnBackend::OpenedFile {
public:
    explicit LinuxOpenedFile(int descriptor) : fd(descriptor) {}
    ~LinuxOpenedFile() override { close(fd); }
    bool Regular(unsigned long long& size) override {
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
        size = static_cast<unsigned long long>(info.st_size);
        return true;
    }
    long Read(char* buffer, size_t size) override {
        ssize_t length;
        while ((length = read(fd, buffer, size)) < 0 && errno == EINTR) {
        }
        return static_cast<long>(length);
    }

private:
    int fd;
};

}  // namespace

std::unique_ptr<TarnBackend::OpenedFile> TarnBackend::OpenWithoutWaiting(const char* path, std::string& reason) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<LinuxOpenedFile>(fd);
}

namespace {

// Each log file refused is named once: a run may have many lines for it. Never destroyed, since
// a line may come during static destruction.
void NameRefusedLogOnce(const char* path, const char* reason) {
    static std::mutex& lock = *new std::mutex;
    static std::set<std::string>& named = *new std::set<std::string>;
    std::string whole = path;
    char folder[PATH_MAX];
    if (path[0] != '/' && getcwd(folder, sizeof folder)) whole = std::string(folder) + "/" + path;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!named.insert(whole).second) return;
    }
    std::fprintf(stderr, "Failure lines cannot be written to %s: %s\n", whole.c_str(), reason);
}

}  // namespace

bool TarnBackend::AppendWithoutWaiting(const char* path, const char* text) {
    // O_NONBLOCK: a FIFO without a reader fails at once (and one with a reader is refused
    // below) rather than hold the open.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        NameRefusedLogOnce(path, std::strerror(errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        NameRefusedLogOnce(path, "not a regular file");
        return false;
    }
    const size_t length = std::strlen(text);
    size_t done = 0;
    int error = 0;
    while (done < length) {
        const ssize_t n = write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) NameRefusedLogOnce(path, std::strerror(error));
    return error == 0;
}
