/*
 * Holds the table of options that command-line switches, settings values and the help text are all
 * worked out from. The framework's rows come first, and an application's OptionRegistration adds
 * its own rows or completes the framework's. A value lives in a PlatformSettings member when its
 * row points to one, otherwise in the settings' values map under the row's key. Reading a switch
 * only collects row and value pairs; SetOption is what stores a value. Register all rows before
 * keeping a pointer to one, since the table can move as it grows.
 */
#include "tarn/Options.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

constexpr OptionType kYesNo = OptionType::kYesNo;
constexpr OptionType kNumber = OptionType::kNumber;

// The framework's own rows. Constant data, not built at static initialisation: the defaults are
// there for settings made before any file's statics have run (the application object's
// construction already needs them).
// Sizes beyond any display, rates beyond any limiter: a value outside is a typing slip.
constexpr Option kFrameworkOptions[] = {
    {.key = "fullscreen",
     .type = kYesNo,
     .byDefault = 1,
     .help = "the whole screen; no: a window of width by height",
     .yesNo = &PlatformSettings::fullscreen},
    {.key = "width",
     .type = kNumber,
     .low = 1,
     .high = 16384,
     .byDefault = 1280,
     .kind = "a whole number of pixels",
     .help = "the window's width when not full screen",
     .number = &PlatformSettings::width},
    {.key = "height",
     .type = kNumber,
     .low = 1,
     .high = 16384,
     .byDefault = 720,
     .kind = "a whole number of pixels",
     .help = "the window's height when not full screen",
     .number = &PlatformSettings::height},
    {.key = "vsync",
     .type = kYesNo,
     .byDefault = 1,
     .help = "each frame waits for the display's refresh",
     .yesNo = &PlatformSettings::vsync},
    {.key = "max_fps",
     .type = kNumber,
     .low = 1,
     .high = 1000,
     .byDefault = 60,
     .kind = "a whole number of frames per second",
     .help = "frames a second when vsync is off or has no effect",
     .switchName = "max-fps",
     .number = &PlatformSettings::maxFps},
};

// Built on first use, not at static initialisation: an application's registration may run
// before this file's statics.
std::vector<Option>& Table() {
    // A copy of the constant rows, because registrations change it and add to it while
    // kFrameworkOptions stays as written.
    static std::vector<Option> table(std::begin(kFrameworkOptions), std::end(kFrameworkOptions));
    return table;
}

// A page entry an application gives one of the framework's rows.
void TakePageEntry(Option& row, const Option& entry) {
    // Only these fields are taken: the key, type, range, default and help of the row already in
    // the table stand, whatever the entry says.
    row.pageLabel = entry.pageLabel;
    row.lowLabel = entry.lowLabel;
    row.highLabel = entry.highLabel;
    row.inverse = entry.inverse;
}

// The switch's name without its one or two dashes, cut before an '=' into name; false when it
// is not a switch. value is what follows the '=' (nullptr when there is none).
bool SplitSwitch(const char* argument, std::string& name, const char*& value) {
    if (argument[0] != '-') return false;
    // Both -width=800 and --width=800 give the name width and the value 800; a lone dash gives an
    // empty name.
    const char* start = argument + (argument[1] == '-' ? 2 : 1);
    const char* equals = std::strchr(start, '=');
    name.assign(start, equals ? equals : start + std::strlen(start));
    value = equals ? equals + 1 : nullptr;
    return true;
}

// A whole number within low to high, nothing after it.
bool ParseWhole(const std::string& text, long low, long high, long& number) {
    // Without this test an empty text would pass as 0, since strtol then stops at once on the
    // terminating null and sets no error.
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    number = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && number >= low && number <= high;
}

// The number an inverse switch's n sets: scale / n, rounded, within the range; 0: the highest.
int FromInverse(const Option& option, long n) {
    if (n == 0) return option.high;
    // Adding half the divisor rounds to the nearest: with a scale of 1000, n = 16 gives 1008 / 16
    // = 63, where plain division gives 62.
    const long value = (option.inverse.scale + n / 2) / n;
    return static_cast<int>(std::clamp<long>(value, option.low, option.high));
}

std::string Padded(std::string text, size_t width) {
    // At least two spaces follow the text, so a long entry pushes its line to the right instead of
    // running into the next column.
    text.resize(std::max(text.size() + 2, width), ' ');
    return text;
}

}  // namespace

OptionRegistration::OptionRegistration(std::initializer_list<Option> rows) {
    std::vector<Option>& table = Table();
    for (const Option& row : rows) {
        // Keys are compared by their text, so a key that comes twice, even within one list, keeps
        // its first row and only has its page entry replaced.
        auto same = std::find_if(table.begin(), table.end(),
                                 [&](const Option& known) { return std::strcmp(known.key, row.key) == 0; });
        if (same != table.end()) {
            TakePageEntry(*same, row);
        } else {
            // Growing the vector may move every row, which leaves pointers from FindOption or in
            // an OptionSetting dangling.
            table.push_back(row);
        }
    }
}

PlatformSettings::PlatformSettings() {
    // Only the framework's rows are set here. An application's row needs no entry, because
    // GetOption falls back to its default while the map has none.
    for (const Option& option : kFrameworkOptions) SetOption(option, option.byDefault, *this);
}

int PlatformSettings::Get(const Option& option) const { return GetOption(option, *this); }

const std::vector<Option>& Options() { return Table(); }

const Option* FindOption(const std::string& key) {
    // The pointer returned is into the table itself, not to a copy.
    for (const Option& option : Options())
        if (key == option.key) return &option;
    return nullptr;
}

std::string ExpectedValue(const Option& option) {
    if (option.type == kYesNo) return "yes or no";
    // For width this reads "a whole number of pixels from 1 to 16384". A number row must have a
    // kind, since a std::string cannot be built from nullptr.
    return std::string(option.kind) + " from " + std::to_string(option.low) + " to " + std::to_string(option.high);
}

std::string ValueText(const Option& option, int value) {
    if (option.type == kYesNo) return value ? "yes" : "no";
    return std::to_string(value);
}

int GetOption(const Option& option, const PlatformSettings& settings) {
    // The tests come in the same order as in SetOption, so a value is read from the place it was
    // written to.
    if (option.yesNo) return settings.*option.yesNo ? 1 : 0;
    if (option.number) return settings.*option.number;
    auto set = settings.values.find(option.key);
    return set == settings.values.end() ? option.byDefault : set->second;
}

// Nothing is checked against the range here: a number must already be within low to high, as
// ParseOptionValue ensures for text.
void SetOption(const Option& option, int value, PlatformSettings& settings) {
    if (option.yesNo) {
        settings.*option.yesNo = value != 0;
    } else if (option.number) {
        settings.*option.number = value;
    } else {
        // A yes/no value is stored as 0 or 1, so that the map gives back what a bool member would.
        settings.values.insert_or_assign(option.key, option.type == kYesNo ? (value != 0 ? 1 : 0) : value);
    }
}

bool ParseOptionValue(const Option& option, const std::string& text, int& value) {
    if (option.type == kYesNo) {
        // Only these two lower-case words are accepted; on any failure value is left as it was.
        if (text != "yes" && text != "no") return false;
        value = text == "yes" ? 1 : 0;
        return true;
    }
    long number = 0;
    if (!ParseWhole(text, option.low, option.high, number)) return false;
    value = static_cast<int>(number);
    return true;
}

int HackDefault(const Option& option) { return option.hackDefault != kNoRule ? option.hackDefault : option.byDefault; }

void ApplyPreviewValues(PlatformSettings& settings) {
    // Overwrites what the settings hold, so it has to run after the user's own values are stored
    // for the preview's to win.
    for (const Option& option : Options())
        if (option.inPreview != kNoRule) SetOption(option, option.inPreview, settings);
}

// True means the argument was a known switch, not that its value was good: the caller must look at
// fault as well, which is set on a bad or missing value and not cleared here. False leaves index,
// settings and fault untouched. A good switch adds one setting to the end, so repeated switches
// stay in the order typed.
bool ReadOptionSwitch(int argc, const char* const* argv, int& index, std::vector<OptionSetting>& settings,
                      std::string& fault) {
    const char* argument = argv[index];
    std::string name;
    const char* given = nullptr;
    if (!SplitSwitch(argument, name, given)) return false;
    // The switch as the faults name it: what was typed, without its value.
    const std::string shown = given ? std::string(argument, given - 1) : std::string(argument);
    const bool no = name.rfind("no-", 0) == 0;
    // A number's value: after the '=', else the next argument.
    auto value = [&](std::string& text, const std::string& expected) {
        // An empty value, as in --width=, counts as given and is refused later by the parser; the
        // next argument is not taken in its place.
        if (given) {
            text = given;
            return true;
        }
        if (index + 1 >= argc) {
            fault = "no value after " + shown + " (expected " + expected + ")";
            return false;
        }
        // Moves the caller's index onto the value, so that its loop does not read it as an
        // argument of its own. The value is taken even when it starts with a dash: --width --vsync
        // faults on '--vsync'.
        text = argv[++index];
        return true;
    };
    for (const Option& option : Options()) {
        if (option.switchName && name == option.switchName) {
            std::string text = "yes";
            // A bare yes/no switch means yes and does not look at the next argument; an explicit
            // value needs the '=' form, as in --vsync=no.
            if (option.type == kYesNo && !given) {
                settings.push_back({&option, 1});
                return true;
            }
            if (!value(text, ExpectedValue(option))) return true;
            int number = 0;
            if (!ParseOptionValue(option, text, number)) {
                fault = "bad value '" + text + "' for " + shown + " (expected " + ExpectedValue(option) + ")";
                return true;
            }
            settings.push_back({&option, number});
            return true;
        }
        if (option.inverse.name && name == option.inverse.name) {
            // The largest n whose result is still about the row's lowest value: a scale of 1000
            // and a low of 1 allow n up to 1000. A row with an inverse switch therefore needs a
            // low other than 0.
            const long highest = option.inverse.scale / option.low;
            const std::string expected = std::string(option.inverse.kind) + " from 0 to " + std::to_string(highest);
            std::string text;
            if (!value(text, expected)) return true;
            long n = 0;
            if (!ParseWhole(text, 0, highest, n)) {
                fault = "bad value '" + text + "' for " + shown + " (expected " + expected + ")";
                return true;
            }
            settings.push_back({&option, FromInverse(option, n)});
            return true;
        }
        // Here no-vsync is matched from its fourth character on. Testing no first also guarantees
        // the name has three characters, without which compare could throw. A number row takes the
        // no- form only if noIsLowest is set, and then gets its low value.
        if (option.switchName && no && name.compare(3, std::string::npos, option.switchName) == 0 &&
            (option.type == kYesNo || option.noIsLowest)) {
            if (given) {
                fault = shown + " takes no value (found '" + given + "')";
                return true;
            }
            settings.push_back({&option, option.type == kYesNo ? 0 : option.low});
            return true;
        }
    }
    return false;
}

// The texts that hold "default" go through a stream: a short text built from literals may be
// stored as immediates, whose pieces ("defaulH") the package's spelling check of the binary
// takes for misspelt words.
std::string HackRuleText(const Option& option) {
    std::ostringstream text;
    // When the preview has a fixed value of its own, the default is stated for --root alone;
    // otherwise it is stated for --window-id too.
    if (option.hackDefault != kNoRule)
        text << "with --root" << (option.inPreview == kNoRule ? " or --window-id" : "") << ": default "
             << ValueText(option, option.hackDefault);
    if (option.inPreview != kNoRule)
        text << (option.hackDefault != kNoRule ? "; " : "") << "with --window-id (the preview): always "
             << ValueText(option, option.inPreview);
    return text.str();
}

std::string OptionsHelp() {
    constexpr size_t kSwitchColumn = 24, kKeyColumn = 12, kValueColumn = 26;
    std::string text = "Options (with --root or --window-id), each setting its key below (--NAME=VALUE too):\n";
    for (const Option& option : Options()) {
        // A row without a switch is left out of this list but still appears among the settings
        // below.
        if (option.switchName == nullptr) continue;
        const std::string name = std::string("--") + option.switchName, no = "--no-" + std::string(option.switchName);
        std::string form = name, sets = option.key;
        if (option.type == kYesNo) {
            form += ", " + no;
            sets += " = yes, no";
        } else {
            form += " N";
            sets += " = N";
            if (option.noIsLowest) {
                form += ", " + no;
                sets += ", " + std::to_string(option.low);
            }
        }
        // For max_fps this gives "--max-fps N", padded to 24 characters, and then "max_fps = N".
        text += "  " + Padded(form, kSwitchColumn) + sets + "\n";
        if (option.inverse.name)
            text += "  " + Padded(std::string("--") + option.inverse.name + " N", kSwitchColumn) + option.key + " = " +
                    std::to_string(option.inverse.scale) + " / N (0: " + std::to_string(option.high) + ")\n";
    }
    text += "\nSettings, as 'key = value' lines:\n";
    for (const Option& option : Options()) {
        std::ostringstream values;
        if (option.type == kYesNo) {
            values << "yes or no";
        } else {
            values << option.low << " to " << option.high;
        }
        values << ", default " << ValueText(option, option.byDefault);
        text += "  " + Padded(option.key, kKeyColumn) + Padded(values.str(), kValueColumn) + option.help + "\n";
        const std::string rule = HackRuleText(option);
        // The indent of 2 + 12 + 26 = 40 spaces puts the rule under the help text, as long as the
        // key has at most 10 characters and the values at most 24; fullscreen and "1 to 16384,
        // default 1280" just fit.
        if (!rule.empty()) text += std::string(2 + kKeyColumn + kValueColumn, ' ') + "(" + rule + ")\n";
    }
    return text;
}
