#pragma once
#include "tarn/System.h"

// What each platform's System has in common: a failure report goes to the error stream when
// the platform can show no box for it.
class SystemBase : public System {
public:
    void ShowErrorBox(const char* text, const char* caption) final;

protected:
    // The platform's modal error box, with an OK button and no owner; false when none was shown.
    virtual bool ShowPlatformErrorBox(const char* text, const char* caption) = 0;
};
