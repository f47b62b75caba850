#pragma once

// One textured axis-aligned box; the caller binds the texture and sets colour.
void DrawBox(float xMin, float xMax, float yTop, float yBottom, float zMin, float zMax, float repeatsPerUnit);
