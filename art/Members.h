#pragma once
#include <string>
#include <vector>
#include "Bytes.h"
#include "Image.h"

namespace art {

struct Member {
    std::string name;
    Bytes bytes;
};

Bytes MakeModel();
Bytes MakeLaunchSound();
Bytes MakeExplodeSound();

Image MakeWall();
Image MakeParticle();
Image MakeSky();
Image MakeFloor();
// The four sides of the sky box, in the order they meet going round: front,
// right, back, left (each one's right edge meets the next one's left edge).
std::vector<Image> MakeHorizons();

// Text pictures need the font; an empty image means it could not be used.
Image MakeHelp(const std::string& fontPath);
Image MakeBanner(const std::string& fontPath);

// The archive: magic, count, 80-byte directory entries, members back to back.
Bytes PackArchive(const std::vector<Member>& members);

}  // namespace art
