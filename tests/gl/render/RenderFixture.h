#pragma once
// Shared pieces of the rendering tests: an 800 x 600 context with the
// application's GL state, solid test textures, the feedback reader and a
// stand-in model that records how the body pass called it.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
#include "OffscreenGL.h"
#include "app/KivaApp.h"

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// One vertex of GL_3D_COLOR_TEXTURE feedback: window x, y, z, RGBA, STRQ.
struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t, p, q;
};

struct FeedbackItem {
    GLenum token;      // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_PASS_THROUGH_TOKEN, ...
    float marker = 0;  // the value of a pass-through token
    std::vector<FeedbackVertex> vertices;
};

inline std::vector<FeedbackItem> CaptureFeedback(const std::function<void()>& draw) {
    static std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflowed";
    std::vector<FeedbackItem> items;
    constexpr int kFloatsPerVertex = 11;
    auto readVertices = [&](GLint& i, int n, FeedbackItem& item) {
        for (int k = 0; k < n; ++k, i += kFloatsPerVertex) {
            const GLfloat* f = &buffer[static_cast<size_t>(i)];
            item.vertices.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
        }
    };
    for (GLint i = 0; i < used;) {
        FeedbackItem item;
        item.token = static_cast<GLenum>(buffer[static_cast<size_t>(i++)]);
        switch (item.token) {
        case GL_PASS_THROUGH_TOKEN: item.marker = buffer[static_cast<size_t>(i++)]; break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: readVertices(i, 1, item); break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: readVertices(i, 2, item); break;
        case GL_POLYGON_TOKEN: {
            const int n = static_cast<int>(buffer[static_cast<size_t>(i++)]);
            readVertices(i, n, item);
            break;
        }
        default: ADD_FAILURE() << "unknown feedback token " << item.token; return items;
        }
        items.push_back(std::move(item));
    }
    return items;
}

inline int CountTokens(const std::vector<FeedbackItem>& items, GLenum token) {
    int n = 0;
    for (const FeedbackItem& item : items) n += item.token == token;
    return n;
}

inline bool IsLine(const FeedbackItem& item) {
    return item.token == GL_LINE_TOKEN || item.token == GL_LINE_RESET_TOKEN;
}

// Indices of the lines that begin a line strip: Mesa's feedback marks no
// resets, so a strip begins wherever a line does not continue the last one.
inline std::vector<size_t> LineStripStarts(const std::vector<FeedbackItem>& items) {
    std::vector<size_t> starts;
    const FeedbackVertex* previousEnd = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!IsLine(items[i])) {
            previousEnd = nullptr;
            continue;
        }
        const FeedbackVertex& start = items[i].vertices[0];
        if (!previousEnd || start.x != previousEnd->x || start.y != previousEnd->y || start.z != previousEnd->z)
            starts.push_back(i);
        previousEnd = &items[i].vertices[1];
    }
    return starts;
}

// A two-triangle strip as drawn: feedback gives the triangles (v0, v1, v2)
// and the second one in some rotation; v3 is its vertex not in the first.
inline std::array<FeedbackVertex, 4> StripFromTriangles(const FeedbackItem& first, const FeedbackItem& second) {
    std::array<FeedbackVertex, 4> strip{first.vertices[0], first.vertices[1], first.vertices[2], {}};
    auto same = [](const FeedbackVertex& a, const FeedbackVertex& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-5f;
    };
    for (const FeedbackVertex& v : second.vertices)
        if (!same(v, strip[0]) && !same(v, strip[1]) && !same(v, strip[2])) strip[3] = v;
    return strip;
}

// An orthographic box of +-kOrthoHalf on every axis with an identity
// model-view: window coordinates map back to object coordinates linearly.
constexpr double kOrthoHalf = 20.0;

inline void LoadObjectSpaceView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kOrthoHalf, kOrthoHalf, -kOrthoHalf, kOrthoHalf, -kOrthoHalf, kOrthoHalf);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, kViewWidth, kViewHeight);
}

struct Vec3 {
    double x, y, z;
};

inline Vec3 ObjectFromWindow(const FeedbackVertex& v) {
    return {(v.x / (kViewWidth / 2.0) - 1.0) * kOrthoHalf, (v.y / (kViewHeight / 2.0) - 1.0) * kOrthoHalf,
            -(2.0 * v.z - 1.0) * kOrthoHalf};
}

// Window coordinates of a world point under the camera of the first frame.
inline Vec3 ProjectWorld(const Vec3& world, const GLdouble model[16], const GLdouble projection[16]) {
    const GLint viewport[4] = {0, 0, kViewWidth, kViewHeight};
    Vec3 w{};
    gluProject(world.x, world.y, world.z, model, projection, viewport, &w.x, &w.y, &w.z);
    return w;
}

inline Vec3 UnprojectWindow(const FeedbackVertex& v, const GLdouble model[16], const GLdouble projection[16]) {
    const GLint viewport[4] = {0, 0, kViewWidth, kViewHeight};
    Vec3 w{};
    gluUnProject(v.x, v.y, v.z, model, projection, viewport, &w.x, &w.y, &w.z);
    return w;
}

// The camera transform of a frame, as the test expects it.
inline void CameraMatrix(const KivaApp& app, GLdouble out[16]) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(app.cameraPitch, 1, 0, 0);
    glRotatef(app.cameraYaw, 0, 1, 0);
    glTranslatef(-app.cameraPosition[0], -app.cameraPosition[1], -app.cameraPosition[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, out);
    glPopMatrix();
}

inline void PerspectiveMatrix(double aspect, GLdouble out[16]) {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(60.0, aspect, 0.1, 1000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, out);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
}

// A texture of RGBA texels, rows from the bottom; nearest filtering so it is
// complete without mipmaps.
inline GLuint MakeTexture(int width, int height, const std::vector<unsigned char>& texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// A texture of one colour.
inline GLuint MakeSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                               unsigned char a = 255) {
    std::vector<unsigned char> texels(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < texels.size(); i += 4)
        texels[i] = r, texels[i + 1] = g, texels[i + 2] = b, texels[i + 3] = a;
    return MakeTexture(width, height, texels);
}

// What the body pass had in force when it asked the model to draw.
struct BodyCall {
    GLdouble modelView[16];
    GLfloat colour[4];
    bool blend, texture, lighting;
};

// Stands in for the plug-in's model: records each call and leaves a
// pass-through marker (its call number) in feedback.
class RecordingModel : public ZR3DObject {
public:
    bool Load(Pointer<ZRFile>, const String&) override { return true; }
    void SetParameter(float) override {}
    void Draw() override {
        BodyCall call{};
        glGetDoublev(GL_MODELVIEW_MATRIX, call.modelView);
        glGetFloatv(GL_CURRENT_COLOR, call.colour);
        call.blend = glIsEnabled(GL_BLEND);
        call.texture = glIsEnabled(GL_TEXTURE_2D);
        call.lighting = glIsEnabled(GL_LIGHTING);
        calls.push_back(call);
        glPassThrough(static_cast<GLfloat>(calls.size()));
        if (drawQuad) {
            // A unit square facing +z in model space, large enough to see.
            glBegin(GL_TRIANGLE_STRIP);
            glNormal3f(0, 0, 1);
            glVertex3f(-1, -1, 0);
            glVertex3f(1, -1, 0);
            glVertex3f(-1, 1, 0);
            glVertex3f(1, 1, 0);
            glEnd();
        }
    }
    std::vector<BodyCall> calls;
    bool drawQuad = false;
};

// A firecracker made by hand in one state; every particle is parked in the
// given place so that the test chooses what is on screen.
struct CrackerState {
    bool lit, exploded;
    float fuse, smokeDelay;
};

inline Pointer<Firecracker> MakeCracker(float x, float y, float z, const CrackerState& state) {
    Pointer<Firecracker> cracker(new Firecracker);
    Firecracker& c = *cracker;
    c.position[0] = x, c.position[1] = y, c.position[2] = z;
    c.exploded = state.exploded;
    c.lit = state.lit;
    c.fuse = state.fuse;
    c.smokeDelay = state.smokeDelay;
    c.color[0] = 0, c.color[1] = 1, c.color[2] = 0;
    c.delay = 0, c.ignition = 1, c.speed = 10, c.angle = 20, c.targetAngle = 60;
    c.sparks.deadCount = 0;
    for (Spark& s : c.sparks.sparks) s = {x, y, z, 0, 0, 0, 0.9f};
    for (SmokeParticle& p : c.smoke.particles) p = {x, y, z, 0.5f, 0, 0, 0, 1, 0.6f};
    c.flame.phase = 0, c.flame.phaseStep = 1;
    for (FlameParticle& p : c.flame.particles) p = {x, y, z, 0.3f, 0, 0, 0, 0.5f, 0.25f};
    return cracker;
}

// An 800 x 600 context with the application freshly set up on it: the fixed
// GL state, the first Resize, the starting camera and no fireworks.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = std::make_unique<OffscreenGL>(kViewWidth, kViewHeight);
        ASSERT_TRUE(gl->IsValid()) << "no offscreen GL context";
        KivaApp& a = app();
        a.fireworks.Clear();
        a.model = nullptr;
        ClearTextureMembers();
        a.fieldOfView = 60.0;
        a.flashLevel = 0;
        a.cameraPosition[0] = -3, a.cameraPosition[1] = -0.8f, a.cameraPosition[2] = 7;
        a.cameraPitch = 0, a.cameraYaw = 0;
        a.InitialiseGL();
        // Whatever the asset loading found is replaced by the test's own.
        a.fireworks.Clear();
        a.model = nullptr;
        ClearTextureMembers();
        a.Resize(kViewWidth, kViewHeight);
    }

    void TearDown() override {
        KivaApp& a = app();
        a.fireworks.Clear();
        a.model = nullptr;
        for (GLuint t : textures) glDeleteTextures(1, &t);
        ClearTextureMembers();
        gl.reset();
    }

    static KivaApp& app() { return GetApp(); }

    static void ClearTextureMembers() {
        KivaApp& a = GetApp();
        a.particleTexture = a.wallTexture = a.helpTexture = a.skyTexture = a.floorTexture = 0;
        a.leftTexture = a.rightTexture = a.frontTexture = a.backTexture = 0;
    }

    GLuint Texture(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char alpha = 255) {
        textures.push_back(MakeSolidTexture(w, h, r, g, b, alpha));
        return textures.back();
    }

    // Six distinct dark sky colours, a grey wall, a white help image and a
    // white particle image.
    void GiveSceneTextures() {
        KivaApp& a = app();
        a.skyTexture = Texture(4, 4, 10, 10, 70);
        a.floorTexture = Texture(4, 4, 20, 40, 20);
        a.frontTexture = Texture(4, 4, 30, 10, 60);
        a.backTexture = Texture(4, 4, 40, 10, 50);
        a.leftTexture = Texture(4, 4, 50, 10, 40);
        a.rightTexture = Texture(4, 4, 60, 10, 30);
        a.wallTexture = Texture(4, 4, 200, 200, 200);
        a.helpTexture = Texture(150, 40, 255, 255, 255);
        a.particleTexture = Texture(8, 8, 255, 255, 255);
    }

    std::array<unsigned char, 4> Pixel(int x, int y) const {
        std::array<unsigned char, 4> rgba{};
        gl->ReadPixel(x, y, rgba.data());
        return rgba;
    }

    std::vector<unsigned char> Frame() const {
        std::vector<unsigned char> rgba(static_cast<size_t>(kViewWidth * kViewHeight * 4));
        glReadPixels(0, 0, kViewWidth, kViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    std::unique_ptr<OffscreenGL> gl;
    std::vector<GLuint> textures;
};
