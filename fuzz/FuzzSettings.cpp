// The settings reader over any bytes, as platform.cfg and as the user's own
// file: a file it takes sets only values the options allow, and one it refuses
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "FuzzSupport.h"
#include "ReadPlatformFile.h"
#include "tarn/Options.h"

namespace {

bool SameSettings(const PlatformSettings& a, const PlatformSettings& b) {
    for (const Option& option : Options())
        if (GetOption(option, a) != GetOption(option, b)) return false;
    return true;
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
    fuzz::ServeSettingsFile(nullptr, 0);
    return 0;
}
