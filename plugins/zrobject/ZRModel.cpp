#include "plugins/zrobject/ZRModel.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kChunkHeadSize = 20;
constexpr size_t kFloatsPerMatrix = 12;  // 3 x 4, row by row
constexpr size_t kVertexBytes = 12;      // x, y, z
constexpr size_t kTexCoordBytes = 8;     // u, v
constexpr size_t kFaceHeadBytes = 3;     // flags, vertex count (material index may follow)
constexpr size_t kFaceCornerBytes = 8;   // vertex index, texture-coordinate index
constexpr uint8_t kHoleFlag = 0x08;      // a hole in the preceding face; has no material index
// Two faces count as one plane within this much of cos 0 (float noise in the file).
constexpr size_t kMaxSmoothedFaces = 64;
constexpr float kCosineSlack = 1e-5f;

// Little-endian reads from one bounded span; any read past its end fails and
// leaves the reader failed.
class SpanReader {
public:
    SpanReader(const unsigned char* begin, size_t length) : data(begin), size(length) {}

    size_t Remaining() const { return size - position; }
    bool Skip(size_t bytes) {
        if (bytes > Remaining()) return Fail();
        position += bytes;
        return true;
    }
    bool U8(uint8_t& value) {
        if (Remaining() < 1) return Fail();
        value = data[position++];
        return true;
    }
    bool U16(uint16_t& value) {
        if (Remaining() < 2) return Fail();
        value = static_cast<uint16_t>(data[position] | data[position + 1] << 8);
        position += 2;
        return true;
    }
    bool U32(uint32_t& value) {
        if (Remaining() < 4) return Fail();
        value = static_cast<uint32_t>(data[position]) | static_cast<uint32_t>(data[position + 1]) << 8 |
                static_cast<uint32_t>(data[position + 2]) << 16 | static_cast<uint32_t>(data[position + 3]) << 24;
        position += 4;
        return true;
    }
    bool F32(float& value) {
        uint32_t bits;
        if (!U32(bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Text(size_t length, std::string& text) {
        if (length > Remaining()) return Fail();
        text.assign(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return true;
    }

private:
    bool Fail() {
        position = size;
        return false;
    }
    const unsigned char* data;
    size_t size;
    size_t position = 0;
};

bool HeaderIsValid(const unsigned char* data, size_t size) {
    if (size < kHeaderSize) return false;
    return std::memcmp(data, "Caligari ", 9) == 0 && data[15] == 'B' && data[16] == 'L' && data[17] == 'H';
}

// Fans a polygon from its first corner, reversing the file's clockwise order.
void AddPolygon(const std::vector<uint32_t>& corners, ZRMesh& mesh) {
    for (size_t i = 1; i + 1 < corners.size(); ++i) mesh.triangles.push_back({corners[0], corners[i + 1], corners[i]});
}

bool ParsePolygonObject(const unsigned char* body, size_t bodySize, ZRMesh& mesh) {
    SpanReader in(body, bodySize);
    uint16_t nameLength;
    if (!in.U16(mesh.duplicate) || !in.U16(nameLength) || !in.Text(nameLength, mesh.name)) return false;
    if (!in.Skip(kFloatsPerMatrix * 4)) return false;  // local axes: the drawing needs only the position
    float m[kFloatsPerMatrix];
    for (float& value : m)
        if (!in.F32(value)) return false;

    uint32_t vertexCount;
    if (!in.U32(vertexCount) || vertexCount > in.Remaining() / kVertexBytes) return false;
    mesh.vertices.resize(vertexCount);
    for (auto& vertex : mesh.vertices) {
        float x, y, z;
        if (!in.F32(x) || !in.F32(y) || !in.F32(z)) return false;
        vertex = {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                  m[8] * x + m[9] * y + m[10] * z + m[11]};
    }

    uint32_t texCoordCount;
    if (!in.U32(texCoordCount) || texCoordCount > in.Remaining() / kTexCoordBytes) return false;
    if (!in.Skip(size_t{texCoordCount} * kTexCoordBytes)) return false;  // texturing is off while drawn

    uint32_t faceCount;
    if (!in.U32(faceCount) || faceCount > in.Remaining() / kFaceHeadBytes) return false;
    std::vector<uint32_t> corners;
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint8_t flags;
        uint16_t cornerCount, material;
        if (!in.U8(flags) || !in.U16(cornerCount)) return false;
        if (!(flags & kHoleFlag) && !in.U16(material)) return false;
        if (cornerCount < 3 || cornerCount > in.Remaining() / kFaceCornerBytes) return false;
        corners.clear();
        for (uint16_t c = 0; c < cornerCount; ++c) {
            uint32_t vertexIndex, texCoordIndex;
            if (!in.U32(vertexIndex) || !in.U32(texCoordIndex)) return false;
            if (vertexIndex >= vertexCount || texCoordIndex >= texCoordCount) return false;
            corners.push_back(vertexIndex);
        }
        // A hole cannot be filled by fanning it; its outer face is drawn whole.
        if (!(flags & kHoleFlag)) AddPolygon(corners, mesh);
    }
    return true;
}

using Vec3 = std::array<float, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The unit vector along v, or nothing for a zero or non-finite v.
bool Normalise(const Vec3& v, Vec3& unit) {
    float length = std::sqrt(Dot(v, v));
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    unit = {v[0] / length, v[1] / length, v[2] / length};
    return true;
}

float CornerAngle(const Vec3& corner, const Vec3& next, const Vec3& previous) {
    Vec3 a, b;
    if (!Normalise(Sub(next, corner), a) || !Normalise(Sub(previous, corner), b)) return 0.0f;
    return std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
}

void AppendMesh(const ZRMesh& mesh, float creaseAngle, std::vector<float>& positions, std::vector<float>& normals) {
    const size_t faceCount = mesh.triangles.size();
    std::vector<Vec3> unit(faceCount);
    std::vector<bool> hasNormal(faceCount);
    for (size_t f = 0; f < faceCount; ++f) {
        const auto& t = mesh.triangles[f];
        const Vec3& a = mesh.vertices[t[0]];
        hasNormal[f] = Normalise(Cross(Sub(mesh.vertices[t[1]], a), Sub(mesh.vertices[t[2]], a)), unit[f]);
    }
    // Faces around each distinct position, so split vertices still smooth
    // together. Keyed by bit pattern: a NaN from a damaged file must not upset
    // the ordering.
    std::map<std::array<uint32_t, 3>, size_t> groupOf;
    std::vector<size_t> vertexGroup(mesh.vertices.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        std::array<uint32_t, 3> key;
        std::memcpy(key.data(), mesh.vertices[v].data(), sizeof key);
        vertexGroup[v] = groupOf.emplace(key, groupOf.size()).first->second;
    }
    // Each face contributes at a corner in proportion to its angle there, so
    // the way a polygon was split into triangles does not tilt the normal.
    struct Contribution {
        size_t face;
        float weight;
    };
    std::vector<std::vector<Contribution>> facesAt(groupOf.size());
    for (size_t f = 0; f < faceCount; ++f) {
        const auto& t = mesh.triangles[f];
        for (int k = 0; k < 3; ++k) {
            float weight = CornerAngle(mesh.vertices[t[k]], mesh.vertices[t[(k + 1) % 3]],
                                       mesh.vertices[t[(k + 2) % 3]]);
            facesAt[vertexGroup[t[k]]].push_back({f, weight});
        }
    }

    const float angle = std::clamp(std::isnan(creaseAngle) ? 0.0f : creaseAngle, 0.0f, 180.0f);
    const float minCosine = std::cos(angle * std::numbers::pi_v<float> / 180.0f) - kCosineSlack;
    for (size_t f = 0; f < faceCount; ++f) {
        for (uint32_t v : mesh.triangles[f]) {
            Vec3 sum = {0.0f, 0.0f, 0.0f};
            const auto& around = facesAt[vertexGroup[v]];
            // A real surface has a handful of faces at a corner; a damaged or
            // hostile file may pile thousands on one, and smoothing there would
            // cost the square of that: such corners stay flat.
            if (hasNormal[f] && around.size() <= kMaxSmoothedFaces) {
                for (const Contribution& c : around) {
                    if (!hasNormal[c.face] || Dot(unit[f], unit[c.face]) < minCosine) continue;
                    for (int k = 0; k < 3; ++k) sum[k] += c.weight * unit[c.face][k];
                }
            }
            Vec3 normal;
            if (!Normalise(sum, normal)) normal = hasNormal[f] ? unit[f] : Vec3{0.0f, 0.0f, 1.0f};
            positions.insert(positions.end(), mesh.vertices[v].begin(), mesh.vertices[v].end());
            normals.insert(normals.end(), normal.begin(), normal.end());
        }
    }
}

}  // namespace

bool ZRModel::Parse(const unsigned char* data, size_t size) {
    meshes.clear();
    if (!data || !HeaderIsValid(data, size)) return false;
    size_t position = kHeaderSize;
    for (;;) {
        SpanReader head(data + position, size - position);
        char type[4];
        uint16_t major, minor;
        uint32_t id, parent, bodySize;
        for (char& c : type) {
            uint8_t byte;
            if (!head.U8(byte)) return false;
            c = static_cast<char>(byte);
        }
        if (!head.U16(major) || !head.U16(minor) || !head.U32(id) || !head.U32(parent) || !head.U32(bodySize))
            return false;
        if (bodySize > head.Remaining()) return false;
        const unsigned char* body = data + position + kChunkHeadSize;
        if (std::memcmp(type, "END ", 4) == 0) return true;
        if (std::memcmp(type, "PolH", 4) == 0) {
            ZRMesh mesh;
            if (!ParsePolygonObject(body, bodySize, mesh)) return false;
            meshes.push_back(std::move(mesh));
        }
        position += kChunkHeadSize + bodySize;
    }
}

size_t ZRModel::GetTriangleCount() const {
    size_t count = 0;
    for (const auto& mesh : meshes) count += mesh.triangles.size();
    return count;
}

void ZRModel::BuildDrawArrays(float creaseAngle, std::vector<float>& positions, std::vector<float>& normals) const {
    positions.clear();
    normals.clear();
    positions.reserve(GetTriangleCount() * 9);
    normals.reserve(GetTriangleCount() * 9);
    for (const auto& mesh : meshes) AppendMesh(mesh, creaseAngle, positions, normals);
}
