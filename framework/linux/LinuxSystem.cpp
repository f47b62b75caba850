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
#include <cstdio>
#include <fstream>
#include <iterator>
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
    std::FILE* out = std::fopen(file.c_str(), "a");
    if (!out) return false;
    const bool written = std::fputs(line, out) >= 0;
    return std::fclose(out) == 0 && written;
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

bool LinuxSystem::ShowPlatformErrorBox(const char* text, const char* caption) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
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
