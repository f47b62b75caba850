#include "app/KivaOptions.h"

namespace KivaOptions {

constinit const Option kFireworks = {
    .key = "fireworks",
    .type = OptionType::kNumber,
    .low = 1,
    .high = 20,
    .byDefault = 3,
    .kind = "a whole number of firecrackers",
    .help = "firecrackers launched at the start",
    .switchName = "fireworks",
    .pageLabel = "Firecrackers",
    .lowLabel = "Few",
    .highLabel = "Many",
};

// A saver's hacks are silent unless asked, as XScreenSaver's own are, and its settings dialog's
// small preview never plays: the user is only choosing.
constinit const Option kSound = {
    .key = "sound",
    .type = OptionType::kYesNo,
    .byDefault = 1,
    .help = "the launches and bursts are heard",
    .switchName = "sound",
    .hackDefault = 0,
    .inPreview = 0,
    .pageLabel = "Sound",
};

constinit const Option kVolume = {
    .key = "volume",
    .type = OptionType::kNumber,
    .low = 0,
    .high = 100,
    .byDefault = 100,
    .kind = "a whole number of per cent",
    .help = "the sounds' loudness, in per cent",
    .switchName = "volume",
    .pageLabel = "Volume",
    .lowLabel = "Silent",
    .highLabel = "Loud",
};

constinit const Option kFlash = {
    .key = "flash",
    .type = OptionType::kNumber,
    .low = 0,
    .high = 100,
    .byDefault = 100,
    .kind = "a whole number of per cent",
    .help = "the burst flash's strength, in per cent",
    .switchName = "flash",
    .noIsLowest = true,
    .pageLabel = "Flash",
    .lowLabel = "None",
    .highLabel = "Full",
};

constinit const Option kShowFps = {
    .key = "show_fps",
    .type = OptionType::kYesNo,
    .byDefault = 0,
    .help = "the frame rate drawn small in a corner",
    .switchName = "fps",
    .pageLabel = "Show frame rate",
};

// As XScreenSaver's GL hacks lay out theirs: microseconds between frames, on a slider that runs
// from 10 frames a second (Low) to no limit but vsync's (High).
constinit const Option kFrameRatePage = {
    .key = "max_fps",
    .pageLabel = "Frame rate",
    .lowLabel = "Low",
    .highLabel = "High",
    .inverse = {.name = "delay",
                .kind = "a whole number of microseconds between frames",
                .scale = 1000000,
                .pageHigh = 100000},
};

}  // namespace KivaOptions

namespace {

// In the order --help and the pages show them, after the framework's own.
const OptionRegistration registration = {KivaOptions::kFrameRatePage, KivaOptions::kFireworks, KivaOptions::kSound,
                                         KivaOptions::kVolume,        KivaOptions::kFlash,     KivaOptions::kShowFps};

}  // namespace
