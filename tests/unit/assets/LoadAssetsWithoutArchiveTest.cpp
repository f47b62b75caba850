// This program registers no "IDR_DATA" resource: the executable without its archive.
#include <gtest/gtest.h>
#include "AssetFixtures.h"
#include "app/KivaApp.h"

using namespace fixtures;

namespace {

TEST(LoadAssets, WithoutTheArchiveLoadsNothingAndSaysNothing) {
    KivaApp& app = GetApp();
    // The application comes from GetApp() by reference, so the nine ids and the model are cleared
    // here and the checks below don't depend on what they held before.
    uint32_t* textures[] = {&app.particleTexture, &app.wallTexture,  &app.helpTexture,
                            &app.skyTexture,      &app.floorTexture, &app.leftTexture,
                            &app.rightTexture,    &app.frontTexture, &app.backTexture};
    for (uint32_t* t : textures) *t = 0;
    app.model.Reset();
    {
        LogCapture log;
        app.LoadAssets();
        EXPECT_TRUE(log.All().empty());
    }
    for (uint32_t* t : textures) EXPECT_EQ(*t, 0u);
    EXPECT_FALSE(app.launchClip.loaded);
    EXPECT_FALSE(app.explodeClip.loaded);
    EXPECT_EQ(app.launchClip.length, 0u);
    EXPECT_TRUE(app.model.IsNull());

    // Whatever the members held before stays.
    app.wallTexture = 77;
    // 77 tells a member that was left alone from one overwritten with 0, the value LoadTexture
    // returns on failure.
    app.LoadAssets();
    EXPECT_EQ(app.wallTexture, 77u);
    // The made-up id must not outlive this test.
    app.wallTexture = 0;
}

}  // namespace
