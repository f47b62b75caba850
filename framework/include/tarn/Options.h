#pragma once
// The display's options: one table (name, type, range, default, help) from which the settings
// files' reader, the hack's switches, --help, XScreenSaver's page and the man page are made.
// Standard library only, so that a host tool builds the same files.
#include <string>
#include <vector>

// The display's settings: the table's defaults, then platform.cfg in the program's folder, the
// user's own file and, in hack mode, the command line, each over the one before, key by key.
struct PlatformSettings {
    PlatformSettings();  // the table's defaults

    bool fullscreen;
    int width;  // windowed size
    int height;
    bool vsync;
    int maxFps;     // frame limiter when vsync is off or has no effect
    int fireworks;  // firecrackers launched at the start
    bool sound;     // false: no sound device is opened
    int volume;     // % of every sound's distance from silence
    int flash;      // % of the burst flash's strength
    bool showFps;   // the frame rate drawn small in a corner
};

enum class OptionType { kYesNo, kNumber };

struct Option {
    const char* key;  // in the settings files
    OptionType type;
    int low, high;     // a number's range, both included
    int byDefault;     // a number, or 1 for yes and 0 for no
    const char* kind;  // what a number is, as a fault says it: "a whole number of pixels"
    const char* help;  // one line
    // The hack's switch without its dashes: --NAME, and --no-NAME for a yes/no (or, when
    // noIsLowest, a number's lowest value); nullptr: the files only.
    const char* switchName;
    bool noIsLowest;
    // XScreenSaver's page: the box's or the slider's label and the slider's two ends; nullptr:
    // not on the page.
    const char* pageLabel;
    const char* lowLabel;
    const char* highLabel;
    // The field it sets: one of the two.
    bool PlatformSettings::*yesNo;
    int PlatformSettings::*number;
};

// Every option, in the order --help and the pages show them.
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

// One option a command line sets.
struct OptionSetting {
    const Option* option;
    int value;
};

// Reads argv[index] as one of the options' switches (one dash or two), with the value after it
// for a number, into settings; index moves past what was read. False when it is not one of
// them; a switch with a missing or bad value is one of them, with a one-line fault naming it.
bool ReadOptionSwitch(int argc, const char* const* argv, int& index, std::vector<OptionSetting>& settings,
                      std::string& fault);

// The switches and the files' keys with their values, ranges, defaults and help, for --help.
std::string OptionsHelp();
