#include "HackMode.h"
#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// What the application's own start-up rule asks for.
const char* const kScreenSaverSwitch = "/s";
const char* const kSaverWindowVariable = "XSCREENSAVER_WINDOW";
// SDL's output that plays nothing and touches no sound server, at the stream's own pace.
const char* const kSilentAudioDriver = "dummy";

bool IsOption(const char* argument, const char* name) {
    // XScreenSaver's programs take their options with one dash or two.
    if (argument[0] != '-') return false;
    if (argument[1] == '-') ++argument;
    return std::strcmp(argument + 1, name) == 0;
}

// An X window id as the savers write it: hexadecimal with 0x, or decimal. 0 when it is none.
unsigned long ParseWindowId(const char* text) {
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (text[0] == '\0') return 0;
    uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9') digit = *c - '0';
        else if (base == 16 && *c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
        else if (base == 16 && *c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
        else return 0;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > UINT32_MAX) return 0;  // X ids are 32 bits on the wire
    }
    return static_cast<unsigned long>(value);
}

HackMode& Settings() {
    static HackMode settings;
    return settings;
}

}  // namespace

HackMode ReadHackMode(int argc, const char* const* argv, const char* saverWindow) {
    HackMode mode;
    bool root = false;
    bool windowGiven = false;
    const char* windowText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (IsOption(argument, "root")) {
            root = true;
        } else if (IsOption(argument, "window-id")) {
            windowGiven = true;
            windowText = i + 1 < argc ? argv[++i] : nullptr;
        } else if (IsOption(argument, "no-sound")) {
            mode.sound = false;
        } else {
            mode.unknown.push_back(argument);
        }
    }
    mode.active = root || windowGiven;
    if (!mode.active) return HackMode();

    // The preview's window wins over the root's, as in the saver's own programs.
    if (windowGiven) {
        if (windowText == nullptr) {
            mode.fault = "no window id after --window-id";
        } else if ((mode.window = ParseWindowId(windowText)) == 0) {
            mode.fault = std::string("bad window id \"") + windowText + "\" (hexadecimal 0x... or decimal)";
        }
    } else if (saverWindow != nullptr && saverWindow[0] != '\0') {
        if ((mode.window = ParseWindowId(saverWindow)) == 0)
            mode.fault = std::string("bad ") + kSaverWindowVariable + " \"" + saverWindow +
                         "\" (hexadecimal 0x... or decimal)";
    }
    return mode;
}

const char* EnterHackMode(int argc, const char* const* argv) {
    HackMode& settings = Settings();
    settings = ReadHackMode(argc, argv, std::getenv(kSaverWindowVariable));
    if (!settings.active) return nullptr;
    // Over SDL_AUDIODRIVER too: the user turned the sound off in the saver's settings.
    if (!settings.sound) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kSilentAudioDriver, SDL_HINT_OVERRIDE);
    return kScreenSaverSwitch;
}

const HackMode& TheHackMode() { return Settings(); }
