#include <gtest/gtest.h>
#include "zrobject/ZR3DObject.h"
#include "CobBuilder.h"
#include "tarn/RTTIClass.h"
#include "tarn/Tarn.h"

namespace {

// The plug-in as the program uses it: loaded from the program's folder,
// registering "ZRObject" with this program's registry, and gone again after
// unloading.
TEST(ZRObjectModule, LoadRegistersAndUnloadRemoves) {
    ASSERT_EQ(RTTIClass::FindClass("ZRObject"), nullptr) << "the class must come from the module only";
    ASSERT_TRUE(Tarn::LoadLibraryA("ZRObject.dll"));
    RTTIClass* record = RTTIClass::FindClass("ZRObject");
    ASSERT_NE(record, nullptr);
    {
        Pointer<ZR3DObject> model(static_cast<ZR3DObject*>(record->CreateInstance("ZR3DObject")));
        ASSERT_TRUE(model);
        const cob::Bytes rocket = cob::Rocket();
        Pointer<ZRFile> file(new MemoryFile(rocket.data(), rocket.size()));
        EXPECT_TRUE(model->Load(file, "cracker.cob"));
        model->SetParameter(89.0f);
        EXPECT_EQ(file->GetRefCount(), 1);
        EXPECT_EQ(model->GetRefCount(), 1);
    }  // the object goes before its code
    Tarn::UnloadLibrary("ZRObject.dll");
    EXPECT_EQ(RTTIClass::FindClass("ZRObject"), nullptr);
}

}  // namespace
