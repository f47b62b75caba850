#pragma once
// The options: one table (name, type, range, default, help) from which the settings files'
// reader, the hack's switches, --help, XScreenSaver's page and the man page are made. The
// framework's own rows (the window, vsync, the frame limiter) are built in; the application
// declares its own and registers them with an OptionRegistration, as a saver's hacks declare
// theirs and the saver's framework merges them with its own. Standard library only, so that a
// host tool builds the same files.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct Option;

// The settings: the table's defaults, then platform.cfg in the program's folder, the user's own
// file and, in hack mode, the command line, each over the one before, key by key.
struct PlatformSettings {
    PlatformSettings();  // the table's defaults

    // The framework's own.
    bool fullscreen;
    int width;  // windowed size
    int height;
    bool vsync;
    int maxFps;  // frame limiter when vsync is off or has no effect

    // Any option's value; an application's is its row's default while no source has set it.
    int Get(const Option& option) const;

    // The application's options' values by key: only those a source has set.
    std::map<std::string, int, std::less<>> values;
};

enum class OptionType { kYesNo, kNumber };

// No value given: the hack's rules below leave the option to its sources.
constexpr int kNoRule = -1;

// A second switch for a number, taking its inverse, as XScreenSaver's GL hacks take their frame
// rate as -delay, in microseconds between frames: --NAME N sets the number to scale / N
// (rounded, and held within the number's range; 0: its highest). XScreenSaver's page shows it as
// a slider from 0 to pageHigh that runs the other way (convert="invert").
struct InverseSwitch {
    const char* name = nullptr;  // nullptr: none
    const char* kind = nullptr;  // what N is, as a fault says it
    int scale = 0;
    int pageHigh = 0;
};

struct Option {
    const char* key = nullptr;  // in the settings files
    OptionType type = OptionType::kYesNo;
    int low = 0, high = 1;       // a number's range, both included
    int byDefault = 0;           // a number, or 1 for yes and 0 for no
    const char* kind = nullptr;  // what a number is, as a fault says it: "a whole number of pixels"
    const char* help = nullptr;  // one line
    // The hack's switch without its dashes: --NAME, and --no-NAME for a yes/no (or, when
    // noIsLowest, a number's lowest value); nullptr: the files only.
    const char* switchName = nullptr;
    bool noIsLowest = false;
    // Started by a saver (--root, --window-id): the value where no file or switch sets one, and
    // the value its settings dialog's preview (--window-id) always has, whatever they say.
    // kNoRule: as without a saver.
    int hackDefault = kNoRule;
    int inPreview = kNoRule;
    // XScreenSaver's page: the box's or the slider's label and the slider's two ends; nullptr:
    // not on the page. A row an application registers with a key the framework already has
    // gives that row these (its page entry) and nothing else.
    const char* pageLabel = nullptr;
    const char* lowLabel = nullptr;
    const char* highLabel = nullptr;
    InverseSwitch inverse = {};
    // The framework's field it sets (one of the two); an application's row has neither, its
    // value is kept by key (PlatformSettings::Get).
    bool PlatformSettings::*yesNo = nullptr;
    int PlatformSettings::*number = nullptr;
};

// An application's rows, merged into the table in this order after the framework's. Built as a
// static object of the application's code, so the table is whole before main runs; the table
// itself is made on first use, so the order in which files' statics run does not matter.
struct OptionRegistration {
    OptionRegistration(std::initializer_list<Option> rows);
};

// Every option, merged, in the order --help and the pages show them.
const std::vector<Option>& Options();
const Option* FindOption(const std::string& key);

// What a value must be: "yes or no", "a whole number of pixels from 1 to 16384".
std::string ExpectedValue(const Option& option);
// "yes", "no" or the number.
std::string ValueText(const Option& option, int value);
int GetOption(const Option& option, const PlatformSettings& settings);
void SetOption(const Option& option, int value, PlatformSettings& settings);
// Reads text as the option's value (the files' form: "yes", "no", a whole number in range).
// False when it is none.
bool ParseOptionValue(const Option& option, const std::string& text, int& value);
// The default the saver's page shows: a hack's.
int HackDefault(const Option& option);
// Every option's inPreview value over settings, for a saver's settings dialog's preview.
void ApplyPreviewValues(PlatformSettings& settings);

// One option a command line sets.
struct OptionSetting {
    const Option* option;
    int value;
};

// Reads argv[index] as one of the options' switches (one dash or two; a number's value after it
// or after an '=', GNU's --name=value) into settings; index moves past what was read. False when
// it is not one of them; a switch with a missing or bad value is one of them, with a one-line
// fault naming it.
bool ReadOptionSwitch(int argc, const char* const* argv, int& index, std::vector<OptionSetting>& settings,
                      std::string& fault);

// The switches and the files' keys with their values, ranges, defaults and help, for --help.
std::string OptionsHelp();
// What a saver's hack does with an option unlike the display ("" when nothing): "with --root:
// default no; with --window-id (the preview): always no".
std::string HackRuleText(const Option& option);
