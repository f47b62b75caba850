#include <SDL.h>
#include "../common/Backend.h"
#include "LinuxBackend.h"
#include "LinuxWaveOut.h"

Window* TarnBackend::DefaultWindow() { return &TheLinuxWindow(); }
Input* TarnBackend::DefaultInput() { return &TheLinuxInput(); }
System* TarnBackend::DefaultSystem() { return LinuxSystem(); }
WaveOutDriver* TarnBackend::DefaultWaveOut() { return LinuxWaveOutDriver(); }

void TarnBackend::CleanUp() {
    LinuxWindow& window = TheLinuxWindow();
    window.Destroy();
    window.ReleaseListeners();
    TheLinuxInput().Reset();
    // The audio worker must be gone before SDL is. A device that never stopped
    // keeps its worker inside SDL's audio, where SDL_Quit would wait for it for
    // ever: SDL is then left to the process's exit.
    if (LinuxWaveOutCleanUp()) SDL_Quit();
}
