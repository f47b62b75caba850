#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One polygon object of a binary object file, in model coordinates: its
// vertices already moved by the object's current position, its faces as
// triangles.
struct ZRMesh {
    std::string name;
    uint16_t duplicate = 0;
    std::vector<std::array<float, 3>> vertices;
    // Counter-clockwise as seen from outside (the file's order reversed), so
    // the outside is the front side under the default GL_CCW.
    std::vector<std::array<uint32_t, 3>> triangles;
};

// The geometry of a Caligari binary object file ("Caligari V00.01BLH").
class ZRModel {
public:
    // Reads the whole file image. On a fault it stops and keeps the objects
    // read completely before it; the result is true only for a file read to
    // its "END " chunk without a fault.
    bool Parse(const unsigned char* data, size_t size);
    void Clear() { meshes.clear(); }

    const std::vector<ZRMesh>& GetMeshes() const { return meshes; }
    size_t GetTriangleCount() const;

    // Flat arrays for glDrawArrays(GL_TRIANGLES): three floats of position and
    // three of normal per corner. Faces that share a vertex position share a
    // smoothed normal when their face normals differ by at most creaseAngle
    // degrees; 0 gives flat facets.
    void BuildDrawArrays(float creaseAngle, std::vector<float>& positions, std::vector<float>& normals) const;

private:
    std::vector<ZRMesh> meshes;
};
