/*
 * Supplies the shared backend with the Windows window, input, system and wave-out objects.
 */
#include "../common/Backend.h"
#include "PreviewMode.h"
#include "Win32Backend.h"
#include "Win32WaveOut.h"

WindowBase* TarnBackend::DefaultWindow() {
    // Only the window is swapped here; input and system check preview mode themselves.
    if (ThePreviewMode().active) return &ThePreviewWindow();
    return &TheWin32Window();
}
InputBase* TarnBackend::DefaultInput() { return &TheWin32Input(); }
System* TarnBackend::DefaultSystem() { return Win32System(); }
WaveOutDriver* TarnBackend::DefaultWaveOut() { return Win32WaveOutDriver(); }

void TarnBackend::ReleaseDevices() { Win32WaveOutCleanUp(); }
