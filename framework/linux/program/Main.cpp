// The Linux program's entry: the switches go to the shared entry, or start a screen saver's hack.
#include <cstdio>
#include <string>
#include "app/Entry.h"
#include "framework/common/WaveOutWorker.h"
#include "framework/linux/HackMode.h"
#include "framework/linux/QuitSignals.h"
#include "framework/linux/RuntimeFolder.h"

namespace {

int Run(int argc, char** argv) {
    std::string information;
    if (ReadInformationSwitch(argc, argv, information)) {
        std::fputs(information.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Started by a screen saver as its hack: the framework draws into the saver's window and
    // the application gets the switch it shows its display on.
    if (const char* hackText = EnterHackMode(argc, argv)) return ProgramEntry(hackText);

    // The argument text as Windows hands it over: the arguments joined by blanks.
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    const char* argumentText = argc > 1 ? text.c_str() : nullptr;
    // It ends at once, as a screen saver asked for its settings would have it; typed by hand,
    // it says how to start the display.
    if (!IsScreenSaverSwitch(argumentText)) std::fputs(NoDisplayLine(), stderr);
    return ProgramEntry(argumentText);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a descriptor: started with the standard streams closed, the wake
    // pipe or the X connection would take their numbers and get the log lines.
    OpenMissingStandardStreams();
    // From here on SIGTERM, SIGINT and SIGHUP end the program the orderly way. One that comes
    // earlier, while the dynamic loader and the static start-up run (the first few milliseconds
    // after exec), still has its default action and kills the process at once.
    InstallQuitSignals();
    // While no other thread runs yet, so that the sound device finds the user's server later.
    SetRuntimeFolderWhenUnset();
    const int code = Run(argc, argv);
    // Ended by one of them: dies of it, now that the orderly end is done (a death that runs no
    // static destruction either). A failure's code says more: a hack that held its fault on the
    // screen until the saver's SIGTERM exits with it.
    if (code == 0) ResendQuitSignal();
    return WaveOutWorker::EndProcess(code);
}
