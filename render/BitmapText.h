#pragma once
#include <cstddef>

// Text from a 5 x 7 pixel font held in code, for the overlay and the fault screen: every lit font
// pixel is a square of `pixel` window units, so the text stays crisp at any
// whole scale. Every printable ASCII character; other characters draw as
// blanks. Draws untextured quads in the current colour, with the
// overlay's projection in force.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one blank column between glyphs
constexpr int kGlyphDescent = 1;                // a row below the baseline, for lower-case tails

// bottom is the baseline: the tails of g, j, p, q and y go one font pixel below it.
void DrawBitmapText(const char* text, float left, float bottom, float pixel);

// "FPS:  59.9" for 59.94 frames a second: the rate in tenths, right-aligned in
// five places so that the figure does not shift as it changes; capped at 999.9.
// Writes at most `size` bytes including the end.
void FormatFrameRate(float perSecond, char* out, size_t size);
