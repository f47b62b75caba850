#include "Backend.h"

void TarnBackend::CleanUp() {
    // The window and input in force, a test's own included, if they are the framework's kind.
    if (WindowBase* window = dynamic_cast<WindowBase*>(Tarn::GetWindow())) {
        window->Destroy();
        window->ReleaseListeners();
    }
    if (InputBase* input = dynamic_cast<InputBase*>(Tarn::GetInput())) input->Reset();
    ReleaseDevices();
}
