/*
 * Draws a firework in two parts through fixed-function OpenGL: the solid body, then the
 * see-through particles. An unlit firework shows its fuse with a glowing tip, a lit one flame and
 * later smoke, an exploded one its sparks. Particle positions are already in the caller's
 * coordinates, so only the body and the fuse are moved to the firework's position. The helpers set
 * fixed GL states instead of saving the caller's, so later drawing starts from what they leave
 * behind.
 */
#include <GL/gl.h>
#include <cmath>
#include "app/KivaApp.h"
#include "render/DrawBillboard.h"
#include "render/Vector.h"

namespace {

constexpr float kBodyRed = 0.7f;
constexpr float kBodyScale = 0.5f;
constexpr float kBodyFlip = 180.0f;  // the model is built pointing the other way

// The fuse is half a sine wave: 180 degrees of arc over 0.5 units, 0.2 high.
constexpr float kFuseUnitsPerDegree = 1.0f / 360.0f;
constexpr float kFuseHeight = 0.2f;
constexpr float kFuseGrey = 0.2f;
constexpr float kFuseTipSize = 0.02f;

constexpr float kSparkSize = 0.25f;
constexpr float kSmokeSize = 0.01f;
constexpr float kFlameSize = 0.02f;

float FuseHeightAt(float degrees) {
    return static_cast<float>(kFuseHeight * std::sin(degrees * kRadiansPerDegree<double>));
}

// Blended, two-sided particles that are depth-tested but hide nothing.
void BeginParticles() {
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, GetApp().particleTexture);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
}

// Leaves depth writes and culling on, blending and texturing off, whatever was set before
// BeginParticles.
void EndParticles() {
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void Firecracker::DrawBody() {
    if (exploded) return;
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glColor3f(kBodyRed, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // GL applies the last call first: the model is scaled, then turned about x, then moved into
    // place.
    glRotatef(angle + kBodyFlip, 1.0f, 0.0f, 0.0f);
    glScalef(kBodyScale, kBodyScale, kBodyScale);
    KivaApp& app = GetApp();
    if (app.model) app.model->Draw();
    glPopMatrix();
}

void Firecracker::DrawParticles(float facingX, float facingY, float facingZ) {
    glPushMatrix();
    if (lit && exploded) sparks.Draw(facingX, facingY, facingZ);
    if (lit && !exploded) {
        flame.Draw(facingX, facingY, facingZ);
        if (smokeDelay < 0.0f) smoke.Draw(facingX, facingY, facingZ);
    }
    if (!lit) {
        // The tip uses the exact fuse value, while the line below ends at the last whole degree:
        // at 90.5 the line stops at 90.
        const float tipX = fuse * kFuseUnitsPerDegree;
        const float tipY = FuseHeightAt(fuse);

        glDisable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, GetApp().particleTexture);
        glTranslatef(position[0], position[1], position[2]);
        glDepthMask(GL_FALSE);

        glBegin(GL_LINE_STRIP);
        glColor3f(kFuseGrey, kFuseGrey, kFuseGrey);
        // One vertex per degree, both ends included: a fuse of 90 gives 91 vertices, the last at x
        // 0.25 and height 0.2.
        for (int g = 0; g <= fuse; ++g) glVertex3f(g * kFuseUnitsPerDegree, FuseHeightAt(float(g)), 0.0f);
        glEnd();

        // The burning tip: a red spark facing the camera from the fuse's end.
        glDepthMask(GL_TRUE);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glColor3f(1.0f, 0.0f, 0.0f);
        // The matrix is already moved to the firework, so the facing point must be too. With the
        // camera at x 5 and the firework at 2, facingX is -5 and the sum -3, the negated camera
        // position as seen from the firework.
        DrawBillboard(tipX, tipY, 0.0f, kFuseTipSize, facingX + position[0], facingY + position[1],
                      facingZ + position[2]);
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    glPopMatrix();
}

void SparkBurst::Draw(float facingX, float facingY, float facingZ) {
    BeginParticles();
    for (const Spark& s : sparks) {
        if (s.life <= 0.0f) continue;
        glColor4f(owner->color[0], owner->color[1], owner->color[2], s.life);
        DrawBillboard(s.x, s.y, s.z, kSparkSize, facingX, facingY, facingZ);
    }
    EndParticles();
}

void SmokeTrail::Draw(float facingX, float facingY, float facingZ) {
    BeginParticles();
    for (const SmokeParticle& p : particles) {
        glColor4f(p.grey, p.grey, p.grey, p.life);
        DrawBillboard(p.x, p.y, p.z, kSmokeSize, facingX, facingY, facingZ);
    }
    EndParticles();
}

void FlameTrail::Draw(float facingX, float facingY, float facingZ) {
    // Flame colours are drawn unlit; lighting is switched on again before returning, so smoke
    // drawn next is lit.
    glDisable(GL_LIGHTING);
    BeginParticles();
    for (const FlameParticle& p : particles) {
        glColor4f(1.0f, p.green, p.blue, p.life);
        DrawBillboard(p.x, p.y, p.z, kFlameSize, facingX, facingY, facingZ);
    }
    glEnable(GL_LIGHTING);
    EndParticles();
}
