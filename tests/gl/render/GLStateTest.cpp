/*
 * Checks the fixed-function GL state that the application sets up, resizes and releases, by
 * reading it back from a live offscreen context. The fixture's SetUp has already run InitialiseGL
 * and a first Resize at 800 x 600 before a test body starts, so the first test only queries. The
 * others change the state or call Resize and ReleaseGL themselves, then compare what GL reports
 * with expected values. The application object outlives a test while the context does not, so
 * texture names must not carry over from one test to the next.
 */
#include "RenderFixture.h"

namespace {

// Fits only light parameters with four components, such as the colours; for a shorter one the
// remaining entries would be compared as the zeros set here.
void ExpectLight(GLenum light, GLenum parameter, std::array<float, 4> expected) {
    GLfloat value[4] = {};
    glGetLightfv(light, parameter, value);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(value[i], expected[static_cast<size_t>(i)])
            << "light " << light << " parameter " << parameter << " [" << i << "]";
}

// For state that holds a single value: a query returning more would write past v. A rejected query
// leaves v at 0.
GLint Integer(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

// Expects the 16 entries in GL's column-major order, as PerspectiveMatrix delivers them.
void ExpectProjection(const GLdouble expected[16]) {
    GLdouble actual[16];
    glGetDoublev(GL_PROJECTION_MATRIX, actual);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "projection[" << i << "]";
}

void ExpectViewport(int width, int height) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
}

using GLStateTest = RenderTest;

TEST_F(GLStateTest, InitialiseGLSetsTheFixedStateAndLeavesBlendingOff) {
    for (GLenum on :
         {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHT0, GL_LIGHT1, GL_LIGHTING, GL_COLOR_MATERIAL, GL_POLYGON_SMOOTH})
        EXPECT_TRUE(glIsEnabled(on)) << "enable " << on;
    for (GLenum off : {GL_BLEND, GL_TEXTURE_2D}) EXPECT_FALSE(glIsEnabled(off)) << "enable " << off;
    // GL keeps the blend factors whether or not blending is enabled, so they can be checked while
    // it is off.
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_COLOR_MATERIAL_FACE), GL_FRONT);
    EXPECT_EQ(Integer(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    EXPECT_EQ(Integer(GL_POLYGON_SMOOTH_HINT), GL_NICEST);

    // The lights' colours, each written once here.
    const struct {
        GLenum light, parameter;
        std::array<float, 4> value;
    } lights[] = {
        {GL_LIGHT0, GL_AMBIENT, {0.1f, 0.1f, 0.1f, 1}},  {GL_LIGHT0, GL_DIFFUSE, {0.9f, 0.3f, 0.3f, 1}},
        {GL_LIGHT0, GL_SPECULAR, {0.9f, 0.9f, 0.9f, 1}}, {GL_LIGHT1, GL_AMBIENT, {0.1f, 0.1f, 0.1f, 1}},
        {GL_LIGHT1, GL_DIFFUSE, {0.9f, 0.9f, 0.9f, 1}},  {GL_LIGHT1, GL_SPECULAR, {0.9f, 0.9f, 0.9f, 1}},
    };
    for (const auto& l : lights) ExpectLight(l.light, l.parameter, l.value);

    // The drawing relies on these defaults being left alone.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float c : clear) EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    EXPECT_EQ(environment, GL_MODULATE);
}

// What the two lights do to a white face turned full towards each: the first lights it red, the
// second white, and without either only a dim grey is left.
TEST_F(GLStateTest, TheFirstLightIsRedAndTheSecondWhite) {
    // With both matrices at identity, the quad's corners at -1 and 1 are the corners of the view,
    // so the centre pixel is sure to lie on it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    const GLfloat inFront[4] = {0, 0, 1, 0};  // a directional light along the face's normal
    // GL transforms a light position by the model-view matrix current at this call, so the
    // identity must be loaded first for the light to lie along the normal.
    glLightfv(GL_LIGHT0, GL_POSITION, inFront);
    glLightfv(GL_LIGHT1, GL_POSITION, inFront);
    struct Case {
        const char* name;
        bool first, second;
    } cases[] = {{"the first", true, false}, {"the second", false, true}, {"neither", false, false}};
    std::array<unsigned char, 4> lit[3];
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        c.first ? glEnable(GL_LIGHT0) : glDisable(GL_LIGHT0);
        c.second ? glEnable(GL_LIGHT1) : glDisable(GL_LIGHT1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Colour material is on for ambient and diffuse, so this colour, not glMaterial, makes the
        // face white to both lights.
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glVertex3f(-1, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(-1, 1, 0);
        glEnd();
        glFinish();
        lit[i] = Pixel(kViewWidth / 2, kViewHeight / 2);
    }
    const auto& red = lit[0];
    const auto& white = lit[1];
    const auto& dim = lit[2];
    // With GL's default scene ambient of 0.2, the red light gives red 0.2 + 0.1 + 0.9, clamped to
    // 1 or 255, and green 0.2 + 0.1 + 0.3 = 0.6 or 153. The margin of 60 fits well inside that gap
    // of 102.
    EXPECT_GT(red[0], red[1] + 60);
    EXPECT_EQ(red[1], red[2]);
    EXPECT_EQ(white[0], white[1]);
    EXPECT_EQ(white[1], white[2]);
    EXPECT_GT(white[1], red[1] + 60);
    EXPECT_EQ(dim[0], dim[1]);
    EXPECT_EQ(dim[1], dim[2]);
    // The scene ambient alone is left here: 0.2 comes to 51, between the two bounds.
    EXPECT_LT(dim[0], 100);
    EXPECT_GT(dim[0], 0);
}

// Two sizes applied in turn; aspect is the ratio expected from the second.
struct ResizeCase {
    int firstWidth, firstHeight, width, height;
    double aspect;
};

TEST_F(GLStateTest, ResizeLeavesOnlyTheLastPerspectiveAndViewport) {
    const ResizeCase cases[] = {
        {800, 600, 800, 600, 4.0 / 3.0},
        {1024, 768, 640, 480, 4.0 / 3.0},  // same aspect: a missing reset would square the matrix
        {1024, 768, 800, 400, 2.0},
        {300, 900, 1280, 720, 16.0 / 9.0},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstWidth << "x" << c.firstHeight << " then " << c.width << "x"
                                        << c.height);
        app().Resize(c.firstWidth, c.firstHeight);
        app().Resize(c.width, c.height);
        EXPECT_EQ(app().viewWidth, c.width);
        EXPECT_EQ(app().viewHeight, c.height);
        EXPECT_DOUBLE_EQ(app().aspectRatio, c.aspect);
        // Checked before PerspectiveMatrix, which switches the matrix mode itself. It also pushes
        // and pops the projection, so ExpectProjection still reads the application's own matrix.
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
        GLdouble expected[16];
        PerspectiveMatrix(c.aspect, expected);
        ExpectProjection(expected);
        ExpectViewport(c.width, c.height);
    }
}

TEST_F(GLStateTest, ResizeToNoHeightKeepsTheProjectionFinite) {
    // A plain width / height would give infinity for 800 x 0 and NaN for 0 x 0.
    for (auto size : {std::array<int, 2>{800, 0}, std::array<int, 2>{0, 0}}) {
        app().Resize(size[0], size[1]);
        EXPECT_EQ(app().viewWidth, size[0]);
        EXPECT_EQ(app().viewHeight, size[1]);
        EXPECT_TRUE(std::isfinite(app().aspectRatio));
        EXPECT_GT(app().aspectRatio, 0.0);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (double m : projection) EXPECT_TRUE(std::isfinite(m));
        // Reading the error also clears it, so each size answers for its own.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLStateTest, ReleaseGLDeletesEachTextureOnceAndClearsAllNine) {
    KivaApp& a = app();
    uint32_t* members[] = {&a.particleTexture, &a.wallTexture,  &a.helpTexture,  &a.skyTexture, &a.floorTexture,
                           &a.leftTexture,     &a.rightTexture, &a.frontTexture, &a.backTexture};
    // Made through the fixture, which deletes it in TearDown; the members' textures below come
    // straight from MakeSolidTexture, because deleting them is ReleaseGL's job.
    const GLuint bystander = Texture(2, 2, 1, 2, 3);
    // The names are copied because ReleaseGL zeroes the members. Indices 2, 5 and 8 stay empty,
    // which leaves six names here.
    std::vector<GLuint> owned;
    for (size_t i = 0; i < std::size(members); ++i) {
        // Every third member stays empty, as after an image that failed to load.
        *members[i] = i % 3 == 2 ? 0 : MakeSolidTexture(2, 2, 9, 9, 9);
        if (*members[i]) owned.push_back(*members[i]);
    }
    a.ReleaseGL();
    for (GLuint name : owned) EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " still alive";
    for (uint32_t* m : members) EXPECT_EQ(*m, 0u);
    EXPECT_TRUE(glIsTexture(bystander));

    // A second release starts from nine zeros and must change nothing.
    a.ReleaseGL();
    EXPECT_TRUE(glIsTexture(bystander));
    for (uint32_t* m : members) EXPECT_EQ(*m, 0u);
}

TEST_F(GLStateTest, ReleaseGLWithoutTexturesDeletesNothing) {
    // Live names that a careless release could hit: the lowest ones.
    std::vector<GLuint> bystanders;
    // SetUp left the nine texture members at 0, so none of these names belongs to the application.
    for (int i = 0; i < 9; ++i) bystanders.push_back(Texture(2, 2, 1, 2, 3));
    for (int round = 0; round < 2; ++round) {
        app().ReleaseGL();
        for (GLuint name : bystanders) EXPECT_TRUE(glIsTexture(name)) << "round " << round << " texture " << name;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
