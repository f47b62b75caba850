/*
 * Draws an axis-aligned box in immediate mode, as six separate four-corner strips with one normal
 * each. DrawBox turns the box's extents into texture repeats, then hands Face the corners in the
 * zigzag order a strip needs.
 */
#include "render/DrawBox.h"
#include <GL/gl.h>

namespace {

struct Corner {
    float s, t;
    float x, y, z;
};

void Face(float nx, float ny, float nz, const Corner (&corners)[4]) {
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3f(nx, ny, nz);
    for (const Corner& c : corners) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

}  // namespace

void DrawBox(float xMin, float xMax, float yTop, float yBottom, float zMin, float zMax, float repeatsPerUnit) {
    // A side 4 units long at 0.5 repeats per unit gets coordinates from 0 to 2, so the texture
    // keeps its scale on boxes of different sizes.
    const float S = (xMax - xMin) * repeatsPerUnit;
    const float T = (yTop - yBottom) * repeatsPerUnit;
    const float U = (zMax - zMin) * repeatsPerUnit;
    const float x0 = xMin, x1 = xMax, yt = yTop, yb = yBottom, z0 = zMin, z1 = zMax;

    // Outward winding everywhere; the two z faces carry reversed normals so
    // that the lights behind the yard light the faces looking towards +z.
    Face(0, 0, -1, {{S, T, x1, yt, z1}, {0, T, x0, yt, z1}, {S, 0, x1, yb, z1}, {0, 0, x0, yb, z1}});
    Face(0, 1, 0, {{S, U, x1, yt, z0}, {0, U, x0, yt, z0}, {S, 0, x1, yt, z1}, {0, 0, x0, yt, z1}});
    Face(0, 0, 1, {{S, T, x0, yt, z0}, {0, T, x1, yt, z0}, {S, 0, x0, yb, z0}, {0, 0, x1, yb, z0}});
    Face(0, -1, 0, {{S, U, x0, yb, z0}, {0, U, x1, yb, z0}, {S, 0, x0, yb, z1}, {0, 0, x1, yb, z1}});
    // On the two x faces s runs along z, so U takes the place of S.
    Face(1, 0, 0, {{U, T, x1, yt, z0}, {0, T, x1, yt, z1}, {U, 0, x1, yb, z0}, {0, 0, x1, yb, z1}});
    Face(-1, 0, 0, {{U, T, x0, yt, z1}, {0, T, x0, yt, z0}, {U, 0, x0, yb, z1}, {0, 0, x0, yb, z0}});
}
