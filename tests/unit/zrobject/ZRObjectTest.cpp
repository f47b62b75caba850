/*
 * Checks a ZRObject in three stages: creation through its RTTIClass record, loading a COB model,
 * and computing normals under a crease angle. The load tests feed the same rocket bytes through an
 * archive-like file, a memory file or the disk, then inspect the meshes and the flat position and
 * normal arrays. The normal tests pair each entry of those arrays with its mesh triangle and
 * compare it with a face normal worked out separately. Each test makes its own model, so no model
 * state passes between tests.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include "CobBuilder.h"
#include "plugins/zrobject/ZRObject.h"
#include "tarn/RTTIClass.h"

namespace {

using cob::Bytes;

Pointer<ZRObject> NewObject() { return Pointer<ZRObject>(new ZRObject); }
Pointer<ZRFile> RocketFile() {
    // Static, so the buffer outlives every file returned here and the raw pointer passed on stays
    // valid.
    static const Bytes rocket = cob::Rocket();
    return Pointer<ZRFile>(new MemoryFile(rocket.data(), rocket.size()));
}

TEST(ZRObjectClass, RegistersAndAnswersItsInterfaces) {
    RTTIClass* record = RTTIClass::FindClass("ZRObject");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetName(), "ZRObject");
    for (const char* name : {"ZR3DObject", "ZRObject", "BaseObject"}) EXPECT_TRUE(record->HasInterface(name)) << name;
    // The lower-case name must fail, so matching is case-sensitive.
    for (const char* name : {"ZRFile", "zr3dobject", ""}) EXPECT_FALSE(record->HasInterface(name)) << name;
    EXPECT_FALSE(record->HasInterface(nullptr));

    // The cast must name the same type as the string, since the result carries no static type of
    // its own.
    Pointer<ZR3DObject> model(static_cast<ZR3DObject*>(record->CreateInstance("ZR3DObject")));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetRefCount(), 1);
    EXPECT_EQ(model->GetClass(), record);
    auto* concrete = static_cast<ZRObject*>(model->FindInterface("ZRObject"));
    ASSERT_NE(concrete, nullptr);
    // Converting back to the base must give the address first handed out, which would fail if
    // FindInterface returned an unadjusted pointer.
    EXPECT_EQ(static_cast<ZR3DObject*>(concrete), model.Get());
    EXPECT_EQ(model->FindInterface("ZR3DObject"), static_cast<void*>(model.Get()));
    EXPECT_EQ(model->FindInterface("ZRFile"), nullptr);

    // A null name selects the default interface, which the cast takes to be ZR3DObject.
    Pointer<ZR3DObject> primary(static_cast<ZR3DObject*>(record->CreateInstance(nullptr)));
    EXPECT_TRUE(primary);
    Pointer<ZRObject> byClass(static_cast<ZRObject*>(record->CreateInstance("ZRObject")));
    EXPECT_TRUE(byClass);
    EXPECT_EQ(record->CreateInstance("ZRFile"), nullptr);
}

TEST(ZRObjectLoad, ReadsTheMemberAndLetsTheFileGo) {
    // The raw pointer is kept only to ask IsOpen later; the Pointer below owns the file, so it
    // must stay in scope.
    auto* bytesFile = new cob::BytesFile(cob::Rocket());
    Pointer<ZRFile> file(bytesFile);
    Pointer<ZRObject> model = NewObject();
    EXPECT_TRUE(model->Load(file, "cracker.cob"));
    // Back to one reference: the model keeps no hold on the file once Load returns.
    EXPECT_EQ(file->GetRefCount(), 1);
    EXPECT_FALSE(bytesFile->IsOpen());
    EXPECT_EQ(model->GetModel().GetMeshes().size(), 2u);
    // Three corners of three floats per triangle: 122 * 9 = 1098 values.
    EXPECT_EQ(model->GetPositions().size(), 122u * 9);
    EXPECT_EQ(model->GetNormals().size(), 122u * 9);
}

TEST(ZRObjectLoad, FailureLeavesNothingOfAnEarlierLoad) {
    Pointer<ZRObject> model = NewObject();
    Pointer<ZRFile> file(new cob::BytesFile(cob::Rocket()));
    ASSERT_TRUE(model->Load(file, "cracker.cob"));
    EXPECT_FALSE(model->Load(file, "missing"));
    EXPECT_EQ(file->GetRefCount(), 1);
    EXPECT_TRUE(model->GetModel().GetMeshes().empty());
    EXPECT_TRUE(model->GetPositions().empty());
    model->Draw();  // nothing to draw: makes no GL call, so needs no context
}

TEST(ZRObjectLoad, ReadsFromTheDiskWithoutAFile) {
    const auto path = std::filesystem::temp_directory_path() / "zrobject_test_rocket.cob";
    Bytes bytes = cob::Rocket();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Pointer<ZRObject> model = NewObject();
    // With a null file, Load takes the name as a path on disk.
    EXPECT_TRUE(model->Load(Pointer<ZRFile>(), path.string().c_str()));
    EXPECT_EQ(model->GetModel().GetTriangleCount(), 122u);
    std::filesystem::remove(path);
}

TEST(ZRObjectLoad, TruncatedFilesKeepWholeObjectsOnly) {
    const Bytes bytes = cob::Rocket();
    // Offset just past the second polygon object; a prefix at least this long holds all the
    // geometry, though Load still reports failure.
    const size_t stickEnd = cob::Locate(bytes).polygons[1].body + cob::Locate(bytes).polygons[1].bodySize;
    // Steps through prefixes of 0, 61, 122 bytes and so on; the strict bound keeps the full file
    // out, so each one is truncated.
    for (size_t length = 0; length < bytes.size(); length += 61) {
        Pointer<ZRObject> model = NewObject();
        EXPECT_FALSE(model->Load(Pointer<ZRFile>(new MemoryFile(bytes.data(), length)), "x"));
        size_t triangles = model->GetModel().GetTriangleCount();
        EXPECT_EQ(model->GetPositions().size(), triangles * 9);
        if (length >= stickEnd) {
            EXPECT_EQ(triangles, 122u);
        }
    }
}

// Corner normals in drawing order, with the triangle each belongs to.
struct Corner {
    // Points into the model's own mesh list, so a Corner is valid only while that model lives and
    // is not reloaded.
    const ZRMesh* mesh;
    size_t triangle;
    std::array<float, 3> position, normal;
};
// Relies on the arrays following mesh, triangle and corner order without gaps. In the first mesh,
// corner 2 of triangle 1 starts at (1 * 3 + 2) * 3 = 15.
std::vector<Corner> Corners(const ZRObject& model) {
    std::vector<Corner> corners;
    size_t at = 0;
    for (const ZRMesh& mesh : model.GetModel().GetMeshes())
        for (size_t t = 0; t < mesh.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k, at += 3)
                corners.push_back(
                    {&mesh,
                     t,
                     {model.GetPositions()[at], model.GetPositions()[at + 1], model.GetPositions()[at + 2]},
                     {model.GetNormals()[at], model.GetNormals()[at + 1], model.GetNormals()[at + 2]}});
    return corners;
}
// Normalised cross product of the edges b - a and c - a, so vertex order decides which way it
// points. The triangle must have a non-zero area, or the division gives no usable normal.
std::array<float, 3> UnitFaceNormal(const ZRMesh& mesh, size_t t) {
    const auto& tri = mesh.triangles[t];
    const auto &a = mesh.vertices[tri[0]], &b = mesh.vertices[tri[1]], &c = mesh.vertices[tri[2]];
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    std::array<float, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / length, n[1] / length, n[2] / length};
}

TEST(ZRObjectNormals, CreaseAngleRoundsTheSidesAndKeepsTheCapsFlat) {
    Pointer<ZRObject> model = NewObject();
    ASSERT_TRUE(model->Load(RocketFile(), "cracker.cob"));
    EXPECT_EQ(model->GetCreaseAngle(), ZRObject::kDefaultCreaseAngle);
    // Zero comes again after 89 to show that smoothing is undone on the same loaded model;
    // negative and NaN angles must give flat normals too.
    for (float crease : {0.0f, 89.0f, 0.0f, -5.0f, NAN}) {
        SCOPED_TRACE(crease);
        model->SetParameter(crease);
        const bool smooth = crease == 89.0f;
        for (const Corner& c : Corners(*model)) {
            auto face = UnitFaceNormal(*c.mesh, c.triangle);
            const auto& n = c.normal;
            ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
            // A cap faces along z and a side faces across it. Slanted faces are neither, and when
            // smoothed they get only the length and direction checks.
            const bool cap = std::fabs(face[2]) > 0.999f, side = std::fabs(face[2]) < 1e-3f;
            const bool stickSide = side && c.mesh == &model->GetModel().GetMeshes()[1];
            // Caps stay flat even at 89 because they meet the upright sides at 90 degrees, just
            // over the limit.
            if (!smooth || cap) {
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], face[k], 1e-5f);
            } else if (stickSide) {
                // Smoothed over the 16 sides: the normal points straight out from the axis.
                float r = std::hypot(c.position[0], c.position[1]);
                // The axis is x = y = 0, so a corner at x 3, y 4 has r = 5 and expects the normal
                // (0.6, 0.8, 0).
                EXPECT_NEAR(n[0], c.position[0] / r, 1e-4f);
                EXPECT_NEAR(n[1], c.position[1] / r, 1e-4f);
                EXPECT_NEAR(n[2], 0.0f, 1e-5f);
            }
            // Both vectors have unit length, so a dot product above 0.5 keeps the normal within 60
            // degrees of its face and rules out a flipped one.
            EXPECT_GT(n[0] * face[0] + n[1] * face[1] + n[2] * face[2], 0.5f);
        }
    }
}

TEST(ZRObjectNormals, ParameterGivenBeforeLoadStillHolds) {
    Pointer<ZRObject> flat = NewObject(), smooth = NewObject();
    smooth->SetParameter(89.0f);
    for (ZRObject* model : {flat.Get(), smooth.Get()}) ASSERT_TRUE(model->Load(RocketFile(), "cracker.cob"));
    // The angle affects normals alone. The other model keeps the default, so differing normals
    // prove that the early setting survived Load.
    EXPECT_EQ(smooth->GetPositions(), flat->GetPositions());
    EXPECT_NE(smooth->GetNormals(), flat->GetNormals());
}

}  // namespace
