#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include "CobBuilder.h"
#include "OffscreenGL.h"
#include "plugins/zrobject/ZRObject.h"
#include "render/GLState.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kAngle = 20.0f;  // the launch angle: the body is turned by angle + 180
constexpr float kPosition[3] = {0.0f, 0.0f, 2.0f};
constexpr float kModelLength = 2.4412f;
constexpr float kBodyRadius = 0.1879f;
constexpr float kCapZ = 0.8455f;  // the body's bottom end

// The member the art generator made.
cob::Bytes RocketFile() {
    std::ifstream in(KIVA_CRACKER_COB, std::ios::binary);
    return cob::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The scene's fixed state and its starting view, as the program sets them.
void SetUpScene() {
    ApplyFixedState();
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 4.0 / 3.0, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-17.0f, 1, 0, 0);
    glRotatef(20.0f, 0, 1, 0);
    glTranslatef(3.0f, 0.8f, -7.0f);
    PlaceLights();
}

// What the body drawing does around the model.
void DrawBody(ZRObject& model) {
    glPushMatrix();
    glTranslatef(kPosition[0], kPosition[1], kPosition[2]);
    glColor3f(0.7f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glRotatef(kAngle + 180.0f, 1, 0, 0);
    glScalef(0.5f, 0.5f, 0.5f);
    model.Draw();
    glPopMatrix();
}

class DrawRocket : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << "no offscreen GL context";
        model = new ZRObject;
        const cob::Bytes bytes = RocketFile();
        ASSERT_FALSE(bytes.empty()) << KIVA_CRACKER_COB << " has not been generated";
        ASSERT_TRUE(model->Load(Pointer<ZRFile>(new MemoryFile(bytes.data(), bytes.size())), "cracker.cob"));
        model->SetParameter(89.0f);
        SetUpScene();
    }
    void Render() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawBody(*model);
        glFinish();
    }
    // The window position of a point at model distance s along the rocket's
    // axis, off it by model distance side across the axis in the vertical
    // plane of the flight.
    void Project(float s, float side, double& x, double& y) {
        const double a = kAngle * std::numbers::pi / 180.0, scale = 0.5;
        double world[3] = {kPosition[0], kPosition[1] + scale * (s * std::sin(a) + side * std::cos(a)),
                           kPosition[2] + scale * (-s * std::cos(a) + side * std::sin(a))};
        GLdouble modelview[16], projection[16], z;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        ASSERT_TRUE(gluProject(world[0], world[1], world[2], modelview, projection, viewport, &x, &y, &z));
    }
    void PixelAt(float s, float side, unsigned char rgba[4], float* depth = nullptr) {
        double x, y;
        Project(s, side, x, y);
        int px = static_cast<int>(std::lround(x - 0.5)), py = static_cast<int>(std::lround(y - 0.5));
        gl.ReadPixel(px, py, rgba);
        if (depth) glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    }
    static bool IsBody(const unsigned char p[4]) { return p[0] > 20 && p[1] < 8 && p[2] < 8; }
    static bool IsBackground(const unsigned char p[4]) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

    OffscreenGL gl{kWidth, kHeight};
    Pointer<ZRObject> model;
};

TEST_F(DrawRocket, ShowsADarkRedRocketRisingNoseFirst) {
    Render();
    for (float s : {0.3f, 0.7f, 1.0f, 1.5f, 2.0f, 2.3f}) {
        unsigned char p[4];
        PixelAt(s, 0, p);
        EXPECT_TRUE(IsBody(p)) << "at " << s << ": " << +p[0] << "," << +p[1] << "," << +p[2];
    }
    // Beyond the nose, behind the stick and beside the body: nothing.
    for (auto [s, side] : {std::pair{kModelLength + 0.3f, 0.0f},
                           {-0.3f, 0.0f},
                           {1.5f, 2.0f * kBodyRadius},
                           {1.5f, -2.0f * kBodyRadius}}) {
        unsigned char p[4];
        PixelAt(s, side, p);
        EXPECT_TRUE(IsBackground(p)) << "at " << s << ", " << side;
    }
    // The nose is higher in the picture than the tail: it rises.
    double noseX, noseY, tailX, tailY;
    Project(kModelLength, 0, noseX, noseY);
    Project(0, 0, tailX, tailY);
    EXPECT_GT(noseY, tailY + 10);
}

TEST_F(DrawRocket, IsLitInTheCallersColour) {
    Render();
    // The body's bottom end faces the camera and turns away from both lights:
    // ambient only, (0.2 of the scene + 0.1 of each light) x 0.7 of red.
    unsigned char cap[4], side[4];
    PixelAt(kCapZ, 0.6f * kBodyRadius, cap);
    EXPECT_TRUE(IsBody(cap));
    EXPECT_NEAR(cap[0], 0.4 * 0.7 * 255, 12);
    // The sides catch the lights.
    PixelAt(1.5f, 0, side);
    EXPECT_TRUE(IsBody(side));
    EXPECT_GT(side[0], cap[0] + 40);
}

TEST_F(DrawRocket, TheOutsideIsTheFrontSide) {
    // With back faces culled the near side of the body is what remains; with
    // front faces culled, the far inside. The near side lies nearer.
    const float samples[] = {0.8f, 1.2f, 1.6f, 2.0f};
    float front[4], back[4];
    glCullFace(GL_BACK);
    Render();
    for (int i = 0; i < 4; ++i) {
        unsigned char p[4];
        PixelAt(samples[i], 0, p, &front[i]);
        EXPECT_TRUE(IsBody(p));
    }
    glCullFace(GL_FRONT);
    Render();
    for (int i = 0; i < 4; ++i) {
        unsigned char p[4];
        PixelAt(samples[i], 0, p, &back[i]);
        EXPECT_LT(front[i], back[i]) << "at " << samples[i];
    }
    glCullFace(GL_BACK);

    // Of the 122 triangles, culling keeps those turned towards the eye, and
    // culling the other side keeps the rest.
    auto kept = [&](GLenum cull) {
        std::vector<GLfloat> buffer(122 * 40);
        glCullFace(cull);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        DrawBody(*model);
        GLint used = glRenderMode(GL_RENDER);
        int polygons = 0;
        for (GLint i = 0; i < used;) {
            EXPECT_EQ(buffer[i], GL_POLYGON_TOKEN);
            int corners = static_cast<int>(buffer[i + 1]);
            ++polygons;
            i += 2 + 3 * corners;
        }
        return polygons;
    };
    int towards = kept(GL_BACK), away = kept(GL_FRONT);
    glCullFace(GL_BACK);
    EXPECT_EQ(towards + away, 122);
    EXPECT_GT(towards, 30);
    EXPECT_GT(away, 30);
}

// Restored whatever the caller had: what Draw turns on or off for itself (normalising, the
// client arrays) comes back as it was, and the colour is the caller's.
TEST_F(DrawRocket, LeavesTheCallersStateAsItFoundIt) {
    struct CallerState {
        bool normalize, texCoordArray;
    };
    for (const CallerState& state : {CallerState{false, false}, CallerState{true, true}}) {
        SCOPED_TRACE(state.normalize ? "normalising, a texture coordinate array on" : "plain");
        if (state.normalize) glEnable(GL_NORMALIZE);
        if (state.texCoordArray) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        GLfloat before[16], after[16], colour[4];
        GLint depthBefore, depthAfter;
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        glColor3f(0.7f, 0.0f, 0.0f);
        model->Draw();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
        EXPECT_EQ(depthBefore, depthAfter);
        EXPECT_FLOAT_EQ(colour[0], 0.7f);
        EXPECT_FLOAT_EQ(colour[1], 0.0f);
        EXPECT_EQ(glIsEnabled(GL_NORMALIZE), state.normalize);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), state.texCoordArray);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDisable(GL_NORMALIZE);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// The sparks and smoke drawn after the bodies send no normal: they are lit by the one the
// model leaves, that of the last vertex it sent, not the one current before it (the walls'
// (-1, 0, 0)), with flat facets or smoothed ones alike. A model with nothing to draw sends no
// vertex and leaves the normal as it was.
TEST_F(DrawRocket, LeavesTheNormalOfItsLastVertexCurrent) {
    for (float crease : {89.0f, 0.0f}) {
        SCOPED_TRACE(crease);
        model->SetParameter(crease);
        const std::vector<float>& normals = model->GetNormals();
        ASSERT_EQ(normals.size(), 122u * 9);
        glNormal3f(-1.0f, 0.0f, 0.0f);
        DrawBody(*model);
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_NORMAL, current);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(current[i], normals[normals.size() - 3 + i]) << i;
        // The model ends with the stick's top end.
        EXPECT_NEAR(current[0], 0.0f, 1e-6f);
        EXPECT_NEAR(current[1], 0.0f, 1e-6f);
        EXPECT_NEAR(current[2], 1.0f, 1e-6f);
    }

    Pointer<ZRObject> empty(new ZRObject);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    DrawBody(*empty);
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_NORMAL, current);
    EXPECT_EQ(current[0], -1.0f);
    EXPECT_EQ(current[1], 0.0f);
    EXPECT_EQ(current[2], 0.0f);
}

}  // namespace
