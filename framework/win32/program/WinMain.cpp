// The Windows program's entry: the argument text goes to the shared entry.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "app/Entry.h"
#include "framework/common/WaveOutWorker.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return WaveOutWorker::EndProcess(ProgramEntry(commandLine));
}
