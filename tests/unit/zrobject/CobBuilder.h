/*
 * Turns plain lists of vertices, texture coordinates and faces into the little-endian bytes of a
 * chunked file, and finds the fields in such bytes again. Build makes each chunk's body in full
 * first, because the 20-byte header before it carries the body's size. Locate walks those headers
 * and computes where the counts and faces lie, so it and PolygonBody have to change together.
 * BytesFile offers a byte vector through the ZRFile interface, for readers that work on a file.
 */
#pragma once
// Builds binary object files in code: a rocket laid out as the shipped
// cracker.cob (same chunks, same sizes, the figures of its shape), and the
// field offsets a corruption table needs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>
#include "tarn/Files.h"

namespace cob {

using Bytes = std::vector<unsigned char>;

struct Face {
    uint8_t flags = 0;
    uint16_t material = 0;
    std::vector<uint32_t> vertices;  // clockwise as seen from outside
    // Runs parallel to the vertices, one index per corner; PolygonBody reads as many entries here
    // as there are vertices.
    std::vector<uint32_t> texCoords;
};

struct Object {
    std::string name;
    uint16_t duplicate = 0;
    // Three rows of four, the last of each row being the offset: x' = m[0]x + m[1]y + m[2]z +
    // m[3]. The default leaves points where they are.
    std::array<float, 12> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<Face> faces;
};

inline void Put16(Bytes& out, uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12.
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void PutFloat(Bytes& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, bits);
}
// Writes no terminating zero, so a reader needs a fixed width or a length stored beside the text.
inline void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
// The caller must make sure that four bytes exist from this offset on; the indexing is not
// checked.
inline uint32_t Get32(const Bytes& in, size_t at) {
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}
// Overwrites in place, so the file keeps its length and all offsets found earlier stay valid.
inline void Set32(Bytes& in, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) in[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void PutChunk(Bytes& out, const char* type, uint16_t major, uint16_t minor, uint32_t id, uint32_t parent,
                     const Bytes& body) {
    // The type must be exactly four characters, hence the space in "END ". The header is then 4 +
    // 2 + 2 + 4 + 4 + 4 = 20 bytes, and the size field leaves those 20 out.
    PutText(out, type);
    Put16(out, major);
    Put16(out, minor);
    Put32(out, id);
    Put32(out, parent);
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

inline void PutAxesAndPosition(Bytes& body, const std::array<float, 12>& position) {
    // An origin followed by three unit axes. With the position after it this makes 24 floats, the
    // 96 bytes that Locate steps over.
    const float axes[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float f : axes) PutFloat(body, f);
    for (float f : position) PutFloat(body, f);
}

inline Bytes PolygonBody(const Object& object) {
    Bytes body;
    Put16(body, object.duplicate);
    Put16(body, static_cast<uint16_t>(object.name.size()));
    PutText(body, object.name.c_str());
    PutAxesAndPosition(body, object.matrix);
    Put32(body, static_cast<uint32_t>(object.vertices.size()));
    for (const auto& v : object.vertices)
        for (float f : v) PutFloat(body, f);
    Put32(body, static_cast<uint32_t>(object.texCoords.size()));
    for (const auto& t : object.texCoords)
        for (float f : t) PutFloat(body, f);
    Put32(body, static_cast<uint32_t>(object.faces.size()));
    for (const Face& face : object.faces) {
        body.push_back(face.flags);
        Put16(body, static_cast<uint16_t>(face.vertices.size()));
        // A face with this flag has no material field, so its corners begin 3 bytes after its
        // start instead of 5. An ordinary triangle takes 5 + 3 * 8 = 29 bytes.
        if (!(face.flags & 0x08)) Put16(body, face.material);
        for (size_t i = 0; i < face.vertices.size(); ++i) {
            Put32(body, face.vertices[i]);
            Put32(body, face.texCoords[i]);
        }
    }
    return body;
}

inline Bytes MaterialBody() {
    Bytes body;
    Put16(body, 0);
    PutText(body, "pa");
    body.push_back(32);
    for (float f : {0.8235f, 0.8235f, 0.8235f, 1.0f, 0.45f, 0.1f, 0.0f, 1.0f}) PutFloat(body, f);
    return body;
}

// A whole file: header, one group holding the objects, each with its unit and
// material chunk, and the end chunk.
inline Bytes Build(const std::vector<Object>& objects) {
    Bytes out;
    // Exactly 32 bytes with the newline, which is where Locate begins its walk.
    PutText(out, "Caligari V00.01BLH             \n");
    const uint32_t groupId = 13840584;
    Bytes group;
    Put16(group, 1);
    Put16(group, 0);
    PutAxesAndPosition(group, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5152f});
    PutChunk(out, "Grou", 0, 1, groupId, 0, group);
    Bytes unit;
    Put16(unit, 2);
    PutChunk(out, "Unit", 0, 1, groupId + 1, groupId, unit);
    // Ids go up in steps of 100, leaving room for each object's unit (+1) and material (+2), which
    // name the object as their parent.
    uint32_t id = groupId + 100;
    for (const Object& object : objects) {
        PutChunk(out, "PolH", 0, 4, id, groupId, PolygonBody(object));
        PutChunk(out, "Unit", 0, 1, id + 1, id, unit);
        PutChunk(out, "Mat1", 0, 5, id + 2, id, MaterialBody());
        id += 100;
    }
    PutChunk(out, "END ", 1, 0, 0, 0, Bytes());
    return out;
}

// A 16-sided prism stored as a unit cylinder (radius 1, z 0..1) placed by its
// current position, closed below by a fanned 16-gon and above either by
// another one or, when apexZ is given, by a cone. Clockwise from outside.
inline Object Cylinder(uint16_t duplicate, float radius, float z0, float z1, float apexZ, size_t texCoordCount) {
    constexpr int kSides = 16;
    Object object;
    object.name = "Cylinder";
    object.duplicate = duplicate;
    // Scales the unit circle to the radius and maps z 0..1 to z0..z1. For the rocket's body z' =
    // 1.3394z + 0.8455, so the upper ring lands at 2.1849.
    object.matrix = {radius, 0, 0, 0, 0, radius, 0, 0, 0, 0, z1 - z0, z0};
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < kSides; ++i) {
            float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
            object.vertices.push_back({std::cos(a), std::sin(a), static_cast<float>(ring)});
        }
    const bool cone = apexZ > z1;
    // Divided back into unit coordinates because the matrix will be applied to it too: the body's
    // apex is stored at about 1.191 and placed at 2.4412. It becomes vertex 32, after both rings.
    if (cone) object.vertices.push_back({0, 0, (apexZ - z0) / (z1 - z0)});
    for (size_t t = 0; t < texCoordCount; ++t)
        object.texCoords.push_back({static_cast<float>(t) / texCoordCount, 0.5f});
    uint32_t nextTex = 0;
    auto add = [&](std::vector<uint32_t> corners) {
        Face face;
        face.vertices = corners;
        // Coordinates are used in turn and start over at the end, so texCoordCount must not be 0.
        for (size_t i = 0; i < corners.size(); ++i) face.texCoords.push_back(nextTex++ % texCoordCount);
        object.faces.push_back(face);
    };
    // Indices into the lower ring (0 to 15) and, below, the upper ring (16 to 31). The remainder
    // turns i + 1 = 16 back to the first vertex and so closes the ring.
    auto b = [](int i) { return static_cast<uint32_t>(i % kSides); };
    auto t = [](int i) { return static_cast<uint32_t>(kSides + i % kSides); };
    // A fan of 14 triangles. With two per side and the top, that makes 14 + 32 + 16 = 62 with a
    // cone and 14 + 32 + 14 = 60 without.
    for (int i = 1; i + 1 < kSides; ++i) add({b(0), b(i), b(i + 1)});
    for (int i = 0; i < kSides; ++i) {
        add({b(i), t(i + 1), b(i + 1)});
        add({b(i), t(i), t(i + 1)});
    }
    // The flat top's fan takes its corners in the opposite order to the bottom's, because it is
    // seen from the other side.
    if (cone)
        for (int i = 0; i < kSides; ++i) add({t(i), 2 * kSides, t(i + 1)});
    else
        for (int i = 1; i + 1 < kSides; ++i) add({t(0), t(i + 1), t(i)});
    return object;
}

// The rocket: the body with its cone, then the stick.
inline Bytes Rocket() {
    return Build({Cylinder(0, 0.1879f, 0.8455f, 2.1849f, 2.4412f, 51), Cylinder(1, 0.0401f, 0.0021f, 1.3415f, 0, 34)});
}

// Where the fields of each polygon object lie in a well-formed file.
struct PolygonLayout {
    // All are offsets from the start of the file, the three counts included: they tell where a
    // count is stored, not its value. Only bodySize is a length.
    size_t chunk, body, bodySize, vertexCount, texCoordCount, faceCount, firstFace;
};
struct Layout {
    std::vector<PolygonLayout> polygons;
    size_t end = 0;  // offset of the "END " chunk
};

inline Layout Locate(const Bytes& file) {
    Layout layout;
    size_t at = 32;
    while (at + 20 <= file.size()) {
        size_t size = Get32(file, at + 16);
        if (std::memcmp(&file[at], "END ", 4) == 0) {
            layout.end = at;
            break;
        }
        if (std::memcmp(&file[at], "PolH", 4) == 0) {
            PolygonLayout p;
            p.chunk = at;
            p.body = at + 20;
            p.bodySize = size;
            size_t nameLength = file[p.body + 2] | file[p.body + 3] << 8;
            // Past the two 16-bit fields, the name and the 96 bytes of axes and position. For
            // "Cylinder" that is 4 + 8 + 96 = 108 bytes into the body.
            p.vertexCount = p.body + 4 + nameLength + 96;
            p.texCoordCount = p.vertexCount + 4 + 12 * Get32(file, p.vertexCount);
            p.faceCount = p.texCoordCount + 4 + 8 * Get32(file, p.texCoordCount);
            p.firstFace = p.faceCount + 4;
            layout.polygons.push_back(p);
        }
        at += 20 + size;
    }
    return layout;
}

// Bytes in memory under any name but "missing", telling whether a member is
// open (so a test sees the reader close it).
class BytesFile : public ZRFile {
public:
    explicit BytesFile(Bytes bytes) : data(std::move(bytes)) {}
    bool Open(const String& name, const String&) override {
        if (name == "missing") return false;
        open = true;
        position = 0;
        return true;
    }
    void Close() override { open = false; }
    size_t Read(void* buffer, size_t itemSize, size_t itemCount) override {
        // Seek may leave the position beyond the end, so this test also keeps the subtraction
        // below from wrapping round.
        if (!open || itemSize == 0 || position >= data.size()) return 0;
        // Whole items only: with 10 bytes left and items of 4, at most two are read and the
        // position moves by 8.
        size_t items = std::min(itemCount, (data.size() - position) / itemSize);
        std::memcpy(buffer, data.data() + position, items * itemSize);
        position += items * itemSize;
        return items;
    }
    int Seek(int32_t offset, int origin) override {
        long base = origin == 0 ? 0 : origin == 1 ? static_cast<long>(position) : static_cast<long>(data.size());
        // A target before the start becomes 0. One past the end is accepted, and the next Read
        // returns 0.
        position = static_cast<size_t>(std::max(0L, base + offset));
        return 0;
    }
    long GetSize() override { return open ? static_cast<long>(data.size()) : -1; }
    long Tell() override { return static_cast<long>(position); }
    bool IsOpen() const { return open; }

private:
    Bytes data;
    size_t position = 0;
    bool open = false;
};

}  // namespace cob
