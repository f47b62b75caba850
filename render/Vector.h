/*
 * Three-component vector arithmetic on separate floats, with results handed back through reference
 * parameters.
 */
#pragma once
#include <numbers>

// Degrees to radians, in the precision of the angle.
template <typename T>
inline constexpr T kRadiansPerDegree = std::numbers::pi_v<T> / T(180);

void VecLength(float x, float y, float z, float& length);
// The length is not tested: a zero vector gives NaN components, so check for one first.
void VecNormalize(float x, float y, float z, float& nx, float& ny, float& nz);
void VecCross(float ax, float ay, float az, float bx, float by, float bz, float& cx, float& cy, float& cz);
void VecScale(float x, float y, float z, float s, float& ox, float& oy, float& oz);
void VecSubtract(float ax, float ay, float az, float bx, float by, float bz, float& ox, float& oy, float& oz);
