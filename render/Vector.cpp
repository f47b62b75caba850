#include "render/Vector.h"
#include <cmath>

// Every helper reads all of its inputs before it writes an output, so an
// output may alias an input; sums are taken in double and stored as float.

void VecLength(float x, float y, float z, float& length) {
    const double dx = x, dy = y, dz = z;
    length = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void VecNormalize(float x, float y, float z, float& nx, float& ny, float& nz) {
    const double dx = x, dy = y, dz = z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    nx = static_cast<float>(dx / length);
    ny = static_cast<float>(dy / length);
    nz = static_cast<float>(dz / length);
}

void VecCross(float ax, float ay, float az, float bx, float by, float bz, float& cx, float& cy, float& cz) {
    const double x = double(ay) * bz - double(az) * by;
    const double y = double(az) * bx - double(ax) * bz;
    const double z = double(ax) * by - double(ay) * bx;
    cx = static_cast<float>(x);
    cy = static_cast<float>(y);
    cz = static_cast<float>(z);
}

void VecScale(float x, float y, float z, float s, float& ox, float& oy, float& oz) {
    const double ds = s;
    ox = static_cast<float>(x * ds);
    oy = static_cast<float>(y * ds);
    oz = static_cast<float>(z * ds);
}

void VecSubtract(float ax, float ay, float az, float bx, float by, float bz, float& ox, float& oy, float& oz) {
    const double x = double(ax) - bx, y = double(ay) - by, z = double(az) - bz;
    ox = static_cast<float>(x);
    oy = static_cast<float>(y);
    oz = static_cast<float>(z);
}
