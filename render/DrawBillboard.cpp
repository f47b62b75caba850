#include <GL/gl.h>
#include <cmath>
#include "render/DrawBillboard.h"
#include "render/Vector.h"

namespace {

bool IsUsableAxis(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && (x != 0.0f || y != 0.0f || z != 0.0f);
}

// Axes for a facing point straight along z from the centre (or on it), where
// the cross product with z vanishes: the x axis becomes the side axis and the
// second axis still follows from d x r, so the front keeps facing away from
// the facing point. With no direction at all, d is taken as +z.
void FallbackAxes(float dx, float dy, float dz, float& rx, float& ry, float& rz, float& ux, float& uy, float& uz) {
    float length = 0.0f;
    VecLength(dx, dy, dz, length);
    if (length > 0.0f && std::isfinite(length)) VecNormalize(dx, dy, dz, dx, dy, dz);
    else dx = 0.0f, dy = 0.0f, dz = 1.0f;
    VecCross(dx, dy, dz, 0.0f, 0.0f, 1.0f, rx, ry, rz);
    VecLength(rx, ry, rz, length);
    if (length < 1e-6f) rx = 1.0f, ry = 0.0f, rz = 0.0f;
    VecCross(dx, dy, dz, rx, ry, rz, ux, uy, uz);
    VecNormalize(rx, ry, rz, rx, ry, rz);
    VecNormalize(ux, uy, uz, ux, uy, uz);
}

}  // namespace

void DrawBillboard(float cx, float cy, float cz, float size, float fx, float fy, float fz) {
    float dx, dy, dz, rx, ry, rz, ux, uy, uz;
    VecSubtract(fx, fy, fz, cx, cy, cz, dx, dy, dz);
    VecCross(dx, dy, dz, 0.0f, 0.0f, 1.0f, rx, ry, rz);
    VecCross(dx, dy, dz, rx, ry, rz, ux, uy, uz);
    if (IsUsableAxis(rx, ry, rz) && IsUsableAxis(ux, uy, uz)) {
        VecNormalize(rx, ry, rz, rx, ry, rz);
        VecNormalize(ux, uy, uz, ux, uy, uz);
    }
    if (!IsUsableAxis(rx, ry, rz) || !IsUsableAxis(ux, uy, uz)) FallbackAxes(dx, dy, dz, rx, ry, rz, ux, uy, uz);
    VecScale(rx, ry, rz, size, rx, ry, rz);
    VecScale(ux, uy, uz, size, ux, uy, uz);

    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(cx - rx, cy - ry, cz - rz);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(cx + ux, cy + uy, cz + uz);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(cx - ux, cy - uy, cz - uz);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(cx + rx, cy + ry, cz + rz);
    glEnd();
}
