/*
 * Checks how a firecracker is drawn in each of its states, from the body and fuse to flame, smoke
 * and sparks. Most tests draw in object space and read GL's feedback buffer, where Classify sorts
 * the primitives by type and alpha and ObjectFromWindow recovers their positions. The depth test
 * and the whole-frame test read pixels instead, because feedback mode writes none. A recording
 * model stands in for the body and notes the GL state at each call. After drawing,
 * ExpectHandOverState checks that the state passed from one pass to the next has been restored.
 */
#include <numbers>
#include "RenderFixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Firework drawing in object space: identity model-view, an orthographic
// box, and the state the scene hands over to the firework passes.
class FireworkDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        LoadObjectSpaceView();
        app().particleTexture = Texture(8, 8, 255, 255, 255);
    }

    // Checks the state that drawing must leave behind, so that passes can run in any order. It
    // applies only under the fixture's identity model-view.
    static void ExpectHandOverState() {
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        // A depth of 1 means that each matrix push has been matched by a pop.
        EXPECT_EQ(depth, 1);
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // Elements 0, 5, 10 and 15 are the diagonal, so this asks for an exact identity, as
        // popping a saved matrix gives and undoing a transform by arithmetic might not.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

TEST_F(FireworkDrawTest, BodyIsTheModelTurnedByTheAngleScaledAndDarkRed) {
    auto model = new RecordingModel;
    // The application's Pointer owns the model. The raw pointer is kept only to read the recorded
    // calls and is valid while app().model holds it.
    app().model = Pointer<ZR3DObject>(model);
    auto cracker = MakeCracker(1, 2, 3, {false, false, 180, 0});
    cracker->angle = 35;
    // Blending and texturing are turned on beforehand, so the body has to switch them off itself
    // to pass.
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    cracker->DrawBody();

    ASSERT_EQ(model->calls.size(), 1u);
    const BodyCall& call = model->calls[0];
    // GL builds the expected matrix itself. The model is scaled to half size first, then turned by
    // 35 + 180 = 215 degrees about x, and moved to its place last.
    glPushMatrix();
    glTranslatef(1, 2, 3);
    glRotatef(35 + 180, 1, 0, 0);
    glScalef(0.5f, 0.5f, 0.5f);
    GLdouble expected[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, expected);
    glPopMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(call.modelView[i], expected[i], 1e-6) << i;
    EXPECT_FLOAT_EQ(call.colour[0], 0.7f);
    EXPECT_EQ(call.colour[1], 0.0f);
    EXPECT_EQ(call.colour[2], 0.0f);
    EXPECT_FALSE(call.blend);
    EXPECT_FALSE(call.texture);
    EXPECT_TRUE(call.lighting);
    ExpectHandOverState();
}

TEST_F(FireworkDrawTest, BodyIsSkippedOnceBurstAndEmptyWithoutAModel) {
    auto model = new RecordingModel;
    app().model = Pointer<ZR3DObject>(model);
    MakeCracker(0, 0, 0, {true, true, 0, 0})->DrawBody();
    EXPECT_TRUE(model->calls.empty());
    ExpectHandOverState();

    // Replacing the model releases the recording one, so the local pointer must not be used after
    // this.
    app().model = nullptr;
    const auto items = CaptureFeedback([] { MakeCracker(0, 0, 0, {false, false, 180, 0})->DrawBody(); });
    EXPECT_TRUE(items.empty());
    ExpectHandOverState();
}

// What one DrawParticles call emits, sorted by what drew it: sparks, smoke
// and flame are told apart by the alpha their makers gave them.
struct ParticleCounts {
    int fuseLines, tips, sparks, smoke, flame;
};

// Relies on the alphas being at least 0.2 - or for tips and sparks 0.1 - apart, far beyond the
// tolerance. An unknown primitive or alpha is reported as a failure rather than dropped, so
// nothing drawn goes uncounted.
ParticleCounts Classify(const std::vector<FeedbackItem>& items) {
    ParticleCounts n{};
    for (const FeedbackItem& item : items) {
        if (IsLine(item)) {
            ++n.fuseLines;
            continue;
        }
        if (item.token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "token " << item.token;
            continue;
        }
        const float a = item.vertices[0].a;
        if (std::fabs(a - 1.0f) < 1e-3f) ++n.tips;
        else if (std::fabs(a - 0.9f) < 1e-3f) ++n.sparks;
        else if (std::fabs(a - 0.5f) < 1e-3f) ++n.smoke;
        else if (std::fabs(a - 0.3f) < 1e-3f) ++n.flame;
        else ADD_FAILURE() << "polygon of alpha " << a;
    }
    return n;
}

TEST_F(FireworkDrawTest, EachStateDrawsOnlyItsOwnParts) {
    // The fuse has one line segment for each whole degree left: 90.5 gives 90, and 0.5 gives none
    // while the tip is still drawn. Smoke needs a delay below zero, so exactly 0 draws only flame.
    // The 2000 flame triangles are 1000 billboards, and the 6000 of smoke are 3000.
    const struct {
        const char* name;
        CrackerState state;
        ParticleCounts expected;  // in triangles: two per billboard
    } cases[] = {
        {"waiting, whole fuse", {false, false, 180, 0}, {180, 2, 0, 0, 0}},
        {"fuse half burnt", {false, false, 90.5f, 0}, {90, 2, 0, 0, 0}},
        {"fuse nearly burnt", {false, false, 0.5f, 0}, {0, 2, 0, 0, 0}},
        {"lit, smoke not started", {true, false, 0, 0.1f}, {0, 0, 0, 0, 2000}},
        {"lit, smoke at exactly 0", {true, false, 0, 0.0f}, {0, 0, 0, 0, 2000}},
        {"lit, smoking", {true, false, 0, -0.01f}, {0, 0, 0, 6000, 2000}},
        {"burst", {true, true, 0, -1}, {0, 0, 2 * 350, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every third spark from 0 to 447 is dead, so live ones lie between them and a loop that
        // stopped at the first dead spark would fall short. Of 500 sparks 350 remain, two
        // triangles each. Life 0 must count as dead, just like -0.5.
        auto cracker = MakeCracker(0.5f, 1, -2, c.state);
        // 150 dead sparks, at and below zero life.
        for (int i = 0; i < 150; ++i) cracker->sparks.sparks[i * 3].life = i % 2 ? 0.0f : -0.5f;
        const auto items = CaptureFeedback([&] { cracker->DrawParticles(0, 0, -10); });
        const ParticleCounts n = Classify(items);
        EXPECT_EQ(n.fuseLines, c.expected.fuseLines);
        EXPECT_EQ(n.tips, c.expected.tips);
        EXPECT_EQ(n.sparks, c.expected.sparks);
        EXPECT_EQ(n.smoke, c.expected.smoke);
        EXPECT_EQ(n.flame, c.expected.flame);
        ExpectHandOverState();
    }
}

// The particle passes are depth-tested but hide nothing: whatever they
// cover keeps the depth it had, so a farther particle drawn after them still
// shows. Each pass alone, close up, over a cleared depth buffer.
TEST_F(FireworkDrawTest, ParticlePassesLeaveTheDepthBufferAsItWas) {
    const struct {
        const char* pass;
        CrackerState state;
    } cases[] = {
        {"sparks", {true, true, 0, -1}},
        {"flame", {true, false, 0, 0.1f}},  // smoke not started yet
        {"smoke", {true, false, 0, -1}},    // flame parked out of view below
    };
    // A box from -1 to 1 brings the small particles close enough to cover pixels.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        auto cracker = MakeCracker(0.1f, 0.2f, 0, c.state);
        // Flame is drawn along with smoke, so it is moved outside the box to leave smoke alone in
        // view. The burst case comes here too, but draws no flame.
        if (c.state.smokeDelay < 0)
            for (FlameParticle& f : cracker->flame.particles) f.x = 50;
        // Clears the depth to 1.0, GL's default, so a pixel with another value must have been
        // written by the pass.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        cracker->DrawParticles(0, 0, -10);

        std::vector<GLfloat> depth(static_cast<size_t>(kViewWidth * kViewHeight));
        glReadPixels(0, 0, kViewWidth, kViewHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        const auto frame = Frame();
        int drawn = 0, written = 0;
        for (size_t i = 0; i < depth.size(); ++i) {
            drawn += frame[4 * i] != 0 || frame[4 * i + 1] != 0 || frame[4 * i + 2] != 0;
            written += depth[i] != 1.0f;
        }
        // Without this guard a pass that drew nothing would also count as one that wrote no depth.
        EXPECT_GT(drawn, 0) << "the pass drew nothing in view";
        EXPECT_EQ(written, 0) << "the " << c.pass << " pass wrote depth at " << written << " of the " << drawn
                              << " pixels it drew";
    }
}

// Every corner of a billboard lies at its size from the centre, so one vertex is enough to measure
// it.
double CornerDistance(const FeedbackItem& triangle, const Vec3& centre) {
    const Vec3 p = ObjectFromWindow(triangle.vertices[0]);
    return std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) +
                     (p.z - centre.z) * (p.z - centre.z));
}

TEST_F(FireworkDrawTest, FuseIsAGreyHalfSineAndItsTipARedSpark) {
    const float fuse = 90.5f;
    const Vec3 p{0.5, 1, -2};
    auto cracker = MakeCracker(float(p.x), float(p.y), float(p.z), {false, false, fuse, 0});
    const auto items = CaptureFeedback([&] { cracker->DrawParticles(0, 0, -10); });
    // 90 line segments for the whole degrees of 90.5, then two triangles for the tip.
    ASSERT_EQ(items.size(), 92u);

    const Vec3 first = ObjectFromWindow(items[0].vertices[0]);
    // Item 89 is the last segment, and its second vertex is the end of the curve: at 90 degrees
    // that is 90 / 360 = 0.25 along x and 0.2 up.
    const Vec3 last = ObjectFromWindow(items[89].vertices[1]);
    // One start at item 0 means that the segments form a single unbroken line.
    EXPECT_EQ(LineStripStarts(items), std::vector<size_t>{0});
    EXPECT_NEAR(first.x, p.x, 1e-3);
    EXPECT_NEAR(first.y, p.y, 1e-3);
    EXPECT_NEAR(first.z, p.z, 1e-3);
    EXPECT_NEAR(last.x, p.x + 90 / 360.0, 1e-3);
    EXPECT_NEAR(last.y, p.y + 0.2, 1e-3);
    EXPECT_NEAR(last.z, p.z, 1e-3);
    for (size_t i = 0; i < 90; ++i) {
        const FeedbackVertex& v = items[i].vertices[0];
        EXPECT_NEAR(v.r, 0.2f, 1e-4);
        EXPECT_NEAR(v.g, 0.2f, 1e-4);
        EXPECT_NEAR(v.b, 0.2f, 1e-4);
    }

    // The tip: red, unlit, 0.02 from its centre at the fuse's burning end.
    const Vec3 tip{p.x + fuse / 360.0, p.y + 0.2 * std::sin(fuse * kPi / 180.0), p.z};
    for (size_t i = 90; i < 92; ++i) {
        const FeedbackVertex& v = items[i].vertices[0];
        EXPECT_FLOAT_EQ(v.r, 1);
        EXPECT_FLOAT_EQ(v.g, 0);
        EXPECT_FLOAT_EQ(v.b, 0);
        EXPECT_FLOAT_EQ(v.a, 1);
        EXPECT_NEAR(CornerDistance(items[i], tip), 0.02, 1e-3);
    }
}

TEST_F(FireworkDrawTest, ParticlesHaveTheirSizesAndColours) {
    const Vec3 p{0.5, 1, -2};
    auto burst = MakeCracker(float(p.x), float(p.y), float(p.z), {true, true, 0, -1});
    auto burning = MakeCracker(float(p.x), float(p.y), float(p.z), {true, false, 0, -1});
    // Half green against full red lets the lit result be checked by comparison, without working
    // out the lighting.
    burst->color[0] = 1, burst->color[1] = 0.5f, burst->color[2] = 1;
    const auto sparks = CaptureFeedback([&] { burst->DrawParticles(3, 2, 9); });
    const auto trails = CaptureFeedback([&] { burning->DrawParticles(3, 2, 9); });
    ASSERT_EQ(sparks.size(), 1000u);
    // 2000 triangles of flame and then 6000 of smoke, which makes item 2000 the first smoke
    // triangle.
    ASSERT_EQ(trails.size(), 8000u);
    EXPECT_NEAR(CornerDistance(sparks[0], p), 0.25, 1e-3);
    // Sparks are lit: their colour is the firecracker's under the lights,
    // with the spark's life as alpha.
    EXPECT_FLOAT_EQ(sparks[0].vertices[0].a, 0.9f);
    EXPECT_GT(sparks[0].vertices[0].r, sparks[0].vertices[0].g);
    // Flame first, unlit, in its own colours; then smoke.
    const FeedbackVertex& flame = trails[0].vertices[0];
    EXPECT_NEAR(CornerDistance(trails[0], p), 0.02, 1e-3);
    EXPECT_FLOAT_EQ(flame.r, 1);
    EXPECT_FLOAT_EQ(flame.g, 0.5f);
    EXPECT_FLOAT_EQ(flame.b, 0.25f);
    EXPECT_FLOAT_EQ(flame.a, 0.3f);
    EXPECT_NEAR(CornerDistance(trails[2000], p), 0.01, 1e-3);
    EXPECT_FLOAT_EQ(trails[2000].vertices[0].a, 0.5f);
}

// In a whole frame, a burst firecracker shows its sparks and nothing else
// of itself: no body, no fuse, no flame, no smoke.
TEST_F(FireworkDrawTest, ABurstFirecrackerShowsOnlySparksOfItsColour) {
    KivaApp& a = app();
    a.Resize(kViewWidth, kViewHeight);
    GiveSceneTextures();
    auto model = new RecordingModel;
    model->drawQuad = true;
    a.model = Pointer<ZR3DObject>(model);
    // The scene without a firecracker is the reference for the comparison below. The quad-drawing
    // model is already in place, so a body drawn later would show as a difference.
    a.Render();
    const auto empty = Frame();

    const Vec3 centre{-3, 0.5, 0};
    auto cracker = MakeCracker(float(centre.x), float(centre.y), float(centre.z), {true, true, 0, -1});
    // Flame and smoke parked elsewhere in view, where they would show.
    for (FlameParticle& f : cracker->flame.particles) f.x = -2, f.life = 1;
    for (SmokeParticle& s : cracker->smoke.particles) s.x = -4, s.life = 1, s.grey = 1;
    // With all sparks dead the firecracker should add nothing, so a differing byte must come from
    // its body, fuse, flame or smoke.
    for (Spark& s : cracker->sparks.sparks) s.life = 0;
    a.fireworks.Add(cracker);
    a.Render();
    const auto dead = Frame();
    size_t changed = 0;
    for (size_t i = 0; i < dead.size(); ++i) changed += dead[i] != empty[i];
    EXPECT_EQ(changed, 0u) << "a burst firecracker with no live spark drew something";

    // The list draws the same object that the test holds, so reviving the sparks here takes effect
    // at the next Render.
    for (Spark& s : cracker->sparks.sparks) s.life = 1;
    a.Render();
    // Covers all three frames, including the two in which the burst firecracker was in the list.
    EXPECT_TRUE(model->calls.empty());
    GLdouble camera[16], projection[16];
    CameraMatrix(a, camera);
    PerspectiveMatrix(4.0 / 3.0, projection);
    // Works out which pixel the firecracker's centre falls on, using the camera and a 4:3
    // perspective, so the colour is sampled where the sparks are.
    const Vec3 w = ProjectWorld(centre, camera, projection);
    const auto spark = Pixel(int(w.x), int(w.y));
    // The colour is the one MakeCracker gave, as this test sets none: clearly green, with almost
    // no red or blue.
    EXPECT_GT(spark[1], 100);
    EXPECT_LT(spark[0], 10);
    EXPECT_LT(spark[2], 10);
}

}  // namespace
