// Leaks on purpose, with the GL driver loaded and drawing as the gl tier has it: under the
// sanitizer tier's runtime options the leak check must still report it. A runtime option that
// kept the tier green by not looking would let this program pass.
#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include "OffscreenGL.h"

namespace {

// A size no other allocation of the run has, so that the report can be told apart.
constexpr size_t kLeakedBytes = 4242;

// Out of line, so that the only reference is gone once it returns.
[[gnu::noinline]] void Leak() {
    void* volatile lost = std::malloc(kLeakedBytes);
    lost = nullptr;
    (void)lost;
}

}  // namespace

int main() {
    OffscreenGL gl(16, 16);
    if (!gl.IsValid()) {
        std::fprintf(stderr, "no GL context\n");
        return 2;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(0, 1);
    glEnd();
    unsigned char pixel[4];
    gl.ReadPixel(8, 8, pixel);
    Leak();
    return 0;
}
