/*
 * Checks what Tarn::CleanUp lets go of, by counting the references to objects the test still holds
 * and by looking up the class that the test plugin registers. With no application object alive the
 * plugin's class must be gone as soon as CleanUp returns. With a BareApplication alive the class
 * must last until that object is destroyed, though the framework no longer knows the module by
 * name.
 */
#include <gtest/gtest.h>
#include "FrameworkTestSupport.h"

namespace {

// One object serves both lists, so its single reference count tells whether both have let go.
class Listener : public WindowListener, public InputListener {
public:
    void InitialiseGL() override {}
    void ReleaseGL() override {}
    void Render() override {}
    void Resize(int, int) override {}
    void OnKey(int, int) override {}
    void OnPointer(int, int, int) override {}
};

}  // namespace

TEST(CleanUp, ReleasesSinkListenersAndLibrariesAndMayRunTwice) {
    Pointer<CaptureDebugger> sink(new CaptureDebugger);
    Tarn::SetDebugger(Pointer<Debugger>(sink.Get()));
    Pointer<Listener> listener(new Listener);
    Tarn::GetWindow()->AddListener(Pointer<WindowListener>(listener.Get()));
    Tarn::GetInput()->AddListener(Pointer<InputListener>(listener.Get()));
    ASSERT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.dll"));
    // The test's own Pointer and the framework's make 2; the listener has the test's, the window's
    // and the input's, which make 3.
    EXPECT_EQ(sink->GetRefCount(), 2);
    EXPECT_EQ(listener->GetRefCount(), 3);

    Tarn::CleanUp();
    EXPECT_EQ(sink->GetRefCount(), 1);
    EXPECT_EQ(listener->GetRefCount(), 1);
    EXPECT_EQ(RTTIClass::FindClass("TarnTestPluginClass"), nullptr);
    // The sink is replaced, not merely dropped: GetDebugger still gives an object afterwards.
    EXPECT_NE(Tarn::GetDebugger(), sink.Get());
    EXPECT_NE(Tarn::GetDebugger(), nullptr);

    // A second release of the same reference would take the count from 1 to 0 while the test still
    // holds the sink.
    Tarn::CleanUp();
    EXPECT_EQ(sink->GetRefCount(), 1);
    // The framework is usable again afterwards.
    ASSERT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.dll"));
    Tarn::UnloadLibrary("TarnTestPlugin.dll");
}

namespace {

class BareApplication : public TarnApplication {
public:
    bool Initialise() override { return true; }
    void Update() override {}
    void Shutdown() override {}
    String GetName() override { return "Bare"; }
    String GetCompanyName() override { return ""; }
    String GetAuthors() override { return ""; }
    String GetContact() override { return ""; }
};

}  // namespace

TEST(CleanUp, KeepsModulesTheApplicationLeftLoadedUntilTheApplicationGoes) {
    struct Case {
        const char* name;
        bool unloadedFirst;  // the application let go of its module itself, as its Shutdown does
    } cases[] = {{"left loaded", false}, {"unloaded by the application", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends this object's life before the last check, which expects its
            // destruction to have taken the module along.
            BareApplication application;
            ASSERT_TRUE(Tarn::LoadLibraryA("TarnTestPlugin.dll"));
            if (c.unloadedFirst) Tarn::UnloadLibrary("TarnTestPlugin.dll");
            Tarn::CleanUp();
            EXPECT_EQ(RTTIClass::FindClass("TarnTestPluginClass") != nullptr, !c.unloadedFirst);
            // The framework forgot it all the same: unloading by name now does nothing.
            Tarn::UnloadLibrary("TarnTestPlugin.dll");
            EXPECT_EQ(RTTIClass::FindClass("TarnTestPluginClass") != nullptr, !c.unloadedFirst);
        }
        EXPECT_EQ(RTTIClass::FindClass("TarnTestPluginClass"), nullptr);
    }
}
