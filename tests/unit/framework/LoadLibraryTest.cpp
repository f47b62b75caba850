#include <dlfcn.h>
#include <gtest/gtest.h>
#include <cstring>
#include "FrameworkTestSupport.h"

namespace {

// Puts the "program" in a folder of the test's choosing.
class FolderSystem : public QuietSystem {
public:
    explicit FolderSystem(std::string folder) : program(folder + "/program") {}
    bool GetModulePath(std::string& path) override {
        path = program;
        return whole;
    }

    bool whole = true;

private:
    std::string program;
};

}  // namespace

TEST(LoadLibrary, PluginFromTheProgramFolderRegistersUntilUnloaded) {
    CapturedLog captured;
    ASSERT_EQ(RTTIClass::FindClass("TarnTestPluginClass"), nullptr);
    // Named as on Windows; the test program's folder holds TarnTestPlugin.so.
    ASSERT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.dll"));
    RTTIClass* record = RTTIClass::FindClass("TarnTestPluginClass");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->HasInterface("Probe"));
    EXPECT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.dll"));  // already in: no second copy
    Tarn::UnloadLibrary("TarnTestPlugin.dll");
    EXPECT_EQ(RTTIClass::FindClass("TarnTestPluginClass"), nullptr);
    Tarn::UnloadLibrary("TarnTestPlugin.dll");  // no longer loaded: nothing happens
    Tarn::UnloadLibrary("NeverLoaded.dll");
    EXPECT_TRUE(captured.log->errors.empty());
}

// One module under two names: the loader hands back the same module, and its class stays
// registered until the last name lets go of it.
TEST(LoadLibrary, AModuleUnderTwoNamesKeepsItsClassUntilBothAreUnloaded) {
    CapturedLog captured;
    ASSERT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.dll"));
    ASSERT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.DLL"));
    Tarn::UnloadLibrary("TarnTestPlugin.dll");
    EXPECT_NE(RTTIClass::FindClass("TarnTestPluginClass"), nullptr) << "still loaded as TarnTestPlugin.DLL";
    Tarn::UnloadLibrary("TarnTestPlugin.DLL");
    EXPECT_EQ(RTTIClass::FindClass("TarnTestPluginClass"), nullptr);
    EXPECT_TRUE(captured.log->errors.empty());
}

// A module the loader keeps mapped after its unload (glibc keeps one with unique symbols; this
// one is linked -z nodelete), so that its static destructors do not run: its class goes with the
// unload all the same, and comes back when it is loaded again.
TEST(LoadLibrary, AModuleThatStaysMappedTakesItsClassAlongAndBack) {
    std::string path;
    ASSERT_TRUE(Tarn::GetSystem()->GetModulePath(path));
    path = path.substr(0, path.find_last_of('/') + 1) + "TarnResidentPlugin.so";
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        ASSERT_TRUE(Tarn::LoadLibraryA("TarnResidentPlugin.dll"));
        EXPECT_NE(RTTIClass::FindClass("TarnResidentPluginClass"), nullptr);
        Tarn::UnloadLibrary("TarnResidentPlugin.dll");
        void* stillMapped = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(stillMapped, nullptr) << "the module was unmapped";
        if (stillMapped) dlclose(stillMapped);
        EXPECT_EQ(RTTIClass::FindClass("TarnResidentPluginClass"), nullptr);
    }
}

TEST(LoadLibrary, MissingModuleIsQuietBrokenModuleSaysSo) {
    TempFolder folder;
    FolderSystem system(folder.path.string());
    Tarn::SetSystem(&system);
    CapturedLog captured;

    EXPECT_FALSE(Tarn::LoadLibraryA("ZRObject.dll"));
    EXPECT_TRUE(captured.log->errors.empty());

    folder.Write("Broken.so", "this is not a shared object");
    EXPECT_FALSE(Tarn::LoadLibraryA("Broken.dll"));
    ASSERT_EQ(captured.log->errors.size(), 1u);
    EXPECT_NE(captured.log->errors[0].find("Broken.so"), std::string::npos) << captured.log->errors[0];
    Tarn::UnloadLibrary("Broken.dll");
    Tarn::SetSystem(nullptr);
}

TEST(LoadLibrary, NothingIsLoadedWhenTheProgramsFolderIsNotKnown) {
    TempFolder folder;
    FolderSystem system(folder.path.string());
    system.whole = false;
    Tarn::SetSystem(&system);
    CapturedLog captured;
    // Found in the working directory, it would have been tried (and said so).
    folder.Write("Broken.so", "this is not a shared object");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    EXPECT_FALSE(Tarn::LoadLibraryA("Broken.dll"));
    EXPECT_TRUE(captured.log->errors.empty());
    std::filesystem::current_path(previous);
    Tarn::SetSystem(nullptr);
}
