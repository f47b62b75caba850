#pragma once
#include <vector>
#include "zrobject/ZR3DObject.h"
#include "plugins/zrobject/ZRModel.h"

// The model class the plug-in registers as "ZRObject": reads a binary object
// file through a ZRFile and draws it lit, in the caller's colour.
class ZRObject : public ZR3DObject {
public:
    // The crease angle until SetParameter gives one: flat facets.
    static constexpr float kDefaultCreaseAngle = 0.0f;

    ZRObject();
    ~ZRObject() override;

    RTTIClass* GetClass() const override;
    void* FindInterface(const char* name) override;

    // Reads the named member of file (a DiskFile when file is empty). False
    // when it cannot be opened or is damaged; the objects read completely
    // before a fault are kept and drawn.
    bool Load(Pointer<ZRFile> file, const String& name) override;
    // Emits the triangles in model coordinates under the caller's transform,
    // colour and lighting; leaves matrices and state as it found them, but for
    // the current normal: that of the last vertex sent.
    void Draw() override;
    // The crease angle in degrees: faces meeting at a vertex share a smoothed
    // normal when their planes differ by at most this much.
    void SetParameter(float value) override;

    const ZRModel& GetModel() const { return model; }
    float GetCreaseAngle() const { return creaseAngle; }
    const std::vector<float>& GetPositions() const { return positions; }
    const std::vector<float>& GetNormals() const { return normals; }

private:
    ZRModel model;
    float creaseAngle;
    std::vector<float> positions;  // per corner, ready for glDrawArrays
    std::vector<float> normals;
};
