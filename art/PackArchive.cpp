/*
 * Serialises named byte blocks into one archive in two passes over the same list. The first pass
 * writes the directory, working out each position from a running sum of sizes before any data is
 * in place; the second appends the data. Both must visit the members in the same order, or the
 * directory would point at the wrong bytes.
 */
#include <map>
#include "Members.h"

namespace art {

namespace {

constexpr std::size_t kEntrySize = 80;
constexpr std::size_t kNameField = 72;
constexpr std::uint8_t kFiller = 0xCD;

// Names the members went by earlier: the directory was written over them, so
// their tails still stand after each terminator, as in a real archive.
const std::map<std::string, std::string> EarlierNames = {
    {"wall.tga", "walls\\stone_wall_brown_v3.tga"},     {"cracker.cob", "models\\cracker_lowpoly.cob"},
    {"particle.tga", "particles\\soft_disc_27x26.tga"}, {"banner.tga", "titles\\season_banner_red.tga"},
    {"launch.wav", "sounds\\rocket_launch_whoosh.wav"}, {"explode.wav", "sounds\\rocket_explode_crackle.wav"},
    {"help.tga", "overlay\\help_keys_plus_minus.tga"},  {"sky.tga", "skybox\\night_sky_top.tga"},
    {"floor.tga", "skybox\\night_ground_bottom.tga"},   {"front.tga", "skybox\\night_hills_front.tga"},
    {"right.tga", "skybox\\night_hills_right.tga"},     {"left.tga", "skybox\\night_hills_left.tga"},
    {"back.tga", "skybox\\night_hills_back.tga"},
};

}  // namespace

Bytes PackArchive(const std::vector<Member>& members) {
    Bytes out;
    PutText(out, "ZRMF");
    PutU32(out, std::uint32_t(members.size()));
    // Positions count from the start of the archive: with 13 members the data begins at 8 + 80 *
    // 13 = 1048.
    std::uint32_t first = std::uint32_t(8 + kEntrySize * members.size());
    for (const Member& member : members) {
        Bytes name(kNameField, kFiller);
        const auto earlier = EarlierNames.find(member.name);
        if (earlier != EarlierNames.end()) std::copy(earlier->second.begin(), earlier->second.end(), name.begin());
        std::copy(member.name.begin(), member.name.end(), name.begin());
        // The terminator needs a byte inside the field, so a name may have at most 71 characters.
        name[member.name.size()] = 0;
        out.insert(out.end(), name.begin(), name.end());
        PutU32(out, first);
        // The end is inclusive: 100 bytes starting at 1048 end at 1147.
        PutU32(out, first + std::uint32_t(member.bytes.size()) - 1);
        first += std::uint32_t(member.bytes.size());
    }
    for (const Member& member : members) out.insert(out.end(), member.bytes.begin(), member.bytes.end());
    return out;
}

}  // namespace art
