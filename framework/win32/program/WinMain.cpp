// The Windows program's entry: the argument text goes to the shared entry (the preview's as the
// screen-saver switch), but for the settings dialog's switch (Screen Saver Settings' Settings
// button, Explorer's Configure).
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "app/Entry.h"
#include "framework/common/WaveOutWorker.h"
#include "framework/win32/PreviewMode.h"
#include "framework/win32/SettingsDialog.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // The Screen Saver dialog's preview: the application is handed the screen-saver switch.
    if (const char* previewText = EnterPreviewMode(commandLine))
        return WaveOutWorker::EndProcess(ProgramEntry(previewText));
    unsigned long long owner = 0;
    if (ReadSettingsSwitch(commandLine, owner)) return RunSettingsDialog(owner);
    return WaveOutWorker::EndProcess(ProgramEntry(commandLine));
}
