#pragma once
#include <cstdint>
#include <string>
#include "tarn/Options.h"

// Free of windows.h, so that its rules are checked on every platform.

// The Screen Saver dialog starts a saver with "/p HWND" (or "/p:HWND") to draw, live, into the
// little monitor on its page. The application never learns of it: it is handed the screen-saver
// switch, and the backend draws into a child of the dialog's window instead of a window of its
// own, silent, without the key help, the cursor or the input, at a low frame rate.
struct PreviewMode {
    bool active = false;
    uintptr_t parent = 0;  // the dialog's window, as the decimal number it passes
    std::string fault;     // why there is no window to draw into ("" when there is)
};

// The argument text's preview switch: "/p" (either case) then a blank or a colon, the window's
// handle in decimal, blanks around it allowed. Inactive for any other text.
PreviewMode ReadPreviewMode(const char* argumentText);

// The settings of a preview, over those of the files: the options' inPreview values (no sound
// device opened), and at most kPreviewFrameRate frames a second, so that a dialog left open
// costs little.
constexpr int kPreviewFrameRate = 30;
void ApplyPreviewSettings(PlatformSettings& settings);

// When a preview ends: at once when its window is gone; when it has been hidden for
// kHiddenForGood seconds without a break (the dialog hides it when another saver is picked),
// since a window hidden that long is not coming back. Until then it only waits.
class PreviewWatch {
public:
    static constexpr double kHiddenForGood = 0.5;
    enum class Verdict { kDraw, kWait, kEnd };

    // What the window looks like at the moment now (seconds on a steady clock).
    Verdict Observe(bool exists, bool visible, double now);

private:
    bool hidden = false;
    double hiddenSince = 0;
};

// Called first by the Windows entry: reads the argument text and, for a preview, keeps its window.
// Returns the argument text the application is to get then (its screen-saver switch), nullptr
// otherwise.
const char* EnterPreviewMode(const char* argumentText);

// The preview in force (inactive unless EnterPreviewMode found the switch).
const PreviewMode& ThePreviewMode();
