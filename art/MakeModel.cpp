#include <array>
#include <cmath>
#include <numbers>
#include "Members.h"

// The firecracker: a fat body with a conical nose on a thin stick, as a
// binary trueSpace object file. Each cylinder is modelled as a unit cylinder
// around z = 0 and put in place by its object's current-position matrix.
namespace art {

namespace {

constexpr int kSides = 16;
constexpr std::uint32_t kGroupId = 13840584;
constexpr float kGroupLift = 0.5152f;
constexpr float kHalfLength = 0.6697f;  // both cylinders are equally long
constexpr float kTwist = 11.25f;        // degrees about z, so the matrices are no mere scales

struct Placement {
    float radius, centreZ;
};
constexpr Placement kBodyPlace{0.1879f, 1.5152f};
constexpr Placement kStickPlace{0.0401f, 0.6718f};
constexpr float kNoseZ = 2.4412f;

struct Vec3 {
    float x, y, z;
};
struct Corner {
    std::uint32_t vertex, texCoord;
};
struct Triangle {
    Corner a, b, c;
};

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::pair<float, float>> texCoords;
    std::vector<Triangle> faces;
};

void PutChunkHead(Bytes& out, std::string_view type, std::uint16_t major, std::uint16_t minor, std::uint32_t id,
                  std::uint32_t parent, std::uint32_t size) {
    PutText(out, type);
    PutU16(out, major);
    PutU16(out, minor);
    PutU32(out, id);
    PutU32(out, parent);
    PutU32(out, size);
}

void PutAxes(Bytes& out, Vec3 centre) {
    const float axes[12] = {centre.x, centre.y, centre.z, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float f : axes) PutF32(out, f);
}

// Rotation by kTwist about z, scale (radius, radius, kHalfLength), lift to centreZ.
std::array<float, 12> PlacementMatrix(const Placement& place) {
    const double angle = kTwist * std::numbers::pi / 180.0;
    const float c = float(std::cos(angle)) * place.radius, s = float(std::sin(angle)) * place.radius;
    return {c, -s, 0, 0, s, c, 0, 0, 0, 0, kHalfLength, place.centreZ};
}

Vec3 Ring(int i, float z) {
    const double angle = 2.0 * std::numbers::pi * i / kSides;
    return {float(std::cos(angle)), float(std::sin(angle)), z};
}

// Side wall: rings 0 (bottom, vertices 0..15) and 1 (top, 16..31), texture
// coordinates 0..16 along the bottom and 17..33 along the top (the seam is
// doubled). Triangles run clockwise as seen from outside.
void AddSides(Mesh& mesh) {
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < kSides; ++i) mesh.vertices.push_back(Ring(i, ring == 0 ? -1.0f : 1.0f));
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i <= kSides; ++i) mesh.texCoords.push_back({float(i) / kSides, float(ring)});
    for (std::uint32_t i = 0; i < kSides; ++i) {
        const std::uint32_t next = (i + 1) % kSides;
        const Corner b0{i, i}, b1{next, i + 1}, t0{kSides + i, kSides + 1 + i}, t1{kSides + next, kSides + 2 + i};
        mesh.faces.push_back({b0, t1, b1});
        mesh.faces.push_back({b0, t0, t1});
    }
}

// A flat 16-gon over a ring as a fan of 14 triangles; `top` says which way is out.
void AddCap(Mesh& mesh, std::uint32_t firstVertex, std::uint32_t firstTexCoord, bool top) {
    for (std::uint32_t i = 1; i + 1 < kSides; ++i) {
        const Corner a{firstVertex, firstTexCoord}, b{firstVertex + i, firstTexCoord + i},
            c{firstVertex + i + 1, firstTexCoord + i + 1};
        mesh.faces.push_back(top ? Triangle{a, c, b} : Triangle{a, b, c});
    }
}

Mesh MakeBody() {
    Mesh mesh;
    AddSides(mesh);
    // The bottom keeps its own planar texture coordinates (34..49).
    const std::uint32_t capCoords = std::uint32_t(mesh.texCoords.size());
    for (int i = 0; i < kSides; ++i) {
        const Vec3 p = Ring(i, 0);
        mesh.texCoords.push_back({0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y});
    }
    AddCap(mesh, 0, capCoords, false);
    // The nose: a low cone from the top ring to an apex on the axis.
    const std::uint32_t apex = std::uint32_t(mesh.vertices.size());
    mesh.vertices.push_back({0, 0, (kNoseZ - kBodyPlace.centreZ) / kHalfLength});
    const std::uint32_t apexCoord = std::uint32_t(mesh.texCoords.size());
    mesh.texCoords.push_back({0.5f, 1.0f});
    for (std::uint32_t i = 0; i < kSides; ++i) {
        const std::uint32_t next = (i + 1) % kSides;
        mesh.faces.push_back({{kSides + i, kSides + 1 + i}, {apex, apexCoord}, {kSides + next, kSides + 2 + i}});
    }
    return mesh;
}

// The stick is the file's last object and its top end, hidden inside the body, its last face.
// Drawing the model leaves that face's normal (0, 0, 1) current, and the sparks and smoke drawn
// after the bodies, in world coordinates, are lit by it: the bursts lie far beyond both lights
// (towards -z), so each light falls on them at about 0.7 of its strength and every colour comes
// out bright and saturated, while smoke on the ground, between the lights and the viewer, has
// the ambient light alone and stays a soft grey.
Mesh MakeStick() {
    Mesh mesh;
    AddSides(mesh);
    AddCap(mesh, 0, 0, false);
    AddCap(mesh, kSides, kSides + 1, true);
    return mesh;
}

constexpr std::uint32_t kFaceBytes = 1 + 2 + 2 + 3 * 8;

void PutPolygonObject(Bytes& out, std::uint32_t id, std::uint16_t dupCount, const Mesh& mesh, const Placement& place) {
    const std::uint32_t size = 2 + 2 + 8 + 48 + 48 + 4 + 12 * std::uint32_t(mesh.vertices.size()) + 4 +
                               8 * std::uint32_t(mesh.texCoords.size()) + 4 +
                               kFaceBytes * std::uint32_t(mesh.faces.size());
    PutChunkHead(out, "PolH", 0, 4, id, kGroupId, size);
    PutU16(out, dupCount);
    PutU16(out, 8);
    PutText(out, "Cylinder");
    PutAxes(out, {0, 0, place.centreZ});
    for (float f : PlacementMatrix(place)) PutF32(out, f);
    PutU32(out, std::uint32_t(mesh.vertices.size()));
    for (const Vec3& v : mesh.vertices) {
        PutF32(out, v.x);
        PutF32(out, v.y);
        PutF32(out, v.z);
    }
    PutU32(out, std::uint32_t(mesh.texCoords.size()));
    for (auto [u, v] : mesh.texCoords) {
        PutF32(out, u);
        PutF32(out, v);
    }
    PutU32(out, std::uint32_t(mesh.faces.size()));
    for (const Triangle& t : mesh.faces) {
        PutU8(out, 0);   // flags: a plain face
        PutU16(out, 3);  // corners
        PutU16(out, 0);  // material
        for (const Corner& c : {t.a, t.b, t.c}) {
            PutU32(out, c.vertex);
            PutU32(out, c.texCoord);
        }
    }
}

void PutUnit(Bytes& out, std::uint32_t id, std::uint32_t parent) {
    PutChunkHead(out, "Unit", 0, 1, id, parent, 2);
    PutU16(out, 2);
}

void PutMaterial(Bytes& out, std::uint32_t id, std::uint32_t parent) {
    PutChunkHead(out, "Mat1", 0, 5, id, parent, 37);
    PutU16(out, 0);  // material number
    PutU8(out, 'p');
    PutU8(out, 'a');
    PutU8(out, 32);  // facet angle
    for (float f : {0.8235f, 0.8235f, 0.8235f, 1.0f, 0.45f, 0.1f, 0.0f, 1.0f}) PutF32(out, f);
}

}  // namespace

Bytes MakeModel() {
    Bytes out;
    PutText(out, "Caligari V00.01BLH             \n");
    PutChunkHead(out, "Grou", 0, 1, kGroupId, 0, 100);
    PutU16(out, 1);  // duplicate count
    PutU16(out, 0);  // no name
    PutAxes(out, {0, 0, 0});
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, kGroupLift}) PutF32(out, f);
    PutUnit(out, 13840585, kGroupId);
    PutPolygonObject(out, 13840772, 0, MakeBody(), kBodyPlace);
    PutUnit(out, 13840773, 13840772);
    PutMaterial(out, 13855204, 13840772);
    PutPolygonObject(out, 13855460, 1, MakeStick(), kStickPlace);
    PutUnit(out, 13855461, 13855460);
    PutMaterial(out, 13862000, 13855460);
    PutChunkHead(out, "END ", 1, 0, 0, 0, 0);
    return out;
}

}  // namespace art
