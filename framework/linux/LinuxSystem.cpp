#include <SDL.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "HackMode.h"
#include "LinuxBackend.h"
#include "X11WindowSearch.h"

namespace {

// Spreads neighbouring process ids over the whole seed (Knuth's multiplicative hash), so that a
// pid one higher a second later does not give the same seed.
constexpr unsigned kSaltMultiplier = 2654435761u;

class Linux : public System {
public:
    bool GetModulePath(std::string& path) override {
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

    const char* GetProcessCommandLine() override {
        if (commandLine.empty()) commandLine = BuildCommandLine();
        return commandLine.c_str();
    }

    bool SetCurrentDirectory(const char* path) override { return path && chdir(path) == 0; }

    void OutputDebugString(const char* text) override {
        if (text) std::fputs(text, stderr);
    }

    void ShowErrorBox(const char* text, const char* caption) override {
        // A hack has no window of its own to put a box on, and the saver holds the input: a box
        // would wait for a click that cannot come. The saver logs the error stream.
        if (!TheHackMode().active && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0) return;
        // Without a box the report must still reach someone.
        std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
        std::fflush(stderr);
    }

    // A saver runs one hack per screen itself: no instance stands in another's way.
    bool FindTopLevelWindow(const char* title) override {
        return !TheHackMode().active && FindX11TopLevelWindow(title);
    }

    // The saver's window has the saver's cursor.
    void ShowCursor(bool show) override {
        if (!TheHackMode().active) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    void* GetModuleHandle() override { return nullptr; }

    // Wherever errors.txt is, the error stream has it too: a saver logs it, a shell shows it.
    void KeepFailureLine(const char* line, bool) override {
        if (line) std::fputs(line, stderr);
    }

    // A saver runs one hack per screen, all started in the same second.
    unsigned RandomSeedSalt() override {
        return TheHackMode().active ? static_cast<unsigned>(getpid()) * kSaltMultiplier : 0;
    }

private:
    // As Windows has it: the program path (quoted when it holds blanks), then the arguments.
    // The path is the absolute one, as Windows starts a screen saver: a relative argv[0] would
    // name the wrong folder once the working directory has moved to the program's.
    std::string BuildCommandLine() {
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

    std::string commandLine;
};

}  // namespace

System* LinuxSystem() {
    static Linux* theSystem = new Linux;
    return theSystem;
}
