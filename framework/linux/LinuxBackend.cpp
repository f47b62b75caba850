#include <SDL.h>
#include "../common/Backend.h"
#include "LinuxBackend.h"
#include "LinuxWaveOut.h"

WindowBase* TarnBackend::DefaultWindow() { return &TheLinuxWindow(); }
InputBase* TarnBackend::DefaultInput() { return &TheLinuxInput(); }
System* TarnBackend::DefaultSystem() { return LinuxSystem(); }
WaveOutDriver* TarnBackend::DefaultWaveOut() { return LinuxWaveOutDriver(); }

void TarnBackend::ReleaseDevices() {
    // The audio worker must be gone before SDL is. A device that never stopped
    // keeps its worker inside SDL's audio, where SDL_Quit would wait for it for
    // ever: SDL is then left to the process's exit.
    if (LinuxWaveOutCleanUp()) SDL_Quit();
}
