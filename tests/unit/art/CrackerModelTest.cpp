/*
 * Parses the generated cracker.cob by hand and compares its chunks, material, geometry and winding
 * with expected numbers. The fixture reads the file afresh for each test. The first test walks the
 * chain of chunks and so confirms the absolute offsets that the other tests use directly. The
 * geometry tests move a cursor through a PolH chunk in file order: name and axes, matrix,
 * vertices, texture coordinates, faces. Each count read on the way gives the length of the block
 * to step over, so one wrong step would misread everything behind it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include "ArtFiles.h"

namespace {

struct ChunkRow {
    std::uint32_t offset;
    const char* type;
    std::uint16_t major, minor;
    std::uint32_t id, parent, size;
};
// In file order, each offset being the previous one plus 20 plus its size: 152 + 20 + 2 = 174. The
// parent is the id of another row, so both PolH chunks hang below the group, and each has its own
// Unit and Mat1.
const ChunkRow Chunks[] = {
    {32, "Grou", 0, 1, 13840584, 0, 100},
    {152, "Unit", 0, 1, 13840585, 13840584, 2},
    {174, "PolH", 0, 4, 13840772, 13840584, 2722},
    {2916, "Unit", 0, 1, 13840773, 13840772, 2},
    {2938, "Mat1", 0, 5, 13855204, 13840772, 37},
    {2995, "PolH", 0, 4, 13855460, 13840584, 2516},
    {5531, "Unit", 0, 1, 13855461, 13855460, 2},
    {5553, "Mat1", 0, 5, 13862000, 13855460, 37},
    {5610, "END ", 1, 0, 0, 0, 0},
};

// Turns a length into a whole number of ten-thousandths, so values that carry float rounding can
// be compared exactly: 0.18790001 and 0.1879 both give 1879.
long Decimals4(double value) { return std::lround(value * 10000.0); }

struct Vec3 {
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class CrackerModel : public ::testing::Test {
protected:
    Bytes cob = ReadMember("cracker.cob");
};

TEST_F(CrackerModel, HeaderAndChunkTable) {
    // Stops here on a missing or short file, before the fixed offsets below are read.
    ASSERT_EQ(cob.size(), 5630u);
    EXPECT_EQ(Text(cob, 0, 32), "Caligari V00.01BLH             \n");
    std::size_t at = 32;
    for (const ChunkRow& row : Chunks) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(at, row.offset);
        EXPECT_EQ(Text(cob, at, 4), row.type);
        EXPECT_EQ(U16(cob, at + 4), row.major);
        EXPECT_EQ(U16(cob, at + 6), row.minor);
        EXPECT_EQ(U32(cob, at + 8), row.id);
        EXPECT_EQ(U32(cob, at + 12), row.parent);
        EXPECT_EQ(U32(cob, at + 16), row.size);
        // The header takes 4 + 2 + 2 + 4 + 4 + 4 = 20 bytes and the size counts only the data
        // behind it, so 32 + 20 + 100 leads to 152.
        at += 20 + U32(cob, at + 16);
    }
    EXPECT_EQ(at, cob.size());
}

TEST_F(CrackerModel, GroupUnitsAndMaterials) {
    // Group: duplicate count 1, no name, unit axes at the origin, lifted 0.5152.
    EXPECT_EQ(U16(cob, 52), 1u);
    EXPECT_EQ(U16(cob, 54), 0u);
    const float axes[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Three rows of four, with the shift in the last column; only z is moved.
    const float position[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5152f};
    // The axes fill bytes 56 to 103 and the position 104 to 151, which ends exactly where the next
    // chunk begins.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(F32(cob, 56 + 4 * i), axes[i]) << i;
        EXPECT_EQ(F32(cob, 104 + 4 * i), position[i]) << i;
    }
    for (std::size_t unit : {152u, 2916u, 5531u}) EXPECT_EQ(U16(cob, unit + 20), 2u) << unit;
    const std::size_t material = 2938 + 20;
    // The two materials must be identical byte for byte, so checking the values of the first
    // covers both. The fields read below make up all 37 bytes: 2 + 2 + 1 + 8 * 4.
    EXPECT_TRUE(std::equal(cob.begin() + material, cob.begin() + material + 37, cob.begin() + 5553 + 20));
    EXPECT_EQ(U16(cob, material), 0u);
    EXPECT_EQ(Text(cob, material + 2, 2), "pa");
    EXPECT_EQ(cob[material + 4], 32);
    const float values[8] = {0.8235f, 0.8235f, 0.8235f, 1.0f, 0.45f, 0.1f, 0.0f, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(F32(cob, material + 5 + 4 * i), values[i]) << i;
}

// Radius, bottom and top are measured after the object's own matrix but without the group's lift
// of 0.5152.
struct ObjectRow {
    std::size_t offset;
    std::uint16_t dupCount;
    std::uint32_t vertices, texCoords, faces;
    double radius, bottom, top;
};

// Each object, placed by its own matrix, has the shape of the table; every
// triangle runs clockwise seen from outside.
TEST_F(CrackerModel, ObjectsPlacedByTheirMatricesHaveTheirShape) {
    const ObjectRow objects[] = {{174, 0, 33, 51, 62, 0.1879, 0.8455, 2.4412},
                                 {2995, 1, 32, 34, 60, 0.0401, 0.0021, 1.3415}};
    for (const ObjectRow& object : objects) {
        SCOPED_TRACE(object.offset);
        std::size_t at = object.offset + 20;
        const std::size_t end = at + U32(cob, object.offset + 16);
        EXPECT_EQ(U16(cob, at), object.dupCount);
        ASSERT_EQ(U16(cob, at + 2), 8u);
        EXPECT_EQ(Text(cob, at + 4, 8), "Cylinder");
        // Steps over the duplicate count, the name length and the eight letters (2 + 2 + 8), then
        // the 48 bytes of axes, which are not checked here.
        at += 12 + 48;
        std::array<double, 12> m;
        for (int i = 0; i < 12; ++i) m[i] = F32(cob, at + 4 * i);
        EXPECT_NE(m, (std::array<double, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})) << "the matrix places the object";
        at += 48;
        ASSERT_EQ(U32(cob, at), object.vertices);
        std::vector<Vec3> vertices;
        for (std::uint32_t i = 0; i < object.vertices; ++i) {
            const double x = F32(cob, at + 4 + 12 * i), y = F32(cob, at + 8 + 12 * i), z = F32(cob, at + 12 + 12 * i);
            // Applies the matrix as three rows of four, the fourth number of each row being the
            // shift.
            vertices.push_back({m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                                m[8] * x + m[9] * y + m[10] * z + m[11]});
        }
        at += 4 + 12 * object.vertices;
        ASSERT_EQ(U32(cob, at), object.texCoords);
        for (std::uint32_t i = 0; i < 2 * object.texCoords; ++i) {
            const float v = F32(cob, at + 4 + 4 * i);
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << i;
        }
        at += 4 + 8 * object.texCoords;
        ASSERT_EQ(U32(cob, at), object.faces);
        at += 4;

        double bottom = 1e9, top = -1e9;
        Vec3 centre{0, 0, 0};
        for (const Vec3& v : vertices) {
            const double r = std::hypot(v.x, v.y);
            // Points on the axis have no radius to compare; every other vertex must lie on the one
            // cylinder wall.
            if (r > 1e-4) {
                EXPECT_EQ(Decimals4(r), Decimals4(object.radius));
            }
            bottom = std::min(bottom, v.z);
            top = std::max(top, v.z);
            centre = {centre.x + v.x / vertices.size(), centre.y + v.y / vertices.size(),
                      centre.z + v.z / vertices.size()};
        }
        EXPECT_EQ(Decimals4(bottom), Decimals4(object.bottom));
        EXPECT_EQ(Decimals4(top), Decimals4(object.top));

        // A triangle takes 29 bytes: 1 of flags, 2 for the corner count, 2 for the material and 3
        // * 8 for corners, each a vertex index followed by a texture coordinate index.
        for (std::uint32_t f = 0; f < object.faces; ++f, at += 29) {
            SCOPED_TRACE(f);
            EXPECT_EQ(cob[at], 0);            // flags
            ASSERT_EQ(U16(cob, at + 1), 3u);  // a triangle
            EXPECT_EQ(U16(cob, at + 3), 0u);  // material
            std::uint32_t index[3];
            for (int c = 0; c < 3; ++c) {
                index[c] = U32(cob, at + 5 + 8 * c);
                // Fatal, unlike the next check, because this index is used to look up a vertex
                // just below.
                ASSERT_LT(index[c], object.vertices);
                EXPECT_LT(U32(cob, at + 9 + 8 * c), object.texCoords);
            }
            const Vec3 a = vertices[index[0]], b = vertices[index[1]], c = vertices[index[2]];
            // Cross(b - a, c - a) points towards the side from which the corners run
            // counter-clockwise. A clockwise face seen from outside therefore has it pointing
            // inwards, and its product with the outward direction is negative.
            const Vec3 middle{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
            // Both objects are convex, so outwards is away from their centre.
            EXPECT_LT(Dot(Cross(b - a, c - a), middle - centre), 0.0) << "not clockwise from outside";
        }
        // The blocks must fill the chunk exactly. For the first object that is 108 + 4 + 12 * 33 +
        // 4 + 8 * 51 + 4 + 29 * 62 = 2722, the size in the chunk table.
        EXPECT_EQ(at, end);
    }
}

// The stick, the file's last object, ends with a face of its top end, so that the normal its
// drawing leaves current for the sparks and smoke is (0, 0, 1). Every face at its corners lies
// in its plane or at a right angle to it (the stick's sides), so a drawing that smooths faces
// below a right angle keeps that normal at its last corner too.
TEST_F(CrackerModel, TheLastFaceIsTheSticksTopEndFacingPlusZ) {
    const std::size_t stick = 2995 + 20;
    std::size_t at = stick + 12 + 48;
    std::array<double, 12> m;
    for (int i = 0; i < 12; ++i) m[i] = F32(cob, at + 4 * i);
    at += 48;
    std::vector<Vec3> vertices(U32(cob, at));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const double x = F32(cob, at + 4 + 12 * i), y = F32(cob, at + 8 + 12 * i), z = F32(cob, at + 12 + 12 * i);
        vertices[i] = {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                       m[8] * x + m[9] * y + m[10] * z + m[11]};
    }
    at += 4 + 12 * vertices.size();
    // A separate step from the one above, because the count can be read only once the cursor
    // stands behind the vertices.
    at += 4 + 8 * U32(cob, at);
    std::vector<std::array<std::uint32_t, 3>> faces(U32(cob, at));
    // Skips the face count, f whole faces and the 5 bytes ahead of the corners, and keeps just the
    // vertex index of each corner.
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int c = 0; c < 3; ++c) faces[f][c] = U32(cob, at + 4 + 29 * f + 5 + 8 * c);
    ASSERT_EQ(faces.size(), 60u);

    // Outwards: the file's triangles run clockwise seen from outside.
    auto outward = [&](const std::array<std::uint32_t, 3>& t) {
        // The factors are swapped compared with the winding check above, so a clockwise face gives
        // a normal pointing outwards. Scaling it to length 1 makes the dot product of two normals
        // the cosine of their angle.
        const Vec3 a = vertices[t[0]], n = Cross(vertices[t[2]] - a, vertices[t[1]] - a);
        const double length = std::sqrt(Dot(n, n));
        return Vec3{n.x / length, n.y / length, n.z / length};
    };
    const std::array<std::uint32_t, 3> last = faces.back();
    const Vec3 normal = outward(last);
    EXPECT_NEAR(normal.x, 0.0, 1e-6);
    EXPECT_NEAR(normal.y, 0.0, 1e-6);
    EXPECT_NEAR(normal.z, 1.0, 1e-6);
    for (std::uint32_t v : last) EXPECT_EQ(Decimals4(vertices[v].z), Decimals4(1.3415)) << "a corner off the top end";
    for (const auto& face : faces) {
        // Passes over faces that share no vertex index with the last one. The last face itself
        // stays in and gives a cosine of 1.
        if (std::find_first_of(face.begin(), face.end(), last.begin(), last.end()) == face.end()) continue;
        const double cosine = Dot(outward(face), normal);
        // Coplanar faces give 1 and the upright sides 0; anything between, or a face turned the
        // other way at -1, fails.
        EXPECT_TRUE(std::abs(cosine - 1.0) < 1e-6 || std::abs(cosine) < 1e-6) << cosine;
    }
}

}  // namespace
