// The Windows program's entry: the argument text goes to the shared entry.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "app/Entry.h"
#include "framework/common/WaveOutWorker.h"
#include "framework/win32/PreviewMode.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // The Screen Saver dialog's preview: the application is handed the screen-saver switch.
    if (const char* previewText = EnterPreviewMode(commandLine))
        return WaveOutWorker::EndProcess(ProgramEntry(previewText));
    return WaveOutWorker::EndProcess(ProgramEntry(commandLine));
}
