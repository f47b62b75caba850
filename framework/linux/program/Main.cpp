// The Linux program's entry: the switches go to the shared entry, or start a screen saver's hack.
#include <string>
#include "app/Entry.h"
#include "framework/common/WaveOutWorker.h"
#include "framework/linux/HackMode.h"
#include "framework/linux/QuitSignals.h"

int main(int argc, char** argv) {
    // First of all: a signal at any point of the start ends it the orderly way.
    InstallQuitSignals();
    // Started by a screen saver as its hack: the framework draws into the saver's window and
    // the application gets the switch it shows its display on.
    if (const char* hackText = EnterHackMode(argc, argv)) return WaveOutWorker::EndProcess(ProgramEntry(hackText));

    // The argument text as Windows hands it over: the arguments joined by blanks.
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return WaveOutWorker::EndProcess(ProgramEntry(argc > 1 ? text.c_str() : nullptr));
}
