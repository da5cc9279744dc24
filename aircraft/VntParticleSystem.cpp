/*
 * Spawns, ages, moves and draws spray particles, and builds the sprite they share. emit appends to
 * the particle list, update drops the expired ones and moves the rest, and draw reads the result
 * without changing it. The sprite sits in one file-wide reference and must be created before
 * setupState runs, because the render state takes the texture only if it exists at that moment.
 */
#include "aircraft/VntParticleSystem.h"

#include "base/BtkRandom.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngImage.h"
#include "engine/GngSceneGL.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double gravity = 9.80665; // m/s^2
constexpr double fallDrag = 0.5;    // 1/m, so the fall speed tends to sqrt(2 g)

BtkRefPtr<VntParticleTexture> sharedTexture;

double random01()
{
    // The mask keeps 15 bits, 0 to 32767, so both 0 and 1 can come out.
    return (Btk::rand() & 0x7FFF) / 32767.0;
}

} // namespace

VntParticleTexture::VntParticleTexture(GngTextureManager* manager, int width, int height)
    : GngTexture2D(manager, 0)
{
    setWrapS(GL_CLAMP);
    setWrapT(GL_CLAMP);
    setMinFilter(GL_LINEAR);
    setMagFilter(GL_LINEAR);
    this->width = width;
    this->height = height;
}

uint8_t VntParticleTexture::alphaAt(int j, int i, int w, int h)
{
    // Maps the columns onto -1 to 1: with w = 5, j = 0, 2 and 4 give -1, 0 and 1. A sprite one
    // texel wide has no span to divide by and counts as the centre.
    const double x = w > 1 ? 2.0 * j / (w - 1) - 1.0 : 0.0;
    const double y = h > 1 ? 2.0 * i / (h - 1) - 1.0 : 0.0;
    const double q = x * x + y * y;
    if (q > 1.0)
        return 0;
    // Soft-object falloff: 1 at the centre, 0 with zero slope at the rim.
    const double f = 1.0 - 22.0 / 9.0 * q + 17.0 / 9.0 * q * q - 4.0 / 9.0 * q * q * q;
    // Halfway to the rim q is 0.25 and f is 0.5, which gives an alpha of 127. The clamp keeps
    // rounding at the ends from leaving the byte's range.
    return uint8_t(std::clamp(255.0 * f, 0.0, 255.0));
}

VntParticleTexture* VntParticleTexture::create(GngTextureManager* manager, int w, int h)
{
    sharedTexture = new VntParticleTexture(manager, w, h);
    GngImage image;
    image.setWidth(w);
    image.setHeight(h);
    image.setMipLevels(1);
    image.setFormat(GngImage::RGBA_32);
    image.recalc();
    // If the pixels can't be allocated, the shared texture stays in place without an image, and
    // the caller still gets a non-null pointer.
    if (!image.allocate())
        return sharedTexture.get();
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            uint8_t* p = image.pixelAddress(j, i);
            p[0] = p[1] = p[2] = 255;
            p[3] = alphaAt(j, i, w, h);
        }
    sharedTexture->setImage(image, 0);
    return sharedTexture.get();
}

VntParticleTexture* VntParticleTexture::get()
{
    return sharedTexture.get();
}

void VntParticleTexture::release()
{
    sharedTexture = nullptr;
}

VntParticleSystem::VntParticleSystem(GngScene* scene) : GngRenderNode(scene)
{
    transparent = true;
    setupState();
}

void VntParticleSystem::setupState()
{
    BtkRefPtr<GngState> s = new GngState();
    s->enable(GL_BLEND);
    s->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    s->disable(GL_LIGHTING);
    s->enable(GL_DEPTH_TEST);
    // Particles are tested against the depth buffer but don't write to it, so overlapping squares
    // don't cut each other off whatever their order.
    s->setAttribute(new GngDepthMask(0));
    s->disable(GL_FOG);
    // Not seen on the particles, since draw sets a colour for each one.
    s->setColor(GngVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    s->enable(GL_ALPHA_TEST);
    s->setAttribute(new GngAlphaFunc(GL_GREATER, 0.01f));
    s->setTextureModeOn(GL_TEXTURE_2D, 0);
    if (VntParticleTexture* texture = VntParticleTexture::get())
        s->setTexture(texture, 0);
    setState(s.get());
}

void VntParticleSystem::emit(int n, const BtkVec3d& p1, const BtkVec3d& p2, const BtkVec3d& v)
{
    // The origin is subtracted in double precision before anything becomes a float. At about 6.4
    // million m from the earth's centre, neighbouring floats are half a metre apart.
    const BtkVec3d a = p1 - origin, b = p2 - origin;
    for (int i = 0; i < n; ++i) {
        VntParticle particle;
        const double s = random01();
        particle.size = float(0.1 + 0.25 * random01());
        const BtkVec3d along = a + (b - a) * s;
        const double at[3] = {along.x, along.y, along.z};
        // Scatters the start by up to 0.1 m on each axis; the velocity below varies by up to 1 m/s
        // in the same way.
        for (int k = 0; k < 3; ++k)
            particle.position[k] = float(at[k] + 0.2 * random01() - 0.1);
        const double base[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k)
            particle.velocity[k] = float(base[k] + 2.0 * random01() - 1.0);
        // Lives are spread evenly from 0 to maxLife, so particles emitted together thin out
        // gradually instead of vanishing at once.
        particle.life = float(random01() * maxLife);
        particles.push_back(particle);
    }
}

void VntParticleSystem::update(double dt)
{
    for (VntParticle& p : particles)
        p.age += float(dt);
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const VntParticle& p) { return p.age > p.life; }),
                    particles.end());
    if (particles.empty())
        return;
    // Until the aircraft sets the origin there is no "down": a zero origin would divide by zero.
    const double r = origin.length();
    const BtkVec3d down = r > 0.0 ? origin * (-1.0 / r) : BtkVec3d();
    for (VntParticle& p : particles) {
        // Falls from 1 at emission to 0 at the end of life. At half life m is 0.5, so alpha is 0.4
        // * 0.125 = 0.05. A particle with life 0 can outlast a step of dt 0, hence the test before
        // dividing.
        const double m = 1.0 - std::min(p.life > 0.0f ? double(p.age) / p.life : 1.0, 1.0);
        const double d[3] = {down.x, down.y, down.z};
        for (int k = 0; k < 3; ++k)
            p.position[k] += float((m * p.velocity[k] + p.fallSpeed * d[k]) * dt);
        p.size += float(dt * growth);
        p.alpha = float(0.4 * m * m * m);
        // Settles near 4.43 m/s, where the drag term equals gravity. From rest, a step of 0.02 s
        // gives about 0.196 m/s.
        p.fallSpeed += float((gravity - fallDrag * p.fallSpeed * p.fallSpeed) * dt);
    }
}

void VntParticleSystem::draw(GngCamera*, const GngMatrix& modelview)
{
    // Columns of the view rotation's transpose: the camera's right and up in model axes.
    const float* mv = modelview.data();
    const float right[3] = {mv[0], mv[4], mv[8]};
    const float up[3] = {mv[1], mv[5], mv[9]};
    // Just the three rotation axes are written below; the other elements stay as GngMatrix
    // constructs them.
    GngMatrix facing;
    float* f = &facing[0];
    for (int k = 0; k < 3; ++k) {
        f[k] = right[k];
        f[4 + k] = up[k];
    }
    // The third axis is right cross up, which completes a right-handed set and turns the square's
    // face to the camera.
    f[8] = right[1] * up[2] - right[2] * up[1];
    f[9] = right[2] * up[0] - right[0] * up[2];
    f[10] = right[0] * up[1] - right[1] * up[0];
    GngGLCalls::matrixMode(GL_MODELVIEW);
    for (const VntParticle& p : particles) {
        // Saved and restored for each particle, so one particle's offset doesn't add to the next.
        // Translating before the rotation turns the square about its own centre.
        GngGLCalls::pushMatrix();
        GngGLCalls::translatef(p.position[0], p.position[1], p.position[2]);
        GngGLCalls::multMatrixf(facing.data());
        const float colour[4] = {1.0f, 1.0f, 1.0f, p.alpha};
        GngGLCalls::color4fv(colour);
        const float s = p.size;
        GngGLCalls::begin(GL_TRIANGLE_STRIP);
        GngGLCalls::texCoord2f(0, 0);
        GngGLCalls::vertex3f(-s, -s, 0);
        GngGLCalls::texCoord2f(1, 0);
        GngGLCalls::vertex3f(s, -s, 0);
        GngGLCalls::texCoord2f(0, 1);
        GngGLCalls::vertex3f(-s, s, 0);
        GngGLCalls::texCoord2f(1, 1);
        GngGLCalls::vertex3f(s, s, 0);
        GngGLCalls::end();
        GngGLCalls::popMatrix();
    }
}

void VntParticleSystem::computeBound()
{
    // A fixed radius of 10 km stands in for the real extent, so the bound needs no update as
    // particles move.
    bound.radius = 10000.0f;
    boundDirty = false;
}
