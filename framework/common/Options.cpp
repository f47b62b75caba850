/*
 * Drives the defaults, the parsing of files and switches, and the help text from one table of
 * settings. Values travel as int: ParseOptionValue turns text into a number within the row's
 * range, and SetOption stores it through the row's member pointer. ReadOptionSwitch changes no
 * PlatformSettings itself; it collects pairs of row and value for its caller. The row pointers
 * handed out stay valid because the table never changes once built.
 */
#include "tarn/Options.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr OptionType kYesNo = OptionType::kYesNo;
constexpr OptionType kNumber = OptionType::kNumber;

// The switch's name without its one or two dashes; nullptr when it is not a switch.
const char* SwitchName(const char* argument) {
    if (argument[0] != '-') return nullptr;
    // Both "-volume" and "--volume" give "volume"; a lone "-" gives an empty name, which matches
    // no row.
    return argument + (argument[1] == '-' ? 2 : 1);
}

std::string Padded(std::string text, size_t width) {
    // At least two spaces follow the text, so 23 characters in a column of 24 grow to 25 rather
    // than touch the next column.
    text.resize(std::max(text.size() + 2, width), ' ');
    return text;
}

}  // namespace

PlatformSettings::PlatformSettings() {
    for (const Option& option : Options()) SetOption(option, option.byDefault, *this);
}

// Built on first use, not at static initialisation: the application object's construction
// already needs the defaults, and the order of globals across files is not set.
// Sizes beyond any display, rates beyond any limiter: a value outside is a typing slip.
const std::vector<Option>& Options() {
    // Each row fills exactly one of its last two fields, the bool member for a yes/no setting or
    // the int member for a number, since GetOption and SetOption choose by which one is set.
    static const std::vector<Option> table = {
        {"fullscreen", kYesNo, 0, 1, 1, nullptr, "the whole screen; no: a window of width by height", nullptr, false,
         nullptr, nullptr, nullptr, &PlatformSettings::fullscreen, nullptr},
        {"width", kNumber, 1, 16384, 1280, "a whole number of pixels", "the window's width when not full screen",
         nullptr, false, nullptr, nullptr, nullptr, nullptr, &PlatformSettings::width},
        {"height", kNumber, 1, 16384, 720, "a whole number of pixels", "the window's height when not full screen",
         nullptr, false, nullptr, nullptr, nullptr, nullptr, &PlatformSettings::height},
        {"vsync", kYesNo, 0, 1, 1, nullptr, "each frame waits for the display's refresh", nullptr, false, nullptr,
         nullptr, nullptr, &PlatformSettings::vsync, nullptr},
        {"max_fps", kNumber, 1, 1000, 60, "a whole number of frames per second",
         "frames a second when vsync is off or has no effect", nullptr, false, nullptr, nullptr, nullptr, nullptr,
         &PlatformSettings::maxFps},
        {"fireworks", kNumber, 1, 20, 3, "a whole number of firecrackers", "firecrackers launched at the start",
         "fireworks", false, "Firecrackers", "Few", "Many", nullptr, &PlatformSettings::fireworks},
        {"sound", kYesNo, 0, 1, 1, nullptr, "the launches and bursts are heard", "sound", false, "Sound", nullptr,
         nullptr, &PlatformSettings::sound, nullptr},
        {"volume", kNumber, 0, 100, 100, "a whole number of per cent", "the sounds' loudness, in per cent", "volume",
         false, "Volume", "Silent", "Loud", nullptr, &PlatformSettings::volume},
        {"flash", kNumber, 0, 100, 100, "a whole number of per cent", "the burst flash's strength, in per cent",
         "flash", true, "Flash", "None", "Full", nullptr, &PlatformSettings::flash},
        {"show_fps", kYesNo, 0, 1, 0, nullptr, "the frame rate drawn small in a corner", "fps", false,
         "Show frame rate", nullptr, nullptr, &PlatformSettings::showFps, nullptr},
    };
    return table;
}

const Option* FindOption(const std::string& key) {
    for (const Option& option : Options())
        if (key == option.key) return &option;
    return nullptr;
}

std::string ExpectedValue(const Option& option) {
    // Yes/no rows have a null kind, which must not reach the std::string below.
    if (option.type == kYesNo) return "yes or no";
    return std::string(option.kind) + " from " + std::to_string(option.low) + " to " + std::to_string(option.high);
}

std::string ValueText(const Option& option, int value) {
    if (option.type == kYesNo) return value ? "yes" : "no";
    return std::to_string(value);
}

int GetOption(const Option& option, const PlatformSettings& settings) {
    return option.yesNo ? (settings.*option.yesNo ? 1 : 0) : settings.*option.number;
}

void SetOption(const Option& option, int value, PlatformSettings& settings) {
    if (option.yesNo) {
        settings.*option.yesNo = value != 0;
    } else {
        settings.*option.number = value;
    }
}

bool ParseOptionValue(const Option& option, const std::string& text, int& value) {
    if (option.type == kYesNo) {
        if (text != "yes" && text != "no") return false;
        value = text == "yes" ? 1 : 0;
        return true;
    }
    // strtol turns empty text into 0 without an error, which would pass for volume, whose range
    // starts at 0.
    if (text.empty()) return false;
    // strtol leaves errno alone on success, so an older error would otherwise reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The end check refuses "60fps", where parsing stops at the f. The range is compared as long,
    // before the cast, so a number too big for int cannot wrap into range.
    if (errno != 0 || *end != '\0' || number < option.low || number > option.high) return false;
    value = static_cast<int>(number);
    return true;
}

// True means the argument was a known switch, even when its value was missing or bad: fault tells
// these apart. index ends on the last argument used, so the next unread one is at index + 1.
bool ReadOptionSwitch(int argc, const char* const* argv, int& index, std::vector<OptionSetting>& settings,
                      std::string& fault) {
    const char* argument = argv[index];
    const char* name = SwitchName(argument);
    if (name == nullptr) return false;
    const bool no = std::strncmp(name, "no-", 3) == 0;
    for (const Option& option : Options()) {
        if (option.switchName == nullptr) continue;
        if (std::strcmp(name, option.switchName) == 0) {
            if (option.type == kYesNo) {
                settings.push_back({&option, 1});
                return true;
            }
            if (index + 1 >= argc) {
                fault = std::string("no value after ") + argument + " (expected " + ExpectedValue(option) + ")";
                return true;
            }
            // The next argument is taken as the value whatever it looks like: in "--volume --fps"
            // the second is consumed, then refused as a number.
            const std::string text = argv[++index];
            int value = 0;
            if (!ParseOptionValue(option, text, value)) {
                fault = "bad value '" + text + "' for " + argument + " (expected " + ExpectedValue(option) + ")";
                return true;
            }
            settings.push_back({&option, value});
            return true;
        }
        // "--no-flash" stores flash's low, 0, while "--no-volume" matches nothing because that row
        // does not set noIsLowest. Testing no first means name + 3 is read only when the prefix is
        // there.
        if (no && std::strcmp(name + 3, option.switchName) == 0 && (option.type == kYesNo || option.noIsLowest)) {
            settings.push_back({&option, option.type == kYesNo ? 0 : option.low});
            return true;
        }
    }
    return false;
}

std::string OptionsHelp() {
    // The longest key, fullscreen, has 10 characters and the longest values text, "1 to 16384,
    // default 1280", has 24, so with two spaces each they just fill 12 and 26.
    constexpr size_t kSwitchColumn = 24, kKeyColumn = 12, kValueColumn = 26;
    std::string text = "Options (with --root or --window-id), each setting its key below:\n";
    for (const Option& option : Options()) {
        if (option.switchName == nullptr) continue;
        const std::string name = std::string("--") + option.switchName, no = "--no-" + std::string(option.switchName);
        std::string form = name, sets = option.key;
        if (option.type == kYesNo) {
            form += ", " + no;
            sets += " = yes, no";
        } else {
            form += " N";
            sets += " = N";
            // For flash this yields "--flash N, --no-flash" and "flash = N, 0".
            if (option.noIsLowest) {
                form += ", " + no;
                sets += ", " + std::to_string(option.low);
            }
        }
        text += "  " + Padded(form, kSwitchColumn) + sets + "\n";
    }
    text += "\nSettings, as 'key = value' lines:\n";
    for (const Option& option : Options()) {
        const std::string values = (option.type == kYesNo
                                        ? std::string("yes or no")
                                        : std::to_string(option.low) + " to " + std::to_string(option.high)) +
                                   ", default " + ValueText(option, option.byDefault);
        text += "  " + Padded(option.key, kKeyColumn) + Padded(values, kValueColumn) + option.help + "\n";
    }
    return text;
}
