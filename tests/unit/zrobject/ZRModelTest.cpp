/*
 * Checks the ZRModel parser and its drawing normals on a rocket built in code, on a generated file
 * read from disk and on tiny objects whose results can be worked out by hand. The ModelFile tests
 * compare shape and winding with known figures for both rockets. The DamagedFile tests reuse that
 * fixture, cut or alter the bytes at offsets found by Locate, and compare the objects that survive
 * with those of an undamaged parse. Nearly all parsing goes through ParseExact, so reads beyond
 * the given length can be noticed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include "CobBuilder.h"
#include "plugins/zrobject/ZRModel.h"

namespace {

using cob::Bytes;

// The rocket built in code, or the member the art generator made.
Bytes Source(const std::string& which) {
    // Any other name means the file at KIVA_CRACKER_COB; the name itself is not used as a path. A
    // file that cannot be opened gives an empty vector, which SetUp reports.
    if (which == "rocket") return cob::Rocket();
    std::ifstream in(KIVA_CRACKER_COB, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses from a buffer of exactly the file's size, so a sanitiser sees any
// read past the end.
bool ParseExact(ZRModel& model, const Bytes& bytes, size_t length) {
    // The length may be shorter than the bytes, which is how truncation is tested, but never
    // longer, since that many are copied. For length 0 the array is still a non-null pointer, so
    // the parser meets an empty buffer rather than a null one.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[length]);
    if (length) std::memcpy(exact.get(), bytes.data(), length);
    return model.Parse(exact.get(), length);
}

// The cross product of two edges, not normalised. It points towards a viewer who sees the corners
// run counter-clockwise.
std::array<float, 3> TriangleNormal(const ZRMesh& mesh, const std::array<uint32_t, 3>& t) {
    const auto &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Test names may hold only letters, digits and underscores, so "cracker.cob" cannot serve as one.
std::string FileName(const testing::TestParamInfo<std::string>& param) {
    return param.param == "rocket" ? "Built" : "Generated";
}

class ModelFile : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        bytes = Source(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // having bytes.
        ASSERT_FALSE(bytes.empty()) << KIVA_CRACKER_COB << " has not been generated";
    }
    Bytes bytes;
};

struct ShapeRow {
    const char* object;
    uint16_t duplicate;
    // The body has two rings of 16 vertices and an apex, 33 in all; the stick has the rings alone.
    // The triangles are counted as in cob::Cylinder.
    size_t vertices, triangles;
    float radius, bottom, top, apex;  // apex 0: flat top
};
const ShapeRow kShape[] = {
    {"body", 0, 33, 62, 0.1879f, 0.8455f, 2.1849f, 2.4412f},
    {"stick", 1, 32, 60, 0.0401f, 0.0021f, 1.3415f, 0.0f},
};
// The figures are rounded to four decimals.
constexpr float kFourDecimals = 0.00005f + 1e-6f;

TEST_P(ModelFile, HoldsBodyAndStickPlacedByTheirPositions) {
    ZRModel model;
    ASSERT_TRUE(ParseExact(model, bytes, bytes.size()));
    ASSERT_EQ(model.GetMeshes().size(), 2u);
    // 62 for the body and 60 for the stick.
    EXPECT_EQ(model.GetTriangleCount(), 122u);
    for (size_t m = 0; m < 2; ++m) {
        const ShapeRow& row = kShape[m];
        const ZRMesh& mesh = model.GetMeshes()[m];
        SCOPED_TRACE(row.object);
        EXPECT_EQ(mesh.name, "Cylinder");
        EXPECT_EQ(mesh.duplicate, row.duplicate);
        EXPECT_EQ(mesh.vertices.size(), row.vertices);
        EXPECT_EQ(mesh.triangles.size(), row.triangles);
        size_t onAxis = 0;
        for (const auto& v : mesh.vertices) {
            float r = std::hypot(v[0], v[1]);
            // Both radii are far larger than this limit, so only a cone's apex can fall under it.
            if (r < 1e-4f) {
                ++onAxis;
                EXPECT_NEAR(v[2], row.apex, kFourDecimals);
                continue;
            }
            EXPECT_NEAR(r, row.radius, kFourDecimals);
            bool atEnd = std::fabs(v[2] - row.bottom) <= kFourDecimals || std::fabs(v[2] - row.top) <= kFourDecimals;
            EXPECT_TRUE(atEnd) << "z = " << v[2];
        }
        // An apex of 0 in the table means that no vertex may lie on the axis.
        EXPECT_EQ(onAxis, row.apex > 0 ? 1u : 0u);
    }
}

TEST_P(ModelFile, EveryTriangleFacesOutwardsAfterTheReversal) {
    ZRModel model;
    ASSERT_TRUE(ParseExact(model, bytes, bytes.size()));
    for (const ZRMesh& mesh : model.GetMeshes()) {
        float low = INFINITY, high = -INFINITY;
        for (const auto& v : mesh.vertices) low = std::min(low, v[2]), high = std::max(high, v[2]);
        // Each object is convex around this point of its axis.
        const float middle = (low + high) / 2;
        size_t sides = 0, caps = 0;
        for (const auto& t : mesh.triangles) {
            for (uint32_t index : t) ASSERT_LT(index, mesh.vertices.size());
            auto n = TriangleNormal(mesh, t);
            // Starting z at -middle makes the sum below the triangle's centre as seen from the
            // middle of the axis.
            float centre[3] = {0, 0, -middle};
            for (uint32_t index : t)
                for (int k = 0; k < 3; ++k) centre[k] += mesh.vertices[index][k] / 3;
            // The dot product is positive when the normal points away from the axis point. The
            // file stores its corners clockwise, so a parser that kept their order would fail here
            // on every triangle.
            float outwards = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2];
            EXPECT_GT(outwards, 0.0f) << mesh.name << " triangle " << (&t - mesh.triangles.data());
            // Dividing out the length makes the test below independent of a triangle's size.
            // Upright sides have a normal with almost no z; the cone's slopes do have one and
            // count as caps, which gives the body 14 + 16 = 30 of them.
            float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            (std::fabs(n[2]) < 1e-3f * length ? sides : caps)++;
        }
        EXPECT_EQ(sides, 32u);  // the other triangles close the ends
        EXPECT_EQ(caps, mesh.triangles.size() - 32);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ModelFile, testing::Values("rocket", "cracker.cob"), FileName);

TEST(ModelParse, FansPolygonsInReverseAndSkipsHoles) {
    cob::Object pentagon;
    pentagon.name = "P";
    // 1.2566 radians is about 72 degrees, a fifth of a turn.
    for (int i = 0; i < 5; ++i) pentagon.vertices.push_back({std::cos(i * 1.2566f), std::sin(i * 1.2566f), 0});
    pentagon.texCoords = {{0, 0}};
    pentagon.faces.push_back({0, 0, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}});
    // It stands between two ordinary faces, so misjudging its length would spoil the face after it
    // as well.
    pentagon.faces.push_back({0x08, 0, {0, 1, 2}, {0, 0, 0}});  // a hole: no material index
    pentagon.faces.push_back({0, 0, {4, 3, 2}, {0, 0, 0}});
    pentagon.matrix = {2, 0, 0, 1, 0, 0, 1, 2, 0, 1, 0, 3};  // scales x, swaps y and z, moves
    Bytes file = cob::Build({pentagon});

    ZRModel model;
    ASSERT_TRUE(ParseExact(model, file, file.size()));
    ASSERT_EQ(model.GetMeshes().size(), 1u);
    const ZRMesh& mesh = model.GetMeshes()[0];
    // A polygon of n corners gives n - 2 triangles around its first corner, each with the other
    // two swapped: 0, 1, 2 becomes 0, 2, 1. The pentagon gives three, the hole none, and the last
    // face 4, 3, 2 becomes 4, 2, 3.
    std::vector<std::array<uint32_t, 3>> expected = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {4, 2, 3}};
    EXPECT_EQ(mesh.triangles, expected);
    // Vertex 1 is (cos 72, sin 72, 0): x' = 2x + 1, y' = z + 2, z' = y + 3.
    EXPECT_NEAR(mesh.vertices[1][0], 2 * std::cos(1.2566f) + 1, 1e-6);
    EXPECT_NEAR(mesh.vertices[1][1], 2.0f, 1e-6);
    EXPECT_NEAR(mesh.vertices[1][2], std::sin(1.2566f) + 3, 1e-6);
}

// A corner shared by a pile of faces stays flat instead of being smoothed
// (which would cost the square of the pile); ordinary corners still smooth.
TEST(ModelNormals, ACornerUnderManyFacesStaysFlat) {
    // One count on either side of the limit of 64 that the check at the end expects.
    for (uint32_t sides : {16u, 400u}) {
        cob::Object cone;
        cone.name = "Cone";
        cone.vertices.push_back({0, 0, 1});
        for (uint32_t i = 0; i < sides; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            cone.vertices.push_back({std::cos(a), std::sin(a), 0});
        }
        cone.texCoords = {{0, 0}};
        // Vertex 0 is the apex and 1 to sides form the ring. The remainder closes it: with 16
        // sides the last face is 0, 1, 16. The reversal swaps only the last two corners, so the
        // apex stays first.
        for (uint32_t i = 0; i < sides; ++i) cone.faces.push_back({0, 0, {0, 1 + (i + 1) % sides, 1 + i}, {0, 0, 0}});
        Bytes file = cob::Build({cone});
        ZRModel model;
        ASSERT_TRUE(ParseExact(model, file, file.size()));
        std::vector<float> positions, normals;
        model.BuildDrawArrays(89.0f, positions, normals);
        const ZRMesh& mesh = model.GetMeshes()[0];
        // The apex is the first corner of every face as drawn.
        for (size_t f = 0; f < mesh.triangles.size(); ++f) {
            auto n = TriangleNormal(mesh, mesh.triangles[f]);
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Each triangle fills nine floats, three corners of x, y and z, so the apex normal of
            // face 2 begins at 18.
            const size_t corner = f * 9;
            // x and y are enough to tell the cases apart: a normal smoothed with the neighbouring
            // faces leans less far outwards than the face's own.
            const bool flat = std::fabs(normals[corner] - n[0] / length) < 1e-4f &&
                              std::fabs(normals[corner + 1] - n[1] / length) < 1e-4f;
            EXPECT_EQ(flat, sides > 64) << sides << " sides, face " << f;
        }
    }
}

TEST(ModelParse, NoObjectsIsAnEmptyModel) {
    Bytes file = cob::Build({});
    ZRModel model;
    EXPECT_TRUE(ParseExact(model, file, file.size()));
    EXPECT_TRUE(model.GetMeshes().empty());
    // No bytes at all is a failure, unlike the well-formed file without objects above.
    EXPECT_FALSE(model.Parse(nullptr, 0));
}

// Damaged copies: the walk stops at the fault, keeps the objects read
// completely before it, and never reads outside the file.
class DamagedFile : public ModelFile {
protected:
    // The parse must fail in every case, even when all objects survive. With kept at -1 the number
    // of objects and their contents are left open, and only the range of the vertex indices is
    // checked.
    void CheckDamaged(const Bytes& damaged, size_t length, int kept, const std::string& what) {
        SCOPED_TRACE(what);
        ZRModel good, model;
        ASSERT_TRUE(ParseExact(good, bytes, bytes.size()));
        EXPECT_FALSE(ParseExact(model, damaged, length));
        if (kept >= 0) {
            ASSERT_EQ(model.GetMeshes().size(), static_cast<size_t>(kept));
        }
        for (size_t m = 0; m < model.GetMeshes().size(); ++m) {
            const ZRMesh& mesh = model.GetMeshes()[m];
            for (const auto& t : mesh.triangles)
                for (uint32_t index : t) ASSERT_LT(index, mesh.vertices.size());
            if (kept >= 0) {
                // An object that is kept must equal the one from the undamaged file, so a
                // half-read object cannot pass for a whole one.
                EXPECT_EQ(mesh.vertices, good.GetMeshes()[m].vertices);
                EXPECT_EQ(mesh.triangles, good.GetMeshes()[m].triangles);
            }
        }
    }
};

TEST_P(DamagedFile, TruncatedAtEveryOffset) {
    const cob::Layout layout = cob::Locate(bytes);
    // Stops one short of the full size. Even a cut that touches only the end chunk has to be
    // reported as a failure.
    for (size_t length = 0; length < bytes.size(); ++length) {
        int complete = 0;
        // Adds 1 for each object whose body ends within the cut: a cut exactly at the end of the
        // first body keeps it, one byte less does not.
        for (const auto& p : layout.polygons) complete += p.body + p.bodySize <= length;
        CheckDamaged(bytes, length, complete, "truncated to " + std::to_string(length));
        // A fatal assertion leaves only CheckDamaged, not this loop. Without this line one fault
        // could be reported again for thousands of lengths.
        if (HasFatalFailure()) return;
    }
}

struct Damage {
    const char* what;
    std::function<void(Bytes&, const cob::Layout&)> apply;
    int kept;  // objects kept; -1 where the damage shifts the layout unpredictably
};

// A fault in the first object keeps 0, in the second 1, and after both 2. The wrapping vertex
// count is chosen for its product: 0x15555556 * 12 is 4294967304, which in 32 bits becomes 8 and
// would seem to fit.
const Damage kDamages[] = {
    {"magic", [](Bytes& b, const cob::Layout&) { b[0] = 'c'; }, 0},
    {"text format", [](Bytes& b, const cob::Layout&) { b[15] = 'A'; }, 0},
    {"big-endian", [](Bytes& b, const cob::Layout&) { b[16] = 'H', b[17] = 'L'; }, 0},
    {"group body past the end", [](Bytes& b, const cob::Layout&) { cob::Set32(b, 32 + 16, 0xFFFFFFFF); }, 0},
    {"first object one byte past the end",
     [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[0].chunk + 16, b.size() - l.polygons[0].body + 1); },
     0},
    {"second object past the end",
     [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[1].chunk + 16, 0x80000000); }, 1},
    {"end chunk with a body", [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.end + 16, 1); }, 2},
    {"end chunk missing", [](Bytes& b, const cob::Layout& l) { std::memcpy(&b[l.end], "Unit", 4); }, 2},
    {"name longer than the body",
     [](Bytes& b, const cob::Layout& l) { b[l.polygons[0].body + 2] = b[l.polygons[0].body + 3] = 0xFF; }, 0},
    {"vertex count huge", [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[0].vertexCount, 0xFFFFFFFF); },
     0},
    {"vertex count wrapping at 32 bits times 12",
     [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[0].vertexCount, 0x15555556); }, 0},
    {"vertex count one more",
     [](Bytes& b, const cob::Layout& l) {
         // The extra vertex swallows 12 bytes, the texture count and the first coordinate pair, so
         // the next count is read from the middle of the coordinates.
         cob::Set32(b, l.polygons[0].vertexCount, cob::Get32(b, l.polygons[0].vertexCount) + 1);
     },
     -1},
    {"texture count huge",
     [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[0].texCoordCount, 0xFFFFFFFF); }, 0},
    {"face count huge", [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[1].faceCount, 0xFFFFFFFF); }, 1},
    {"face count one more than the body holds",
     [](Bytes& b, const cob::Layout& l) {
         // The body ends with its last face, so there are no bytes for another. The first object
         // has already been read and stays.
         cob::Set32(b, l.polygons[1].faceCount, cob::Get32(b, l.polygons[1].faceCount) + 1);
     },
     1},
    {"vertex index one past the last",
     [](Bytes& b, const cob::Layout& l) {
         // A face's flags, corner count and material take 5 bytes, so this is its first corner's
         // vertex index. Valid indices end at count - 1, which makes the count itself the smallest
         // wrong value: 33 for the body.
         cob::Set32(b, l.polygons[0].firstFace + 5, cob::Get32(b, l.polygons[0].vertexCount));
     },
     0},
    {"vertex index huge",
     [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[1].firstFace + 13, 0xFFFFFFFF); }, 1},
    {"texture index one past the last",
     [](Bytes& b, const cob::Layout& l) {
         // The texture index follows the 4-byte vertex index of the same corner, hence 5 + 4 = 9.
         cob::Set32(b, l.polygons[0].firstFace + 9, cob::Get32(b, l.polygons[0].texCoordCount));
     },
     0},
    {"face of two corners", [](Bytes& b, const cob::Layout& l) { b[l.polygons[0].firstFace + 1] = 2; }, 0},
    {"face of no corners", [](Bytes& b, const cob::Layout& l) { b[l.polygons[1].firstFace + 1] = 0; }, 1},
    {"face of 65535 corners",
     [](Bytes& b, const cob::Layout& l) { b[l.polygons[0].firstFace + 1] = b[l.polygons[0].firstFace + 2] = 0xFF; }, 0},
    {"hole flag shifting the corners", [](Bytes& b, const cob::Layout& l) { b[l.polygons[0].firstFace] |= 0x08; }, -1},
    {"object body of size 0", [](Bytes& b, const cob::Layout& l) { cob::Set32(b, l.polygons[0].chunk + 16, 0); }, -1},
};

TEST_P(DamagedFile, DamagedFields) {
    const cob::Layout layout = cob::Locate(bytes);
    // The table's edits index both polygons, so the test must stop here if either is absent.
    ASSERT_EQ(layout.polygons.size(), 2u);
    for (const Damage& damage : kDamages) {
        // Each row starts from an undamaged copy. The edits overwrite bytes without changing the
        // length, so the one layout serves all rows.
        Bytes damaged = bytes;
        damage.apply(damaged, layout);
        CheckDamaged(damaged, damaged.size(), damage.kept, damage.what);
    }
}

// Tests of a derived fixture form a suite of their own, so they need their own list of files; the
// one given to ModelFile does not reach them.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, testing::Values("rocket", "cracker.cob"), FileName);

}  // namespace
