/*
 * Draws the sun as one textured quad in the sky. init builds the render state and attaches the
 * texture, update places the four corners from the sun's direction and tints the state, and draw
 * sends the corners as update left them. Until the first update all corners lie at the origin.
 */
#include "terrain/VntSun.h"

#include "engine/GngGL2DCalls.h"
#include "engine/GngGLCalls.h"
#include "engine/GngImageIO.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTexture2D.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace {
void texCoord2f(float s, float t)
{
    GngGLRecorder* recorder = GngGLCalls::recorder();
    // Recorded as whole thousandths. With a recorder present, the GL call is made only if the
    // recorder forwards.
    if (recorder)
        recorder->add("glTexCoord2f", int64_t(s * 1000), int64_t(t * 1000), 0, 0);
    if (!recorder || recorder->forwards())
        glTexCoord2f(s, t);
}
} // namespace

VntSun::VntSun(GngScene* scene) : GngRenderNode(scene) {}

bool VntSun::init(const std::string& textureFile, float sunDistance, float sunSize)
{
    distance = sunDistance;
    size = sunSize;
    auto* state = new GngState();
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    state->enable(GL_BLEND);
    // The sun's colour is added in full while the sky behind it is dimmed by the source alpha; at
    // alpha 0 it is purely added.
    state->setAttribute(new GngBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
    state->disable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    state->disable(GL_FOG);
    state->setAttribute(new GngDepthMask(0));
    state->setColor(GngVec4f(1, 1, 1, 1));
    setState(state);

    BtkRefPtr<GngImageIO> source = textureFile.empty() ? nullptr : GngImageIO::create(textureFile);
    if (!source) {
        std::fprintf(stderr, "Failed to load sun texture: %s\n", textureFile.c_str());
        return false;
    }
    GngTextureManager* manager = scene_ ? scene_->textureManager() : nullptr;
    auto* texture = new GngTexture2D(manager, 0);
    texture->imagePath = source->getFileName();
    state->setTexture(texture, 0);
    return true;
}

void VntSun::update(const float direction[3], const GngVec4f& colour)
{
    float x = direction[0], y = direction[1], z = direction[2];
    float half = size / 2.0f;
    float c[3] = {distance * x, distance * y, distance * z};
    // Side = direction x (0, 0, -1) and up = side x direction, neither normalised: both
    // are half the edge times cos(elevation), so the square narrows as the sun climbs and
    // is a point at the zenith, where it would only be seen edge-on anyway.
    float s[3] = {-y * half, x * half, 0.0f};
    float u[3] = {x * z * half, y * z * half, -(x * x + y * y) * half};
    // Goes round the edge of the square in step with texCoords in draw. For a sun due north on the
    // horizon and size 100, s is (0, 50, 0) and u is (0, 0, -50), so corner 0 lies 50 east of the
    // centre and 50 below it.
    const float signs[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            corners[k][i] = c[i] + signs[k][0] * s[i] + signs[k][1] * u[i];
    if (state())
        state()->setColor(colour);
    dirtyBound();
}

void VntSun::computeBound()
{
    double centre[3] = {0, 0, 0};
    for (const auto& corner : corners)
        for (int i = 0; i < 3; ++i)
            centre[i] += corner[i] / 4.0;
    for (int i = 0; i < 3; ++i)
        bound.centre[i] = float(centre[i]);
    // The corners lie at most about 0.71 * size from the centre, so this radius encloses them.
    bound.radius = size;
    boundDirty = false;
}

void VntSun::draw(GngCamera*, const GngMatrix&)
{
    const float texCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GngGLCalls::begin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        texCoord2f(texCoords[k][0], texCoords[k][1]);
        GngGLCalls::vertex3f(corners[k][0], corners[k][1], corners[k][2]);
    }
    GngGLCalls::end();
}
