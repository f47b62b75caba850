#include <SDL.h>
#include "../common/Backend.h"
#include "LinuxBackend.h"
#include "LinuxWaveOut.h"

namespace {
BackendParts& PartsInForce() {
    static BackendParts parts = LinuxParts();
    return parts;
}
}  // namespace

BackendParts LinuxParts() { return {&TheLinuxWindow(), &TheLinuxInput(), &TheLinuxSystem()}; }
void ChooseParts(const BackendParts& parts) { PartsInForce() = parts; }

WindowBase* TarnBackend::DefaultWindow() { return PartsInForce().window; }
InputBase* TarnBackend::DefaultInput() { return PartsInForce().input; }
System* TarnBackend::DefaultSystem() { return PartsInForce().system; }
WaveOutDriver* TarnBackend::DefaultWaveOut() { return LinuxWaveOutDriver(); }

void TarnBackend::ReleaseDevices() {
    // The audio worker must be gone before SDL is. A device that never stopped
    // keeps its worker inside SDL's audio, where SDL_Quit would wait for it for
    // ever: SDL is then left to the process's exit.
    if (LinuxWaveOutCleanUp()) SDL_Quit();
}
