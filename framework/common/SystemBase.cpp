#include "SystemBase.h"
#include <cstdio>

void SystemBase::ShowErrorBox(const char* text, const char* caption) {
    if (ShowPlatformErrorBox(text, caption)) return;
    // Without a box (no desktop, or a saver holding the input) the report must still reach someone.
    std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}
