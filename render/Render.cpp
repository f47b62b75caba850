#include <GL/gl.h>
#include "app/KivaApp.h"
#include "app/KivaOptions.h"
#include "render/BitmapText.h"
#include "render/DrawBox.h"
#include "render/GLState.h"

namespace {

// The sky box: x and z across ±201, from the ground up to the sky.
constexpr float kSkyHalf = 201.0f;
constexpr float kSkyTop = 200.0f;
constexpr float kGround = -1.0f;
constexpr float kGroundRepeats = 2.0f;

constexpr float kWallGrey = 0.7f;
constexpr float kWallRepeatsPerUnit = 1.0f;

struct Box {
    float xMin, xMax, yTop, yBottom, zMin, zMax;
};
// End wall, the two side walls, and the thin slab between them.
constexpr Box kYard[4] = {
    {-5, 5, 0, -1, -1, 1},
    {-5, -4, 0, -1, 1, 10},
    {4, 5, 0, -1, 1, 10},
    {-4, 4, -0.95f, -1, 1, 10},
};

// The help image's place in window pixels, one texel per pixel.
constexpr float kHelpLeft = 30.0f, kHelpRight = 180.0f, kHelpBottom = 0.0f, kHelpTop = 40.0f;

// The frame rate's text, in font pixels of a whole number of window pixels:
// two at 720 lines, one in a small preview. It stands clear of the help image.
constexpr int kLinesPerFontPixel = 360;
constexpr float kRateMargin = 10.0f;  // font pixels from the left edge
constexpr float kRateRise = 6.0f;     // font pixels above the bottom, or above the help image
constexpr float kShadowAlpha = 0.7f;

struct SkyCorner {
    float s, t;
    float x, y, z;
};

void SkyFace(uint32_t texture, const SkyCorner (&corners)[4]) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_TRIANGLE_STRIP);
    for (const SkyCorner& c : corners) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

// All six faces wound to face the inside, so the camera sees them from within.
void DrawSkyBox(const KivaApp& app) {
    const float h = kSkyHalf, top = kSkyTop, g = kGround, n = kGroundRepeats;
    SkyFace(app.skyTexture, {{1, 1, h, top, h}, {0, 1, -h, top, h}, {1, 0, h, top, -h}, {0, 0, -h, top, -h}});
    SkyFace(app.floorTexture, {{n, n, h, g, -h}, {0, n, -h, g, -h}, {n, 0, h, g, h}, {0, 0, -h, g, h}});
    SkyFace(app.frontTexture, {{1, 1, h, top, -h}, {0, 1, -h, top, -h}, {1, 0, h, g, -h}, {0, 0, -h, g, -h}});
    SkyFace(app.backTexture, {{1, 1, -h, top, h}, {0, 1, h, top, h}, {1, 0, -h, g, h}, {0, 0, h, g, h}});
    SkyFace(app.leftTexture, {{1, 1, -h, top, -h}, {0, 1, -h, top, h}, {1, 0, -h, g, -h}, {0, 0, -h, g, h}});
    SkyFace(app.rightTexture, {{1, 1, h, top, h}, {0, 1, h, top, -h}, {1, 0, h, g, h}, {0, 0, h, g, -h}});
}

void DrawKeyHelp(const KivaApp& app);
void DrawFrameRate(const KivaApp& app);

void DrawOverlay(const KivaApp& app) {
    const double width = app.viewWidth, height = app.viewHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -width, width);
    glViewport(0, 0, app.viewWidth, app.viewHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);

    const float w = static_cast<float>(app.viewWidth), hgt = static_cast<float>(app.viewHeight);
    if (app.flashLevel > 0.0f) {
        glColor4f(1.0f, 1.0f, 1.0f, app.flashLevel);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3f(w, hgt, 0.0f);
        glVertex3f(0.0f, hgt, 0.0f);
        glVertex3f(w, 0.0f, 0.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glEnd();
    }

    // It names keys: none to name where they cannot reach us.
    if (app.showKeyHelp) DrawKeyHelp(app);
    if (Tarn::GetPlatform().Get(KivaOptions::kShowFps)) DrawFrameRate(app);
}

void DrawKeyHelp(const KivaApp& app) {
    // Drawn every frame; modulation by cyan strips the image's red.
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, app.helpTexture);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(kHelpRight, kHelpTop, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(kHelpLeft, kHelpTop, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(kHelpRight, kHelpBottom, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(kHelpLeft, kHelpBottom, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// White over a dark drop shadow, readable over the night sky and the flash.
void DrawFrameRate(const KivaApp& app) {
    char text[16];
    FormatFrameRate(app.frameRate.PerSecond(), text, sizeof text);
    const int scale = (app.viewHeight + kLinesPerFontPixel / 2) / kLinesPerFontPixel;
    const float pixel = static_cast<float>(scale < 1 ? 1 : scale);
    const float left = kRateMargin * pixel;
    const float bottom = (app.showKeyHelp ? kHelpTop : 0.0f) + kRateRise * pixel;
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, kShadowAlpha);
    DrawBitmapText(text, left + pixel, bottom - pixel, pixel);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawBitmapText(text, left, bottom, pixel);
}

}  // namespace

void KivaApp::Render() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(cameraPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(cameraYaw, 0.0f, 1.0f, 0.0f);
    glTranslatef(-cameraPosition[0], -cameraPosition[1], -cameraPosition[2]);

    // The sky writes no depth, so everything after it covers it.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawSkyBox(*this);

    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    PlaceLights();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, wallTexture);
    glColor3f(kWallGrey, kWallGrey, kWallGrey);
    for (const Box& b : kYard) DrawBox(b.xMin, b.xMax, b.yTop, b.yBottom, b.zMin, b.zMax, kWallRepeatsPerUnit);
    glDisable(GL_TEXTURE_2D);

    // Every body before any particle, so the blended particles, which write
    // no depth, lie over all the bodies.
    for (int32_t i = 0; i < fireworks.count; ++i) fireworks.items[i]->DrawBody();
    // The billboards turn towards the camera's position mirrored through the origin, not towards
    // the camera: the display has always looked so.
    const float facingX = -cameraPosition[0], facingY = -cameraPosition[1], facingZ = -cameraPosition[2];
    for (int32_t i = 0; i < fireworks.count; ++i) fireworks.items[i]->DrawParticles(facingX, facingY, facingZ);

    DrawOverlay(*this);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);

    ApplyPerspective();
    glFlush();
    glFinish();
}
