// The loading sequence over small archives registered as the program's own
// "IDR_DATA" resource, with a stand-in model class that says what it is asked.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "OffscreenGL.h"
#include "app/KivaApp.h"
#include "tests/unit/assets/AssetFixtures.h"

using namespace fixtures;

namespace {

// The resource table keeps the pointer it is given: the bytes must outlive the test.
Bytes registeredArchive;

// The assignment overwrites the bytes of the previous registration, so the new pointer and size
// must be handed over straight after it. The damaged-data test registers ten images in turn under
// this one name and relies on the latest being found.
void RegisterArchive(const Bytes& image) {
    registeredArchive = image;
    Tarn::AddResource("IDR_DATA", "DAT", registeredArchive.data(), registeredArchive.size());
}

// Takes the place of the real model class: it parses nothing, but notes whether its member could
// be opened, how long that was and which parameter it was given. The log line from Load puts it in
// sequence with the messages of the other loaders.
class StandInModel : public ZR3DObject {
public:
    ~StandInModel() override { ++destroyed; }
    void* FindInterface(const char* name) override {
        // The cast matters because the result travels as void*: the address must be that of the
        // ZR3DObject part. A null name goes on to the base class.
        if (name && std::strcmp(name, "ZR3DObject") == 0) return static_cast<ZR3DObject*>(this);
        return BaseObject::FindInterface(name);
    }
    bool Load(Pointer<ZRFile> file, const String& name) override {
        // Printed before the open, so the call shows in the log even when the member cannot be
        // opened.
        Tarn::GetDebugger()->Print("model Load %s\n", name.GetText());
        memberOpened = file && file->Open(name, "rb");
        memberSize = memberOpened ? file->GetSize() : -1;
        return memberOpened;
    }
    void Draw() override {}
    void SetParameter(float value) override { parameter = value; }

    bool memberOpened = false;
    long memberSize = -1;
    float parameter = 0.0f;
    // Static, so that it can still be read after the object is gone. It runs on across tests, so
    // compare differences and not totals.
    static int destroyed;
};
int StandInModel::destroyed = 0;

// A null name also makes an object, whereas StandInHas answers false to null. The new object is
// returned as its ZR3DObject part, the type asked for by name.
void* CreateStandIn(const char* interfaceName) {
    if (interfaceName && std::strcmp(interfaceName, "ZR3DObject") != 0) return nullptr;
    return static_cast<ZR3DObject*>(new StandInModel);
}
bool StandInHas(const char* interfaceName) { return interfaceName && std::strcmp(interfaceName, "ZR3DObject") == 0; }

const char* const kTextureNames[] = {"wall.tga",  "particle.tga", "help.tga",  "sky.tga", "floor.tga",
                                     "right.tga", "left.tga",     "front.tga", "back.tga"};

// Every member in the shipped directory order, small. Clip lengths 101 and 202.
std::vector<Entry> SmallMembers() {
    return {
        {"wall.tga", Tga(4, 4, 24)},      {"cracker.cob", Bytes(40, 'c')},  {"particle.tga", Tga(3, 2, 32, 8)},
        {"banner.tga", Tga(8, 1, 32, 8)}, {"launch.wav", ShippedWave(101)}, {"explode.wav", ShippedWave(202)},
        {"help.tga", Tga(5, 2, 32, 8)},   {"sky.tga", Tga(8, 8, 24)},       {"floor.tga", Tga(8, 8, 24)},
        {"front.tga", Tga(2, 2, 24)},     {"right.tga", Tga(2, 2, 24)},     {"left.tga", Tga(2, 2, 24)},
        {"back.tga", Tga(2, 2, 24)},
    };
}

// The list is taken by value, so the caller's stays whole. A name that is not in it changes
// nothing.
std::vector<Entry> Without(std::vector<Entry> entries, const std::string& name) {
    std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
    return entries;
}

class LoadAssets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        // The app is shared between tests, so whatever a previous one loaded is dropped. Clips
        // need the flag cleared too, because LoadAssets leaves a loaded clip as it is.
        app.model.Reset();
        for (uint32_t* t : Textures()) *t = 0;
        for (SoundClip* clip : {&app.launchClip, &app.explodeClip}) {
            clip->FreeSamples();
            clip->loaded = false;
        }
    }
    void TearDown() override { SetUp(); }

    std::vector<uint32_t*> Textures() {
        return {&app.wallTexture,  &app.particleTexture, &app.helpTexture,  &app.skyTexture, &app.floorTexture,
                &app.rightTexture, &app.leftTexture,     &app.frontTexture, &app.backTexture};
    }
    // Null both when the app holds no model and when it holds one of another class.
    StandInModel* Model() { return dynamic_cast<StandInModel*>(app.model.Get()); }

    OffscreenGL gl{16, 16};
    KivaApp& app = GetApp();
};

TEST_F(LoadAssets, OpensTheMembersInItsOwnOrderAndNeverTheBanner) {
    // Only the model and a banner that no reader could take quietly: every
    // other open fails aloud, in the order it happens.
    RegisterArchive(Archive({{"banner.tga", Bytes(30, 'x')}, {"cracker.cob", Bytes(9, 'c')}}));
    // The registration is meant to last as long as this local:
    // WithoutTheModelClassTheRestStillLoads makes none and expects no model.
    RTTIClass record("ZRObject", CreateStandIn, StandInHas);
    LogCapture log;
    app.LoadAssets();
    // The model comes first although wall.tga leads the shipped directory, so this order belongs
    // to LoadAssets and not to the archive. The whole log is compared, so an attempt to read the
    // banner that wrote a line would show as an extra entry.
    EXPECT_EQ(log.All(), (std::vector<std::string>{
                             "model Load cracker.cob\n",
                             "Unable to open file: wall.tga\n",
                             "Unable to open file: particle.tga\n",
                             "Unable to open file: help.tga\n",
                             "Unable to open WAV file: launch.wav\n",
                             "Unable to open WAV file: explode.wav\n",
                             "Unable to open file: sky.tga\n",
                             "Unable to open file: floor.tga\n",
                             "Unable to open file: right.tga\n",
                             "Unable to open file: left.tga\n",
                             "Unable to open file: front.tga\n",
                             "Unable to open file: back.tga\n",
                         }));
    ASSERT_NE(Model(), nullptr);
    EXPECT_TRUE(Model()->memberOpened);
    EXPECT_EQ(Model()->memberSize, 9);
}

TEST_F(LoadAssets, WithoutHelpWritesOneLineAndLoadsEverythingElse) {
    RegisterArchive(Archive(Without(SmallMembers(), "help.tga")));
    RTTIClass record("ZRObject", CreateStandIn, StandInHas);
    LogCapture log;
    app.LoadAssets();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unable to open file: help.tga\n"});
    EXPECT_EQ(app.helpTexture, 0u);
    // A set, so that two handles sharing one texture would leave fewer than the eight names
    // expected.
    std::set<uint32_t> names;
    for (uint32_t* t : Textures()) {
        if (t != &app.helpTexture) {
            EXPECT_NE(*t, 0u);
            EXPECT_TRUE(glIsTexture(*t));
            names.insert(*t);
        }
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_TRUE(app.launchClip.loaded);
    EXPECT_EQ(app.launchClip.length, 101u);
    EXPECT_TRUE(app.explodeClip.loaded);
    EXPECT_EQ(app.explodeClip.length, 202u);
    ASSERT_NE(Model(), nullptr);
    EXPECT_TRUE(Model()->memberOpened);
    EXPECT_EQ(Model()->parameter, 89.0f);
    // One reference is the app's own: the loading code must not have kept another.
    EXPECT_EQ(app.model->GetRefCount(), 1);
}

TEST_F(LoadAssets, ASecondRunReplacesTheModelAndTexturesButKeepsLoadedClips) {
    RegisterArchive(Archive(SmallMembers()));
    RTTIClass record("ZRObject", CreateStandIn, StandInHas);
    LogCapture log;
    app.LoadAssets();
    // For comparing addresses only: the second LoadAssets destroys this object, and the pointer
    // must not be followed after that.
    StandInModel* first = Model();
    ASSERT_NE(first, nullptr);
    const uint32_t firstWall = app.wallTexture;
    const unsigned char* launchSamples = app.launchClip.samples;
    const int destroyedBefore = StandInModel::destroyed;

    app.LoadAssets();
    EXPECT_EQ(StandInModel::destroyed, destroyedBefore + 1);  // the first object lost its only reference
    ASSERT_NE(Model(), nullptr);
    EXPECT_NE(Model(), first);
    EXPECT_EQ(app.model->GetRefCount(), 1);
    EXPECT_NE(app.wallTexture, 0u);
    EXPECT_NE(app.wallTexture, firstWall);
    // A playback may still be reading them: the samples stay where they are.
    EXPECT_TRUE(app.launchClip.loaded);
    EXPECT_EQ(app.launchClip.samples, launchSamples);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(LoadAssets, WithoutTheModelClassTheRestStillLoads) {
    RegisterArchive(Archive(SmallMembers()));
    LogCapture log;
    app.LoadAssets();
    // Without a registered class the model is left null and, as the empty log below shows, no line
    // is written about it.
    EXPECT_TRUE(app.model.IsNull());
    for (uint32_t* t : Textures()) EXPECT_NE(*t, 0u);
    EXPECT_TRUE(app.launchClip.loaded);
    EXPECT_TRUE(app.explodeClip.loaded);
    EXPECT_TRUE(log.All().empty());
}

// Data that is there but is no archive (a damaged executable) is named in one line, and the
// display goes on as it does without data: nothing loaded.
TEST_F(LoadAssets, DamagedDataIsNamedInOneLineAndLoadsNothing) {
    const Bytes whole = Archive(SmallMembers());
    // Multiplied before dividing, and rounded down: 99 percent of 2050 bytes keeps 2029.
    auto cut = [&](size_t percent) { return Bytes(whole.begin(), whole.begin() + whole.size() * percent / 100); };
    // Works on a copy, so each case carries a single damaged word and the others start from whole
    // data.
    auto with32 = [&](size_t at, uint32_t value) {
        Bytes b = whole;
        Set32(b, at, value);
        return b;
    };
    // The magic differs by one flipped bit. The patched member record is the thirteenth: 8 bytes
    // of header, twelve records of 80, then 76 bytes in, which is offset 1044. The archive's full
    // size written there puts that member's end past the last byte.
    const struct {
        const char* what;
        Bytes image;
    } cases[] = {
        {"empty", Bytes()},
        {"zeros", Bytes(2000, 0)},
        {"a texture, not an archive", Tga(4, 4, 24)},
        {"its magic changed", with32(0, 0x464d525a ^ 0x20)},
        {"a member table past its end", with32(4, 0x01000000)},
        {"a member's end past the archive's", with32(8 + 80 * 12 + 76, static_cast<uint32_t>(whole.size()))},
        {"truncated at 10 %", cut(10)},
        {"truncated at 50 %", cut(50)},
        {"truncated at 99 %", cut(99)},
        {"one byte short", Bytes(whole.begin(), whole.end() - 1)},
    };
    // With the class registered, a null model below is due to the data and not to an unknown
    // class.
    RTTIClass record("ZRObject", CreateStandIn, StandInHas);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterArchive(c.image);
        LogCapture log;
        app.LoadAssets();
        EXPECT_EQ(log.All(),
                  std::vector<std::string>{"The program's data is damaged (archive IDR_DATA): nothing is loaded\n"});
        // The one line must also have been written as an error, which the comparison of all lines
        // does not tell.
        EXPECT_EQ(log.Errors().size(), 1u);
        for (uint32_t* t : Textures()) EXPECT_EQ(*t, 0u);
        EXPECT_FALSE(app.launchClip.loaded);
        EXPECT_FALSE(app.explodeClip.loaded);
        EXPECT_TRUE(app.model.IsNull());
    }
}

}  // namespace
