#include "plugins/zrobject/ZRObject.h"
#include <GL/gl.h>
#include <cstring>
#include "tarn/Debugger.h"
#include "tarn/RTTIClass.h"
#include "tarn/Tarn.h"

namespace {

// A model file is a few kilobytes; anything this large is not one.
constexpr size_t kMaxFileSize = 64u << 20;
constexpr size_t kReadBlock = 4096;

bool IsOwnInterface(const char* name) {
    return name && (std::strcmp(name, "ZR3DObject") == 0 || std::strcmp(name, "ZRObject") == 0);
}

void* CreateZRObject(const char* interfaceName) {
    ZRObject* object = new ZRObject;
    if (!interfaceName) return static_cast<ZR3DObject*>(object);
    void* found = object->FindInterface(interfaceName);
    if (!found) delete object;  // nobody holds a reference yet
    return found;
}

bool ZRObjectHasInterface(const char* interfaceName) {
    return IsOwnInterface(interfaceName) || (interfaceName && std::strcmp(interfaceName, "BaseObject") == 0);
}

// Registered while this module is loaded; unloading destroys it, which takes
// the record out of the registry before the code goes.
RTTIClass zrObjectClass("ZRObject", CreateZRObject, ZRObjectHasInterface);

bool ReadWhole(ZRFile& file, std::vector<unsigned char>& bytes) {
    unsigned char block[kReadBlock];
    for (;;) {
        size_t got = file.Read(block, 1, sizeof block);
        if (got == 0) return true;
        if (got > sizeof block || bytes.size() + got > kMaxFileSize) return false;
        bytes.insert(bytes.end(), block, block + got);
    }
}

}  // namespace

ZRObject::ZRObject() : creaseAngle(kDefaultCreaseAngle) {}
ZRObject::~ZRObject() = default;

RTTIClass* ZRObject::GetClass() const { return &zrObjectClass; }

void* ZRObject::FindInterface(const char* name) {
    if (name && std::strcmp(name, "ZR3DObject") == 0) return static_cast<ZR3DObject*>(this);
    if (name && std::strcmp(name, "ZRObject") == 0) return this;
    return BaseObject::FindInterface(name);
}

bool ZRObject::Load(Pointer<ZRFile> file, const String& name) {
    model.Clear();
    positions.clear();
    normals.clear();
    if (!file) file = new DiskFile;
    if (!file->Open(name, "rb")) {
        Tarn::GetDebugger()->PrintError("Unable to open file: %s\n", name.GetText());
        return false;
    }
    std::vector<unsigned char> bytes;
    bool whole = ReadWhole(*file, bytes);
    file->Close();
    bool parsed = whole && model.Parse(bytes.data(), bytes.size());
    model.BuildDrawArrays(creaseAngle, positions, normals);
    if (!parsed) Tarn::GetDebugger()->PrintError("Damaged model file: %s\n", name.GetText());
    return parsed;
}

void ZRObject::Draw() {
    if (positions.empty()) return;
    // Client arrays need no GL object, so nothing is tied to one context.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glPushAttrib(GL_ENABLE_BIT);
    // The caller scales the model; without this the lighting would scale too.
    glEnable(GL_NORMALIZE);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 3));
    glPopAttrib();
    glPopClientAttrib();
    // As immediate-mode drawing would, the last vertex's normal stays current: what is drawn
    // next without normals of its own is lit by it. After glDrawArrays with a normal array
    // the current normal is undefined, so it is set here.
    const float* last = &normals[normals.size() - 3];
    glNormal3f(last[0], last[1], last[2]);
}

void ZRObject::SetParameter(float value) {
    creaseAngle = value;
    model.BuildDrawArrays(creaseAngle, positions, normals);
}
