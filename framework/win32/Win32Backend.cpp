#include "../common/Backend.h"
#include "Win32Backend.h"
#include "Win32WaveOut.h"

Window* TarnBackend::DefaultWindow() { return &TheWin32Window(); }
Input* TarnBackend::DefaultInput() { return &TheWin32Input(); }
System* TarnBackend::DefaultSystem() { return Win32System(); }
WaveOutDriver* TarnBackend::DefaultWaveOut() { return Win32WaveOutDriver(); }

void TarnBackend::CleanUp() {
    Win32Window& window = TheWin32Window();
    window.Destroy();
    window.ReleaseListeners();
    TheWin32Input().Reset();
    Win32WaveOutCleanUp();
}
