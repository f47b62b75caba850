#pragma once
#include "tarn/Tarn.h"

// Settings in force for one test's scope, as a loaded file would give them;
// the built-in defaults come back when it ends, whatever the test did.
struct ScopedPlatform {
    explicit ScopedPlatform(const PlatformSettings& settings) { Tarn::SetPlatform(settings); }
    ~ScopedPlatform() { Tarn::SetPlatform(PlatformSettings{}); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    // The defaults with one field changed: With(&PlatformSettings::volume, 50).
    template <typename T>
    static PlatformSettings With(T PlatformSettings::*field, T value) {
        PlatformSettings settings;
        settings.*field = value;
        return settings;
    }
};
