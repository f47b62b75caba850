// The settings reader over any bytes, as platform.cfg and as the user's own
// file: a file it takes sets only values the options allow, and one it refuses
// changes nothing. And the settings dialog's rewriting of any file the reader
// can read: what it writes reads without a fault, with the values it was given
// and, unless it had to start anew, every other key's value as before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "FuzzSupport.h"
#include <string>
#include <vector>
#include "ReadPlatformFile.h"
#include "RewriteSettings.h"
#include "SettingsText.h"
#include "tarn/Options.h"

namespace {

bool SameSettings(const PlatformSettings& a, const PlatformSettings& b) {
    for (const Option& option : Options())
        if (GetOption(option, a) != GetOption(option, b)) return false;
    return true;
}

void CheckRewriting(const uint8_t* data, size_t size) {
    SettingsText text;
    std::string fault;
    if (!text.Read("platform.cfg", fault)) return;
    // Every other option shown, set to its lowest value; both kinds of row among each.
    std::vector<const Option*> shown;
    PlatformSettings values;
    for (size_t i = 0; i < Options().size(); i += 2) {
        shown.push_back(&Options()[i]);
        SetOption(Options()[i], Options()[i].low, values);
    }
    PlatformSettings before;
    std::vector<std::string> faults;
    ReadPlatformFilePastFaults("platform.cfg", before, faults);
    const std::string rewritten = RewriteSettings(text.Bytes(), shown, values, "new", "\r\n");
    const bool anew = rewritten == RewriteSettings("", shown, values, "new", "\r\n");
    fuzz::ServeSettingsFile(rewritten.data(), rewritten.size());
    PlatformSettings after;
    faults.clear();
    if (!ReadPlatformFilePastFaults("platform.cfg", after, faults) || !faults.empty()) std::abort();
    for (const Option& option : Options()) {
        const bool isShown = std::find(shown.begin(), shown.end(), &option) != shown.end();
        const int expected = isShown ? option.low : anew ? option.byDefault : GetOption(option, before);
        if (GetOption(option, after) != expected) std::abort();
    }
    fuzz::ServeSettingsFile(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ServeSettingsFile(data, size);
    // Over the defaults, and again over settings a file before it changed.
    PlatformSettings settings;
    for (int pass = 0; pass < 2; ++pass) {
        const PlatformSettings before = settings;
        if (ReadPlatformFile("platform.cfg", settings)) {
            for (const Option& option : Options()) {
                const int value = GetOption(option, settings);
                if (value < option.low || value > option.high) std::abort();
            }
        } else if (!SameSettings(before, settings)) {
            std::abort();  // a refused file leaves the settings as they were
        }
        if (pass == 0) SetOption(Options().front(), 1 - GetOption(Options().front(), settings), settings);
    }
    CheckRewriting(data, size);
    fuzz::ServeSettingsFile(nullptr, 0);
    return 0;
}
