// kiva-add-to-xscreensaver's entry: the user's home folder and the system's list from the
// environment (KIVA_XSCREENSAVER_DEFAULTS names another app-defaults file, for tests).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "AddToXScreenSaver.h"

int main(int argc, char** argv) {
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
        home = variable;
    } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
    }
    const char* defaults = std::getenv("KIVA_XSCREENSAVER_DEFAULTS");
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunAddToXScreenSaver(args, home, defaults != nullptr && *defaults != '\0' ? defaults : kXScreenSaverDefaults,
                                SettingsDialogOpen(), std::cout, std::cerr);
}
