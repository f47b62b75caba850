#include <numbers>
#include <set>
#include <string>
#include "RenderFixture.h"
#include "ScopedPlatform.h"
#include "app/KivaOptions.h"
#include "StillInput.h"
#include "render/DrawBox.h"

namespace {

using SceneTest = RenderTest;

struct BoxCorner {
    float x, y, z, s, t;
};

struct BoxFace {
    const char* name;
    float normal[3];
    BoxCorner corners[4];
};

TEST_F(SceneTest, DrawBoxEmitsSixFacesWithTheirExtentsAndNormals) {
    LoadObjectSpaceView();
    glDisable(GL_CULL_FACE);
    // S = 10, T = 1, U = 2.
    const float x0 = -5, x1 = 5, yt = 0, yb = -1, z0 = -1, z1 = 1, S = 10, T = 1, U = 2;
    const BoxFace faces[6] = {
        {"z1", {0, 0, -1}, {{x1, yt, z1, S, T}, {x0, yt, z1, 0, T}, {x1, yb, z1, S, 0}, {x0, yb, z1, 0, 0}}},
        {"top", {0, 1, 0}, {{x1, yt, z0, S, U}, {x0, yt, z0, 0, U}, {x1, yt, z1, S, 0}, {x0, yt, z1, 0, 0}}},
        {"z0", {0, 0, 1}, {{x0, yt, z0, S, T}, {x1, yt, z0, 0, T}, {x0, yb, z0, S, 0}, {x1, yb, z0, 0, 0}}},
        {"bottom", {0, -1, 0}, {{x0, yb, z0, S, U}, {x1, yb, z0, 0, U}, {x0, yb, z1, S, 0}, {x1, yb, z1, 0, 0}}},
        {"x1", {1, 0, 0}, {{x1, yt, z0, U, T}, {x1, yt, z1, 0, T}, {x1, yb, z0, U, 0}, {x1, yb, z1, 0, 0}}},
        {"x0", {-1, 0, 0}, {{x0, yt, z1, U, T}, {x0, yt, z0, 0, T}, {x0, yb, z1, U, 0}, {x0, yb, z0, 0, 0}}},
    };

    // Normals show through one directional white light: each face's colour
    // is max(0, n . L), and L and -L together tell the normal apart.
    const double k = 1.0 / std::sqrt(14.0);
    const double light[3] = {1 * k, 2 * k, 3 * k};
    const GLfloat none[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glDisable(GL_LIGHT1);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glColor3f(1, 1, 1);

    std::vector<FeedbackItem> passes[2];
    for (int pass = 0; pass < 2; ++pass) {
        const float sign = pass == 0 ? 1.0f : -1.0f;
        const GLfloat direction[4] = {sign * float(light[0]), sign * float(light[1]), sign * float(light[2]), 0};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        passes[pass] = CaptureFeedback([&] { DrawBox(x0, x1, yt, yb, z0, z1, 1); });
        ASSERT_EQ(passes[pass].size(), 12u);
    }
    for (size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(faces[f].name);
        const auto strip = StripFromTriangles(passes[0][2 * f], passes[0][2 * f + 1]);
        for (size_t i = 0; i < 4; ++i) {
            const Vec3 p = ObjectFromWindow(strip[i]);
            const BoxCorner& e = faces[f].corners[i];
            EXPECT_NEAR(p.x, e.x, 1e-3) << "vertex " << i;
            EXPECT_NEAR(p.y, e.y, 1e-3) << "vertex " << i;
            EXPECT_NEAR(p.z, e.z, 1e-3) << "vertex " << i;
            EXPECT_EQ(strip[i].s, e.s) << "vertex " << i;
            EXPECT_EQ(strip[i].t, e.t) << "vertex " << i;
        }
        const double nDotL = faces[f].normal[0] * light[0] + faces[f].normal[1] * light[1] +
                             faces[f].normal[2] * light[2];
        EXPECT_NEAR(passes[0][2 * f].vertices[0].r, std::max(0.0, nDotL), 1e-3);
        EXPECT_NEAR(passes[1][2 * f].vertices[0].r, std::max(0.0, -nDotL), 1e-3);
    }
}

struct YardBox {
    float xMin, xMax, yTop, yBottom, zMin, zMax;
};
constexpr YardBox kYard[4] = {
    {-5, 5, 0, -1, -1, 1}, {-5, -4, 0, -1, 1, 10}, {4, 5, 0, -1, 1, 10}, {-4, 4, -0.95f, -1, 1, 10}};

// Which face of which yard box a polygon lies on, or "" for anything else
// (the sky box). A face is known by its plane, its extent and the texture
// coordinates that its vertices carry at one repeat per unit.
struct Textured {
    Vec3 p;
    double s, t;
};

std::string YardFaceOf(const std::vector<Textured>& points) {
    constexpr double e = 1e-2;
    for (int b = 0; b < 4; ++b) {
        const YardBox& k = kYard[b];
        auto inside = [&](const Vec3& p) {
            return p.x > k.xMin - e && p.x < k.xMax + e && p.y > k.yBottom - e && p.y < k.yTop + e &&
                   p.z > k.zMin - e && p.z < k.zMax + e;
        };
        // Plane (axis, value) and the texture coordinates at a point on it.
        const struct {
            const char* name;
            int axis;
            double value;
            double (*s)(const YardBox&, const Vec3&);
            double (*t)(const YardBox&, const Vec3&);
        } faces[6] = {
            {"z=max", 2, k.zMax, [](const YardBox& q, const Vec3& p) { return p.x - q.xMin; },
             [](const YardBox& q, const Vec3& p) { return p.y - q.yBottom; }},
            {"top", 1, k.yTop, [](const YardBox& q, const Vec3& p) { return p.x - q.xMin; },
             [](const YardBox& q, const Vec3& p) { return q.zMax - p.z; }},
            {"z=min", 2, k.zMin, [](const YardBox& q, const Vec3& p) { return q.xMax - p.x; },
             [](const YardBox& q, const Vec3& p) { return p.y - q.yBottom; }},
            {"bottom", 1, k.yBottom, [](const YardBox& q, const Vec3& p) { return q.xMax - p.x; },
             [](const YardBox& q, const Vec3& p) { return q.zMax - p.z; }},
            {"x=max", 0, k.xMax, [](const YardBox& q, const Vec3& p) { return q.zMax - p.z; },
             [](const YardBox& q, const Vec3& p) { return p.y - q.yBottom; }},
            {"x=min", 0, k.xMin, [](const YardBox& q, const Vec3& p) { return p.z - q.zMin; },
             [](const YardBox& q, const Vec3& p) { return p.y - q.yBottom; }},
        };
        for (const auto& face : faces) {
            bool all = true;
            for (const Textured& v : points) {
                const double coordinate = face.axis == 0 ? v.p.x : face.axis == 1 ? v.p.y : v.p.z;
                all = all && inside(v.p) && std::fabs(coordinate - face.value) < e &&
                      std::fabs(v.s - face.s(k, v.p)) < 0.02 && std::fabs(v.t - face.t(k, v.p)) < 0.02;
            }
            if (all) return "box " + std::to_string(b + 1) + " " + face.name;
        }
    }
    return "";
}

// Front-facing depends on the eye alone, so a very wide lens, which keeps
// some of every face ahead of the camera in view, shows exactly the faces
// that survive culling.
TEST_F(SceneTest, FromTheStartingCameraExactlyFourYardFacesAreFrontFacing) {
    constexpr double kWideLens = 175.0;
    GLdouble camera[16], projection[16];
    CameraMatrix(app(), camera);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kWideLens, 4.0 / 3.0, 0.1, 1000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    const auto items = CaptureFeedback([] { GetApp().Render(); });

    // The last two polygons are the help image; everything before is sky or yard.
    ASSERT_GE(items.size(), 2u);
    for (size_t i = items.size() - 2; i < items.size(); ++i)
        for (const FeedbackVertex& v : items[i].vertices) EXPECT_TRUE(v.x >= 29.9f && v.x <= 180.1f && v.y <= 40.1f);

    std::set<std::string> seen;
    int sky = 0;
    for (size_t i = 0; i + 2 < items.size(); ++i) {
        ASSERT_EQ(items[i].token, static_cast<GLenum>(GL_POLYGON_TOKEN));
        std::vector<Textured> points;
        for (const FeedbackVertex& v : items[i].vertices)
            points.push_back({UnprojectWindow(v, camera, projection), v.s, v.t});
        const std::string face = YardFaceOf(points);
        if (face.empty()) ++sky;
        else seen.insert(face);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"box 1 z=max", "box 2 x=max", "box 3 x=min", "box 4 top"}));
    EXPECT_GT(sky, 0);
}

TEST_F(SceneTest, RenderLeavesTheStateItFoundAndThePerspective) {
    KivaApp& a = app();
    GiveSceneTextures();
    auto model = new RecordingModel;
    a.model = Pointer<ZR3DObject>(model);
    a.fireworks.Add(MakeCracker(-1, 0, 2, {false, false, 180, 0}));
    a.fireworks.Add(MakeCracker(0, 0, 2, {true, false, 0, -1}));
    a.fireworks.Add(MakeCracker(1, 0, 2, {true, true, 0, 0}));
    a.flashLevel = 0.4f;
    // The aspect ratio is recomputed from the view size, whatever the last Resize left.
    a.Resize(1000, 500);
    a.viewWidth = kViewWidth, a.viewHeight = kViewHeight;
    a.Render();

    EXPECT_EQ(model->calls.size(), 2u);
    for (GLenum on : {GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE}) EXPECT_TRUE(glIsEnabled(on)) << on;
    for (GLenum off : {GL_BLEND, GL_TEXTURE_2D}) EXPECT_FALSE(glIsEnabled(off)) << off;
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLint mode = 0, depth = 0, src = 0, dst = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    EXPECT_DOUBLE_EQ(a.aspectRatio, 4.0 / 3.0);
    GLdouble expected[16], actual[16];
    PerspectiveMatrix(4.0 / 3.0, expected);
    glGetDoublev(GL_PROJECTION_MATRIX, actual);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kViewWidth);
    EXPECT_EQ(viewport[3], kViewHeight);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneTest, HelpImageIsTintedCyanAndBlendedByItsAlpha) {
    GiveSceneTextures();
    app().helpTexture = Texture(150, 40, 255, 255, 255, 0);
    app().Render();
    const auto scene = Frame();
    for (unsigned char alpha : {255, 128}) {
        SCOPED_TRACE(testing::Message() << "help alpha " << int(alpha));
        app().helpTexture = Texture(150, 40, 255, 255, 255, alpha);
        app().Render();
        const auto frame = Frame();
        int wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 220; ++x) {
                const size_t i = static_cast<size_t>((y * kViewWidth + x) * 4);
                const bool inside = x >= 30 && x < 180 && y < 40;
                const double a = inside ? alpha / 255.0 : 0.0;
                const double expected[3] = {(1 - a) * scene[i], a * 255 + (1 - a) * scene[i + 1],
                                            a * 255 + (1 - a) * scene[i + 2]};
                for (int c = 0; c < 3; ++c) wrong += std::fabs(frame[i + static_cast<size_t>(c)] - expected[c]) > 2.0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SceneTest, WithoutKeysToNameTheHelpImageIsNotDrawn) {
    GiveSceneTextures();
    app().helpTexture = Texture(150, 40, 255, 255, 255, 0);  // drawn, and leaves the scene as it is
    app().Render();
    const auto scene = Frame();
    app().helpTexture = Texture(150, 40, 255, 255, 255, 255);
    app().showKeyHelp = false;
    app().Render();
    EXPECT_TRUE(Frame() == scene);
}

TEST_F(SceneTest, FlashMixesTheFrameWithWhite) {
    GiveSceneTextures();
    const int x = 400, y = 500;  // sky, far from the help image
    app().Render();
    const auto dark = Pixel(x, y);
    ASSERT_LT(dark[0] + dark[1] + dark[2], 3 * 80);
    app().flashLevel = 0.4f;
    app().Render();
    const auto flashed = Pixel(x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(flashed[c], 0.4 * 255 + 0.6 * dark[c], 2.0) << "channel " << c;
}

// The overlay's flash in a frame: its translucent quads over the whole window.
std::vector<FeedbackItem> FlashQuads(const std::vector<FeedbackItem>& items) {
    std::vector<FeedbackItem> quads;
    for (const FeedbackItem& item : items) {
        if (item.token != GL_POLYGON_TOKEN || item.vertices[0].a >= 0.999f) continue;
        bool corners = true;
        for (const FeedbackVertex& v : item.vertices)
            corners = corners && (v.x == 0 || v.x == kViewWidth) && (v.y == 0 || v.y == kViewHeight);
        if (corners) quads.push_back(item);
    }
    return quads;
}

std::vector<float> FlashQuadAlphas(const std::vector<FeedbackItem>& items) {
    std::vector<float> alphas;
    for (const FeedbackItem& quad : FlashQuads(items)) alphas.push_back(quad.vertices[0].a);
    return alphas;
}

TEST_F(SceneTest, FlashQuadIsDrawnOnlyAboveZero) {
    for (float level : {-0.1f, 0.0f, 0.4f, 0.9f}) {
        SCOPED_TRACE(testing::Message() << "flash " << level);
        app().flashLevel = level;
        const auto quads = FlashQuads(CaptureFeedback([] { GetApp().Render(); }));
        EXPECT_EQ(quads.size(), level > 0 ? 2u : 0u);
        for (const FeedbackItem& quad : quads)
            for (const FeedbackVertex& v : quad.vertices) {
                EXPECT_NEAR(v.a, level, 1e-4);
                EXPECT_FLOAT_EQ(v.r, 1.0f);
            }
    }
}

TEST_F(SceneTest, ABurstFlashesAtTheFlashSettingsStrengthAndNotAtAllAtZero) {
    StillInput still;
    Tarn::SetInput(&still);
    for (int setting : {100, 50, 0}) {
        SCOPED_TRACE(testing::Message() << "flash " << setting);
        ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kFlash, setting));
        app().flashLevel = 0;
        app().sinceFlashStart = kNoFlashYet;
        Pointer<Firecracker> cracker = MakeCracker(0, 5, -5, {true, false, -1, -1});
        cracker->ignition = 0;
        cracker->angle = cracker->targetAngle;  // bursts in the next step
        app().fireworks.Add(cracker);
        app().frameTime = 0.0f;  // the frame of the burst, before any fade
        app().Update();
        ASSERT_TRUE(cracker->exploded);
        const std::vector<float> alphas = FlashQuadAlphas(CaptureFeedback([] { GetApp().Render(); }));
        if (setting == 0) {
            EXPECT_TRUE(alphas.empty());
        } else {
            ASSERT_EQ(alphas.size(), 2u);  // the strip's two triangles
            for (float a : alphas) EXPECT_NEAR(a, 0.4f * setting / 100, 1e-4);
        }
        app().fireworks.Clear();
    }
    Tarn::SetInput(nullptr);
}

// With show_fps the rate is drawn in the lower-left corner: white, over the
// help image when that is drawn (and never on it), at the bottom when not.
TEST_F(SceneTest, TheFrameRateIsDrawnSmallInTheLowerLeftCornerClearOfTheHelpImage) {
    GiveSceneTextures();
    for (int rate = 0; rate < 60; ++rate) app().frameRate.Add(1.0f / 60);
    for (bool help : {true, false}) {
        SCOPED_TRACE(help ? "with the key help" : "without the key help");
        app().showKeyHelp = help;
        app().Render();
        const auto plain = Frame();
        {
            ScopedPlatform platform(ScopedPlatform::With(KivaOptions::kShowFps, 1));
            app().Render();
        }
        const auto withRate = Frame();
        int changed = 0, white = 0, lowest = kViewHeight, highest = 0, rightmost = 0;
        for (int y = 0; y < kViewHeight; ++y) {
            for (int x = 0; x < kViewWidth; ++x) {
                const size_t i = static_cast<size_t>((y * kViewWidth + x) * 4);
                if (plain[i] == withRate[i] && plain[i + 1] == withRate[i + 1] && plain[i + 2] == withRate[i + 2])
                    continue;
                ++changed;
                white += withRate[i] == 255 && withRate[i + 1] == 255 && withRate[i + 2] == 255;
                lowest = std::min(lowest, y), highest = std::max(highest, y), rightmost = std::max(rightmost, x);
            }
        }
        EXPECT_GT(white, 100) << "the text's own pixels";
        EXPECT_GT(changed, white) << "and its shadow";
        EXPECT_GE(lowest, help ? 40 : 1) << "clear of the help image, which ends at 40";
        EXPECT_LT(highest, (help ? 40 : 0) + 40) << "small: two font pixels of 7 rows at 600 lines";
        EXPECT_LT(rightmost, kViewWidth / 4);
    }
    app().showKeyHelp = true;
    app().frameRate = FrameRate();
}

TEST_F(SceneTest, SkyBoxFillsTheViewWhereNoWallIs) {
    GiveSceneTextures();
    const struct { float pitch, yaw; } views[] = {{0, 0}, {-85, 0}, {30, 90}, {0, 180}, {-20, 270}};
    for (const auto& view : views) {
        SCOPED_TRACE(testing::Message() << "pitch " << view.pitch << " yaw " << view.yaw);
        app().cameraPitch = view.pitch;
        app().cameraYaw = view.yaw;
        app().Render();
        const auto frame = Frame();
        int black = 0;
        for (size_t i = 0; i < frame.size(); i += 4) black += frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 0;
        EXPECT_EQ(black, 0);
    }
    // Looking ahead, the top of the view is the far face, unlit and untinted.
    app().cameraPitch = 0, app().cameraYaw = 0;
    app().Render();
    const auto top = Pixel(kViewWidth / 2, kViewHeight - 1);
    EXPECT_EQ(top[0], 30);
    EXPECT_EQ(top[1], 10);
    EXPECT_EQ(top[2], 60);
}

// Each sky face shows its picture the way the art paints it. The four horizon
// pictures are one strip going round the box, front, right, back, left, each
// one's right edge meeting the next one's left edge, with the picture's top
// row (the last texture row) at the sky: horizon face i runs from corner i to
// corner i + 1 as seen from inside. The sky and the ground have no up of their
// own; seen from inside, after turning up or down from facing the front, s
// runs to the right along +x, and t away from that front for the sky, towards
// it (twice over) for the ground.
struct SkyFace {
    const char* name;
    uint32_t KivaApp::*texture;
};
constexpr SkyFace kSkyFaces[6] = {{"front", &KivaApp::frontTexture}, {"right", &KivaApp::rightTexture},
                                  {"back", &KivaApp::backTexture},   {"left", &KivaApp::leftTexture},
                                  {"sky", &KivaApp::skyTexture},     {"ground", &KivaApp::floorTexture}};
constexpr double kSkyHalf = 201, kSkyTop = 200, kSkyGround = -1;
constexpr int kCodedTexels = 4;

// The face a point on the box lies on, and the texture coordinates there.
int SkyFaceAt(const Vec3& p, double& s, double& t) {
    const double h = kSkyHalf, e = 1e-6;
    if (p.y > kSkyTop - e) {
        s = (p.x + h) / (2 * h), t = (p.z + h) / (2 * h);
        return 4;
    }
    if (p.y < kSkyGround + e) {
        s = 2 * (p.x + h) / (2 * h), t = 2 * (h - p.z) / (2 * h);
        return 5;
    }
    const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};  // (x, z) going round
    int face = std::fabs(p.z + h) < e ? 0 : std::fabs(p.x - h) < e ? 1 : std::fabs(p.z - h) < e ? 2 : 3;
    const double* from = corners[face];
    const double* to = corners[(face + 1) % 4];
    const double ax = to[0] - from[0], az = to[1] - from[1];
    s = ((p.x - from[0]) * ax + (p.z - from[1]) * az) / (ax * ax + az * az);
    t = (p.y - kSkyGround) / (kSkyTop - kSkyGround);
    return face;
}

// Where a ray from inside the sky box leaves it, put exactly on that face's plane.
Vec3 LeaveSkyBox(const Vec3& from, const Vec3& d) {
    const double lows[3] = {-kSkyHalf, kSkyGround, -kSkyHalf}, highs[3] = {kSkyHalf, kSkyTop, kSkyHalf};
    double o[3] = {from.x, from.y, from.z};
    const double v[3] = {d.x, d.y, d.z};
    double nearest = 1e30, plane = 0;
    int axis = 0;
    for (int k = 0; k < 3; ++k) {
        if (v[k] == 0) continue;
        const double bound = v[k] > 0 ? highs[k] : lows[k];
        const double along = (bound - o[k]) / v[k];
        if (along < nearest) nearest = along, axis = k, plane = bound;
    }
    for (int k = 0; k < 3; ++k) o[k] = k == axis ? plane : o[k] + nearest * v[k];
    return {o[0], o[1], o[2]};
}

// From the middle of the box, every face in turn fills the view; each face's
// texture paints its texels in colours that name the face and the texel, so
// each pixel says which picture, and which part of it, it shows.
TEST_F(SceneTest, SkyFacesShowTheArtUprightUnmirroredAndInStripOrder) {
    KivaApp& a = app();
    for (int f = 0; f < 6; ++f) {
        std::vector<unsigned char> texels;
        for (int row = 0; row < kCodedTexels; ++row)
            for (int column = 0; column < kCodedTexels; ++column)
                texels.insert(texels.end(),
                              {static_cast<unsigned char>(40 * (f + 1)), static_cast<unsigned char>(40 + 50 * column),
                               static_cast<unsigned char>(40 + 50 * row), 255});
        textures.push_back(MakeTexture(kCodedTexels, kCodedTexels, texels));
        a.*kSkyFaces[f].texture = textures.back();
    }
    // The yard and the help image in black, which names no face.
    a.wallTexture = Texture(4, 4, 0, 0, 0);
    a.helpTexture = Texture(150, 40, 0, 0, 0);
    a.cameraPosition[0] = 0, a.cameraPosition[1] = 99.5f, a.cameraPosition[2] = 0;
    const Vec3 eye{0, 99.5, 0};
    GLdouble projection[16];
    PerspectiveMatrix(4.0 / 3.0, projection);

    struct Tally {
        int checked = 0, wrong = 0;
        std::string first;
    } tally[6];
    const struct { float pitch, yaw; } views[] = {{0, 0}, {0, 90}, {0, 180}, {0, 270}, {90, 0}, {-90, 0}};
    for (const auto& view : views) {
        a.cameraPitch = view.pitch, a.cameraYaw = view.yaw;
        a.Render();
        const auto frame = Frame();
        GLdouble camera[16];
        CameraMatrix(a, camera);
        const GLint viewport[4] = {0, 0, kViewWidth, kViewHeight};
        for (int y = 1; y < kViewHeight; y += 4)
            for (int x = 1; x < kViewWidth; x += 4) {
                const unsigned char* c = &frame[static_cast<size_t>((y * kViewWidth + x) * 4)];
                const int shown = static_cast<int>(std::lround(c[0] / 40.0)) - 1;
                const int column = static_cast<int>(std::lround((c[1] - 40) / 50.0));
                const int row = static_cast<int>(std::lround((c[2] - 40) / 50.0));
                if (shown < 0 || shown > 5 || std::abs(c[0] - 40 * (shown + 1)) > 3 || column < 0 || row < 0 ||
                    column >= kCodedTexels || row >= kCodedTexels)
                    continue;
                Vec3 far{};
                gluUnProject(x + 0.5, y + 0.5, 1.0, camera, projection, viewport, &far.x, &far.y, &far.z);
                double s = 0, t = 0;
                const int face = SkyFaceAt(LeaveSkyBox(eye, {far.x - eye.x, far.y - eye.y, far.z - eye.z}), s, t);
                // Texel borders and the box's edges are left out: which side a
                // pixel there falls on is the rasteriser's rounding.
                const double ts = s * kCodedTexels, tt = t * kCodedTexels;
                if (std::fabs(ts - std::round(ts)) < 0.2 || std::fabs(tt - std::round(tt)) < 0.2) continue;
                const int expectedColumn = static_cast<int>(std::floor(ts)) % kCodedTexels;
                const int expectedRow = static_cast<int>(std::floor(tt)) % kCodedTexels;
                Tally& k = tally[face];
                ++k.checked;
                if (shown == face && column == expectedColumn && row == expectedRow) continue;
                if (k.wrong++ == 0)
                    k.first = testing::PrintToString(std::array<int, 2>{x, y}) + " (pitch " +
                              std::to_string(int(view.pitch)) + ", yaw " + std::to_string(int(view.yaw)) + ") shows " +
                              kSkyFaces[shown].name + " texel " +
                              testing::PrintToString(std::array<int, 2>{column, row}) + ", expected " +
                              kSkyFaces[face].name + " texel " +
                              testing::PrintToString(std::array<int, 2>{expectedColumn, expectedRow});
            }
    }
    for (int f = 0; f < 6; ++f) {
        EXPECT_GT(tally[f].checked, 2000) << kSkyFaces[f].name << " face barely seen";
        EXPECT_EQ(tally[f].wrong, 0) << kSkyFaces[f].name << " face: " << tally[f].wrong << " of " << tally[f].checked
                                     << " pixels wrong; first at pixel " << tally[f].first;
    }
}

// GL keeps a light's position in eye coordinates, as the model-view matrix
// stood when it was set: set after the camera, the lights stay in the world.
TEST_F(SceneTest, LightsStandInTheWorldWhereverTheCameraIs) {
    KivaApp& a = app();
    const struct { float x, y, z, pitch, yaw; } cameras[] = {{-3, -0.8f, 7, 0, 0}, {2, 0.5f, 4, -20, 135}};
    const struct {
        GLenum light;
        double world[4];
    } lights[] = {{GL_LIGHT0, {-7, 2, -6, 1}}, {GL_LIGHT1, {7, 2, -6, 1}}};
    for (const auto& c : cameras) {
        SCOPED_TRACE(testing::Message() << "camera at " << c.x << ", " << c.y << ", " << c.z << " pitch " << c.pitch
                                        << " yaw " << c.yaw);
        a.cameraPosition[0] = c.x, a.cameraPosition[1] = c.y, a.cameraPosition[2] = c.z;
        a.cameraPitch = c.pitch, a.cameraYaw = c.yaw;
        a.Render();
        GLdouble camera[16];
        CameraMatrix(a, camera);
        for (const auto& l : lights) {
            GLfloat stored[4] = {};
            glGetLightfv(l.light, GL_POSITION, stored);
            std::array<double, 4> eye{}, expected{};
            double off = 0;
            for (int row = 0; row < 4; ++row) {
                for (int k = 0; k < 4; ++k) expected[row] += camera[k * 4 + row] * l.world[k];
                eye[row] = stored[row];
                off = std::max(off, std::fabs(eye[row] - expected[row]));
            }
            EXPECT_LT(off, 1e-4) << "light " << (l.light - GL_LIGHT0) << " at " << testing::PrintToString(eye)
                                 << " in eye coordinates, expected " << testing::PrintToString(expected);
        }
    }
}

// Three firecrackers waiting with their fuses: every body comes first, in
// list order, then every fuse, each tip turned by the negated camera position.
TEST_F(SceneTest, BodiesComeBeforeParticlesAndParticlesFaceTheNegatedCamera) {
    KivaApp& a = app();
    auto model = new RecordingModel;
    a.model = Pointer<ZR3DObject>(model);
    const float xs[3] = {-1.5f, 0.0f, 1.5f}, fuses[3] = {180, 120, 60};
    for (int i = 0; i < 3; ++i) a.fireworks.Add(MakeCracker(xs[i], 0, 2, {false, false, fuses[i], 0}));
    a.cameraPosition[0] = -1.0f, a.cameraPosition[1] = 0.5f, a.cameraPosition[2] = 6.0f;
    GLdouble camera[16], projection[16];
    CameraMatrix(a, camera);
    PerspectiveMatrix(4.0 / 3.0, projection);

    const auto items = CaptureFeedback([] { GetApp().Render(); });

    // Bodies: three calls, in list order, before any line.
    ASSERT_EQ(model->calls.size(), 3u);
    std::vector<size_t> markers, strips;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].token == GL_PASS_THROUGH_TOKEN) markers.push_back(i);
    }
    strips = LineStripStarts(items);
    ASSERT_EQ(markers.size(), 3u);
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_LT(markers.back(), strips.front());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[markers[static_cast<size_t>(i)]].marker, float(i + 1));
        // The body call's transform carries its own firecracker's position.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixd(camera);
        glTranslatef(xs[i], 0, 2);
        glRotatef(20 + 180, 1, 0, 0);
        glScalef(0.5f, 0.5f, 0.5f);
        GLdouble expected[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, expected);
        glPopMatrix();
        for (int m = 0; m < 16; ++m) EXPECT_NEAR(model->calls[static_cast<size_t>(i)].modelView[m], expected[m], 1e-5);
    }

    // Particles: each fuse starts at its firecracker, in list order, and its
    // tip is the billboard for the facing point -camera + position.
    const Vec3 e{-a.cameraPosition[0], -a.cameraPosition[1], -a.cameraPosition[2]};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "firecracker " << i);
        const Vec3 start = UnprojectWindow(items[strips[i]].vertices[0], camera, projection);
        EXPECT_NEAR(start.x, xs[i], 1e-3);
        EXPECT_NEAR(start.y, 0, 1e-3);
        EXPECT_NEAR(start.z, 2, 1e-3);

        const Vec3 p{xs[i], 0, 2};
        const double fuse = fuses[i];
        const Vec3 c{fuse / 360.0, 0.2 * std::sin(fuse * std::numbers::pi / 180.0), 0};
        const Vec3 d{e.x + p.x - c.x, e.y + p.y - c.y, e.z + p.z - c.z};
        Vec3 r{d.y, -d.x, 0};
        Vec3 u{d.y * r.z - d.z * r.y, d.z * r.x - d.x * r.z, d.x * r.y - d.y * r.x};
        const double rl = std::sqrt(r.x * r.x + r.y * r.y), ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        r = {r.x / rl * 0.02, r.y / rl * 0.02, 0};
        u = {u.x / ul * 0.02, u.y / ul * 0.02, u.z / ul * 0.02};
        const Vec3 corners[4] = {{c.x - r.x, c.y - r.y, c.z - r.z},
                                 {c.x + u.x, c.y + u.y, c.z + u.z},
                                 {c.x - u.x, c.y - u.y, c.z - u.z},
                                 {c.x + r.x, c.y + r.y, c.z + r.z}};

        size_t tip = strips[i];
        while (tip < items.size() && items[tip].token != GL_POLYGON_TOKEN) ++tip;
        ASSERT_LT(tip + 1, items.size());
        const auto strip = StripFromTriangles(items[tip], items[tip + 1]);
        for (size_t k = 0; k < 4; ++k) {
            const Vec3 w = ProjectWorld({corners[k].x + p.x, corners[k].y + p.y, corners[k].z + p.z}, camera,
                                        projection);
            EXPECT_NEAR(strip[k].x, w.x, 0.02) << "corner " << k;
            EXPECT_NEAR(strip[k].y, w.y, 0.02) << "corner " << k;
        }
    }
}

TEST_F(SceneTest, AnEmptyListDrawsOnlySkyYardAndHelp) {
    auto model = new RecordingModel;
    app().model = Pointer<ZR3DObject>(model);
    const auto items = CaptureFeedback([] { GetApp().Render(); });
    EXPECT_TRUE(model->calls.empty());
    for (const FeedbackItem& item : items) EXPECT_EQ(item.token, static_cast<GLenum>(GL_POLYGON_TOKEN));
}

}  // namespace
