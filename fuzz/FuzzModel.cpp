// The model's Load over any bytes, as ZRObject reads its member, then a new
// crease angle and a draw: the GL stub reads every corner the draw is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "FuzzSupport.h"
#include "plugins/zrobject/ZRObject.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pointer<MemoryFile> file(new MemoryFile(data, size));
    Pointer<ZRObject> object(new ZRObject);
    object->Load(file, "fuzz.cob");
    if (file->GetRefCount() != 1) std::abort();
    // Any byte of the file serves as an angle: 0 to 255 degrees, past 180 too.
    object->SetParameter(size ? static_cast<float>(data[size / 2]) : 0.0f);
    const size_t corners = object->GetPositions().size();
    if (corners != object->GetNormals().size() || corners % 9 != 0) std::abort();
    object->Draw();
    return 0;
}
