/*
 * Parses the preview switch out of the argument text into one function-local state, which later
 * code reads through ThePreviewMode, and holds the frame-rate cap and the timing rule that ends a
 * preview.
 */
#include "PreviewMode.h"
#include <algorithm>
#include "tarn/String.h"

namespace {

// What the application's own start-up rule asks for.
const char* const kScreenSaverSwitch = "/s";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

PreviewMode& Preview() {
    static PreviewMode preview;
    return preview;
}

}  // namespace

PreviewMode ReadPreviewMode(const char* argumentText) {
    PreviewMode mode;
    // The tests run in order, so an empty text or a lone "/" stops at its terminator.
    if (argumentText == nullptr || argumentText[0] != '/' || AsciiLower(argumentText[1]) != 'p') return mode;
    const char* rest = argumentText + 2;
    if (*rest != '\0' && *rest != ':' && !IsBlank(*rest)) return mode;  // another switch: "/play"
    mode.active = true;
    if (*rest == ':') ++rest;
    while (IsBlank(*rest)) ++rest;
    const char* const handle = rest;
    uintptr_t value = 0;
    bool digits = false, overflow = false;
    for (; *rest >= '0' && *rest <= '9'; ++rest) {
        const uintptr_t digit = static_cast<uintptr_t>(*rest - '0');
        // True exactly when value * 10 + digit would pass the maximum; with a maximum of 255, 25
        // then 5 fits (250 / 10 = 25), 25 then 6 does not (249 / 10 = 24).
        if (value > (UINTPTR_MAX - digit) / 10) overflow = true;
        value = value * 10 + digit;
        digits = true;
    }
    const char* end = rest;
    while (IsBlank(*end)) ++end;
    // A fault leaves the mode active with parent 0; "/p 12 x" stops at the x and is reported as
    // "12 x".
    if (!digits && *end == '\0') {
        mode.fault = "no window handle after /p";
    } else if (!digits || overflow || *end != '\0' || value == 0) {
        std::string text(handle);
        text.erase(std::find_if(text.rbegin(), text.rend(), [](char c) { return !IsBlank(c); }).base(), text.end());
        mode.fault = "bad window handle \"" + text + "\" after /p (a decimal number)";
    } else {
        mode.parent = value;
    }
    return mode;
}

void ApplyPreviewSettings(PlatformSettings& settings) {
    ApplyPreviewValues(settings);
    settings.maxFps = std::min(settings.maxFps, kPreviewFrameRate);
}

PreviewWatch::Verdict PreviewWatch::Observe(bool exists, bool visible, double now) {
    if (!exists) return Verdict::kEnd;
    if (visible) {
        hidden = false;
        return Verdict::kDraw;
    }
    // Only the first hidden look sets the start: hidden at 10.0, it waits at 10.4 and ends at
    // 10.5.
    if (!hidden) {
        hidden = true;
        hiddenSince = now;
    }
    return now - hiddenSince >= kHiddenForGood ? Verdict::kEnd : Verdict::kWait;
}

const char* EnterPreviewMode(const char* argumentText) {
    Preview() = ReadPreviewMode(argumentText);
    // A faulty handle also yields the switch; PreviewWindow::Create reports the fault later.
    return Preview().active ? kScreenSaverSwitch : nullptr;
}

const PreviewMode& ThePreviewMode() { return Preview(); }
