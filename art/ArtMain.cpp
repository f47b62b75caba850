// kiva_art OUTPUT_DIR FONT: makes every member of the archive from code,
// writes each to OUTPUT_DIR/members, a PNG of each picture to
// OUTPUT_DIR/preview, the packed archive to OUTPUT_DIR/data.zrmf, and the
// Windows program's icon to OUTPUT_DIR/Kiva.ico (its images previewed too).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include "Icon.h"
#include "Members.h"

namespace {

// Replaces a file that already exists. A failure is reported here, so callers only need to carry
// the result into the exit code.
bool WriteFile(const std::filesystem::path& path, const art::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the test flushes the buffer, so the one check below covers a failed open,
    // write or flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "kiva_art: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when text cannot be rendered or a file cannot be
// written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kiva_art OUTPUT_DIR FONT.ttf\n");
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::string font = argv[2];
    // The overloads taking an error code do not throw. A folder that could not be made shows up
    // later, when the writes into it fail.
    std::error_code error;
    std::filesystem::create_directories(output / "members", error);
    std::filesystem::create_directories(output / "preview", error);

    const art::Image help = art::MakeHelp(font);
    const art::Image banner = art::MakeBanner(font);
    // An image without pixels means that its text could not be drawn. Stopping here leaves no
    // partial set of files behind.
    if (help.pixels.empty() || banner.pixels.empty()) {
        std::fprintf(stderr, "kiva_art: cannot render text with the font %s\n", font.c_str());
        return 1;
    }
    // Indexed below as 0 front, 1 right, 2 back, 3 left, so the result must hold at least four
    // images in that order.
    const std::vector<art::Image> horizons = art::MakeHorizons();
    const std::vector<std::pair<std::string, art::Image>> images = {
        {"wall.tga", art::MakeWall()}, {"particle.tga", art::MakeParticle()},
        {"banner.tga", banner},        {"help.tga", help},
        {"sky.tga", art::MakeSky()},   {"floor.tga", art::MakeFloor()},
        {"front.tga", horizons[0]},    {"right.tga", horizons[1]},
        {"left.tga", horizons[3]},     {"back.tga", horizons[2]},
    };
    // Encodes the picture listed under this name. An unknown name gives empty bytes and no error,
    // so the names in members must match those in images.
    auto image = [&](const std::string& name) {
        for (const auto& [imageName, picture] : images)
            if (imageName == name) return art::EncodeTga(picture);
        return art::Bytes();
    };

    // Directory order, which the loader does not follow: it finds members by name.
    const std::vector<art::Member> members = {
        {"wall.tga", image("wall.tga")},         {"cracker.cob", art::MakeModel()},
        {"particle.tga", image("particle.tga")}, {"banner.tga", image("banner.tga")},
        {"launch.wav", art::MakeLaunchSound()},  {"explode.wav", art::MakeExplodeSound()},
        {"help.tga", image("help.tga")},         {"sky.tga", image("sky.tga")},
        {"floor.tga", image("floor.tga")},       {"front.tga", image("front.tga")},
        {"right.tga", image("right.tga")},       {"left.tga", image("left.tga")},
        {"back.tga", image("back.tga")},
    };

    bool ok = true;
    // The write stands before "&& ok" so that one failure does not skip the remaining files; the
    // later steps keep the same order.
    for (const art::Member& member : members) ok = WriteFile(output / "members" / member.name, member.bytes) && ok;
    for (const auto& [name, picture] : images) {
        // Drops the four characters of ".tga": "wall.tga" has 8, so the first 4 remain and the
        // preview is "wall.png". Each name in images needs such an ending.
        const std::filesystem::path preview = output / "preview" / (name.substr(0, name.size() - 4) + ".png");
        if (!art::WritePreview(picture, preview.string())) {
            std::fprintf(stderr, "kiva_art: cannot write %s\n", preview.string().c_str());
            ok = false;
        }
    }
    // Packed from the bytes in memory, so a member file that failed to write does not affect the
    // archive's content.
    ok = WriteFile(output / "data.zrmf", art::PackArchive(members)) && ok;

    std::vector<art::Image> icons;
    for (int size : {16, 32, 48, 256}) {
        icons.push_back(art::MakeIcon(size));
        const std::filesystem::path preview = output / "preview" / ("icon-" + std::to_string(size) + ".png");
        ok = art::WritePreview(icons.back(), preview.string()) && ok;
    }
    ok = WriteFile(output / "Kiva.ico", art::EncodeIco(icons)) && ok;
    return ok ? 0 : 1;
}
