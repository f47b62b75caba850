#pragma once
// The display's own options, registered with the framework's option table (which keeps the
// window's, vsync's and the frame limiter's). The application reads them through
// Tarn::GetPlatform().Get(KivaOptions::kVolume). Standard library only: the host tool that
// writes the pages builds KivaOptions.cpp too.
#include "tarn/Options.h"

namespace KivaOptions {

extern const Option kFireworks;  // firecrackers launched at the start
extern const Option kSound;      // no: no sound device is opened
extern const Option kVolume;     // % of every sound's distance from silence
extern const Option kFlash;      // % of the burst flash's strength
extern const Option kShowFps;    // the frame rate drawn small in a corner
// The frame limiter's rate (the framework's max_fps) on XScreenSaver's page.
extern const Option kFrameRatePage;

}  // namespace KivaOptions
