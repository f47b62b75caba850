#pragma once
#include "tarn/Tarn.h"

// Settings in force for one test's scope, as a loaded file would give them;
// the built-in defaults come back when it ends, whatever the test did.
struct ScopedPlatform {
    explicit ScopedPlatform(const PlatformSettings& settings) { Tarn::SetPlatform(settings); }
    ~ScopedPlatform() { Tarn::SetPlatform(PlatformSettings{}); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    // The defaults with one field changed: With(&PlatformSettings::maxFps, 30).
    template <typename T>
    static PlatformSettings With(T PlatformSettings::*field, T value) {
        PlatformSettings settings;
        settings.*field = value;
        return settings;
    }
    // The defaults with one option changed: With(KivaOptions::kVolume, 50).
    static PlatformSettings With(const Option& option, int value) {
        PlatformSettings settings;
        SetOption(option, value, settings);
        return settings;
    }
};
