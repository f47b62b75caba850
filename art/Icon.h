#pragma once
#include <vector>
#include "Bytes.h"
#include "Image.h"

namespace art {

// The program's icon at one size (square, 32-bit): a burst of sparks over the night sky, drawn
// afresh for each size so that the smallest stays legible.
Image MakeIcon(int size);
// A Windows .ico of the images: PNG for 256 pixels and up, 32-bit BMP with its mask below that.
Bytes EncodeIco(const std::vector<Image>& images);

}  // namespace art
