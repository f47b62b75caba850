/*
 * Sets up the OpenGL projection, lights and fixed state, and frees the textures. InitialiseGL
 * applies the fixed state before it loads the assets, and Resize stores the window size from which
 * ApplyPerspective rebuilds the projection. A current GL context is needed throughout.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include "app/KivaApp.h"
#include "render/GLState.h"

namespace {

constexpr GLfloat kLightAmbient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
constexpr GLfloat kRedLightDiffuse[4] = {0.9f, 0.3f, 0.3f, 1.0f};
constexpr GLfloat kWhiteLightDiffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
constexpr GLfloat kLightSpecular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
// The fourth value of 1 makes this a light at a point, not one from a direction.
constexpr GLfloat kRedLightPosition[4] = {-7.0f, 2.0f, -6.0f, 1.0f};
constexpr GLfloat kWhiteLightPosition[4] = {7.0f, 2.0f, -6.0f, 1.0f};

constexpr GLdouble kNearPlane = 0.1;
constexpr GLdouble kFarPlane = 1000.0;

void DeleteTexture(uint32_t& name) {
    if (name != 0) {
        const GLuint texture = name;
        glDeleteTextures(1, &texture);
    }
}

}  // namespace

void ApplyPerspective() {
    KivaApp& app = GetApp();
    // A minimised window reports a zero size; an edge of one pixel keeps the
    // aspect ratio, and with it the projection, finite.
    const double width = app.viewWidth > 0 ? app.viewWidth : 1;
    const double height = app.viewHeight > 0 ? app.viewHeight : 1;
    // A window 800 wide and 0 high gives 800 / 1 = 800 here rather than a division by zero.
    app.aspectRatio = width / height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(app.fieldOfView, app.aspectRatio, kNearPlane, kFarPlane);
    glViewport(0, 0, app.viewWidth, app.viewHeight);
    glMatrixMode(GL_MODELVIEW);
}

void ApplyFixedState() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kRedLightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kWhiteLightDiffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, kLightSpecular);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    // Set once for every blended pass; blending itself stays off between them.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    // Lets glColor set the ambient and diffuse material, so the current colour still counts while
    // lighting is on.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
}

// OpenGL transforms a light's position by the modelview matrix in force at this call, so the view
// must be loaded first for the lights to stay fixed in the scene.
void PlaceLights() {
    glLightfv(GL_LIGHT0, GL_POSITION, kRedLightPosition);
    glLightfv(GL_LIGHT1, GL_POSITION, kWhiteLightPosition);
}

void KivaApp::InitialiseGL() {
    ApplyFixedState();
    LoadAssets();
}

void KivaApp::ReleaseGL() {
    DeleteTexture(particleTexture);
    DeleteTexture(wallTexture);
    DeleteTexture(helpTexture);
    DeleteTexture(skyTexture);
    DeleteTexture(floorTexture);
    DeleteTexture(leftTexture);
    DeleteTexture(rightTexture);
    DeleteTexture(frontTexture);
    DeleteTexture(backTexture);
    // DeleteTexture leaves the name as it was; zeroing the names here makes a second release do
    // nothing.
    particleTexture = wallTexture = helpTexture = skyTexture = floorTexture = 0;
    leftTexture = rightTexture = frontTexture = backTexture = 0;
}

void KivaApp::Resize(int width, int height) {
    viewWidth = width;
    viewHeight = height;
    ApplyPerspective();
}
