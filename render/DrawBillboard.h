#pragma once

// One textured square around the centre, perpendicular to the direction
// towards the facing point; size is the half-diagonal.
void DrawBillboard(float cx, float cy, float cz, float size, float fx, float fy, float fz);
