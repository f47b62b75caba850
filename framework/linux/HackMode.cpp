/*
 * Turns the command line a screen saver starts the program with into one record, and supplies the
 * texts for switches that only print. EnterHackMode parses the arguments and the saver's window
 * variable, keeps the result in a single process-wide HackMode and picks the platform parts to
 * match, so it has to run before TheHackMode is read. The settings functions lay that record over
 * PlatformSettings in two passes, defaults first and switches last. Faults found on the way are
 * stored in the record, not reported here.
 */
#include "HackMode.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "LinuxBackend.h"

namespace {

// What the application's own start-up rule asks for.
const char* const kScreenSaverSwitch = "/s";
const char* const kSaverWindowVariable = "XSCREENSAVER_WINDOW";
const char* const kUsage =
    "Usage: kiva /s\n"
    "       kiva --root [OPTION]...\n"
    "       kiva --window-id ID [OPTION]...\n"
    "Fireworks over a small walled yard at night, as a screen saver.\n"
    "\n"
    "  /s                      the display, full screen (or as platform.cfg says); Escape quits\n"
    "  --root                  draw into the window XSCREENSAVER_WINDOW names, else the root window\n"
    "  --window-id ID          draw into the window ID (0x... or decimal): the saver's preview\n"
    "  -h, --help, --version   this text; the version\n";
const char* const kNoDisplayLine =
    "kiva: nothing to show; \"kiva /s\" starts the display (a screen saver runs \"kiva --root\"), "
    "\"kiva --help\" tells the rest.\n";
const char* const kLicence =
    "License MIT <https://opensource.org/licenses/MIT>: you may use, change and share it; there is NO "
    "WARRANTY.\n";
const char* const kSources =
    "Where settings come from, each over the one before, key by key:\n"
    "  1. the defaults above;\n"
    "  2. platform.cfg in the program's folder (Debian: /usr/lib/kiva/platform.cfg, a link to\n"
    "     /etc/kiva/platform.cfg);\n"
    "  3. the user's own $XDG_CONFIG_HOME/kiva/platform.cfg (~/.config/kiva/platform.cfg when\n"
    "     XDG_CONFIG_HOME is unset), any of the keys;\n"
    "  4. with --root or --window-id, the options on the command line.\n"
    "A fault in a file (file:line: fault) or a bad value on the command line ends the program;\n"
    "with --root or --window-id it is shown in the saver's window until the saver ends it.\n";

// The switch's name after its one or two dashes (XScreenSaver's programs take either), nullptr
// when it is none.
const char* SwitchName(const char* argument) {
    // Both "-root" and "--root" give "root"; a lone "-" gives an empty name.
    if (argument[0] != '-') return nullptr;
    return argument + (argument[1] == '-' ? 2 : 1);
}

bool IsOption(const char* argument, const char* name) {
    const char* given = SwitchName(argument);
    return given != nullptr && std::strcmp(given, name) == 0;
}

// GNU's --name=value: the value after the '=', nullptr when the argument is not that switch so.
const char* JoinedValue(const char* argument, const char* name) {
    const char* given = SwitchName(argument);
    const size_t length = std::strlen(name);
    // The '=' has to follow the name at once: "--window-id=0x1a" gives "0x1a", "--window-ids=3"
    // gives nullptr. An empty value is a pointer to "", not nullptr, so "--window-id=" still
    // counts as the switch and ends as a bad window id.
    if (given == nullptr || std::strncmp(given, name, length) != 0 || given[length] != '=') return nullptr;
    return given + length + 1;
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
        // For "0x1A" value goes 1, then 1 * 16 + 10 = 26. The limit is tested after each digit, so
        // value is at most UINT32_MAX before the next multiplication and cannot overflow 64 bits,
        // however long the text.
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > UINT32_MAX) return 0;  // X ids are 32 bits on the wire
    }
    return static_cast<unsigned long>(value);
}

HackMode& ModeInForce() {
    static HackMode mode;
    return mode;
}

}  // namespace

HackMode ReadHackMode(int argc, const char* const* argv, const char* saverWindow) {
    HackMode mode;
    bool root = false;
    bool windowGiven = false;
    const char* windowText = nullptr;
    std::string fault;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (IsOption(argument, "root")) {
            root = true;
        } else if (IsOption(argument, "window-id")) {
            windowGiven = true;
            // Takes the next argument whatever it looks like: "--window-id --root" makes "--root"
            // the id text, which is refused below, and root stays false.
            windowText = i + 1 < argc ? argv[++i] : nullptr;
        } else if (const char* joined = JoinedValue(argument, "window-id")) {
            windowGiven = true;
            windowText = joined;
        } else if (ReadOptionSwitch(argc, argv, i, mode.settings, fault)) {
            // The first fault is kept and reading goes on, since a --root further along still
            // decides whether the mode is active.
            if (mode.settingsFault.empty()) mode.settingsFault = fault;
        } else {
            mode.unknown.push_back(argument);
        }
    }
    mode.active = root || windowGiven;
    // Without a window switch everything gathered is dropped, unknown arguments and faults
    // included.
    if (!mode.active) return HackMode();
    mode.preview = windowGiven;

    // The preview's window wins over the root's, as in the saver's own programs.
    if (windowGiven) {
        // A fault leaves the mode active. ParseWindowId's 0 means failure, so an explicit id of 0
        // is refused too.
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

// Has to run before the settings files are read, or it would overwrite their values. Options
// marked kNoRule keep what settings already holds.
void ApplyHackDefaults(const HackMode& mode, PlatformSettings& settings) {
    if (!mode.active) return;
    for (const Option& option : Options())
        if (option.hackDefault != kNoRule) SetOption(option, option.hackDefault, settings);
}

bool ApplyHackSettings(const HackMode& mode, PlatformSettings& settings, std::string& fault) {
    // Returns before the first SetOption, so a fault leaves settings untouched.
    if (!mode.settingsFault.empty()) {
        fault = "Command line: " + mode.settingsFault;
        return false;
    }
    for (const OptionSetting& setting : mode.settings) SetOption(*setting.option, setting.value, settings);
    // Comes last so that the preview's values win over the switches.
    if (mode.preview) ApplyPreviewValues(settings);
    return true;
}

bool ReadInformationSwitch(int argc, const char* const* argv, std::string& text) {
    // The switch has to stand alone: "kiva --root --help" returns false and leaves text as it was.
    if (argc != 2) return false;
    if (IsOption(argv[1], "version")) {
        text = std::string("kiva " KIVA_VERSION "\n" KIVA_COPYRIGHT "\n") + kLicence;
        return true;
    }
    // "-h" is compared whole, since IsOption would take "--h" as well.
    if (!IsOption(argv[1], "help") && std::strcmp(argv[1], "-h") != 0) return false;
    text = kUsage;
    text += "\n" + OptionsHelp() + "\n" + kSources;
    return true;
}

const char* EnterHackMode(int argc, const char* const* argv) {
    HackMode& mode = ModeInForce();
    mode = ReadHackMode(argc, argv, std::getenv(kSaverWindowVariable));
    ChooseParts(mode.active ? HackParts() : LinuxParts());
    // An active mode stands in for "/s", which the application's start-up rule asks for and a
    // saver's command line lacks.
    return mode.active ? kScreenSaverSwitch : nullptr;
}

const HackMode& TheHackMode() { return ModeInForce(); }

const char* NoDisplayLine() { return kNoDisplayLine; }
