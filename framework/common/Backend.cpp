#include "Backend.h"

void TarnBackend::CleanUp() {
    if (WindowBase* window = DefaultWindow()) {
        window->Destroy();
        window->ReleaseListeners();
    }
    if (InputBase* input = DefaultInput()) input->Reset();
    ReleaseDevices();
}
