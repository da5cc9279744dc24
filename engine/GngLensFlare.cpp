/*
 * Projects the light to the screen through the modelview and the camera's projection, turns its
 * distance from the centre into a strength, and draws one quad per element scaled by it. The
 * constructor sets up the render state draw() relies on; textures and colour go through the
 * current state manager.
 */
#include "engine/GngLensFlare.h"

#include "engine/GngCamera.h"
#include "engine/GngSceneGL.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

GngLensFlare::GngLensFlare(GngScene* scene) : GngRenderNode(scene)
{
    BtkRefPtr<GngState> own = new GngState();
    own->disable(GL_LIGHTING);
    own->disable(GL_DEPTH_TEST);
    own->setTextureModeOn(GL_TEXTURE_2D, 0);
    own->enable(GL_BLEND);
    // The result is source + destination x (1 - source), so overlapping quads brighten towards 1
    // without passing it: 0.5 over 0.8 gives 0.9.
    own->setAttribute(new GngBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR));
    setState(own.get());
}

void GngLensFlare::addElement(GngTexture2D* texture, float size, float position, float intensity)
{
    GngLensFlareElement element;
    element.texture = texture;
    element.size = size;
    element.position = position;
    element.intensity = intensity;
    elements.push_back(element);
}

void GngLensFlare::computeBound()
{
    bound.radius = FLT_MAX;
    bound.centre[0] = bound.centre[1] = bound.centre[2] = 0;
    boundDirty = false;
}

float GngLensFlare::fade(float x, float y)
{
    // Distance 1.45 gives 1 - 0.25 x 2 = 0.5. Past 1.7 the result is negative, not clamped to 0,
    // and draw() takes that as the sign to skip the flare.
    return std::min(1.0f, 1.0f - (std::sqrt(x * x + y * y) - 1.2f) * 2.0f);
}

void GngLensFlare::draw(GngCamera* camera, const GngMatrix& modelview)
{
    GngStateManager* manager = GngStateManager::current();
    if (!camera || !manager)
        return;
    const float* m = modelview.m;
    const float lx = lightPosition[0], ly = lightPosition[1], lz = lightPosition[2];
    float p[4] = {m[0] * lx + m[4] * ly + m[8] * lz + m[12], m[1] * lx + m[5] * ly + m[9] * lz + m[13],
                  m[2] * lx + m[6] * ly + m[10] * lz + m[14], m[3] * lx + m[7] * ly + m[11] * lz + m[15]};
    for (int i = 0; i < 3; ++i)
        p[i] /= p[3];
    if (p[2] > 0)
        return; // behind the eye
    const float* q = camera->projection().m;
    const float cx = q[0] * p[0] + q[4] * p[1] + q[8] * p[2] + q[12];
    const float cy = q[1] * p[0] + q[5] * p[1] + q[9] * p[2] + q[13];
    const float cw = q[3] * p[0] + q[7] * p[1] + q[11] * p[2] + q[15];
    const float sx = cx / cw, sy = cy / cw;
    const float strength = fade(sx, sy);
    // Leaving here, before any matrix is pushed, keeps the GL stacks balanced.
    if (!(strength >= 0))
        return;
    GLint viewport[4] = {0, 0, 1, 1};
    GngGLCalls::getIntegerv(GL_VIEWPORT, viewport);
    const float aspect = viewport[3] > 0 ? float(viewport[2]) / float(viewport[3]) : 1.0f;
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(-1, 1, -1, 1);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    for (const GngLensFlareElement& element : elements) {
        if (element.texture) {
            manager->enableTexMode(element.texture->target, 0);
            manager->applyTexture(element.texture.get(), 0);
        }
        // Neither blend factor uses alpha, so the fade has to scale the colour itself.
        const float k = strength * element.intensity;
        manager->setColor(GngVec4f(colour[0] * k, colour[1] * k, colour[2] * k, colour[3] * k));
        const float x = sx * element.position, y = sy * element.position;
        // Dividing by the aspect keeps the quad square in pixels: at 1920 x 1080, size 1 gives h
        // 0.2 and w 0.1125, both 108 pixels.
        const float h = element.size * 0.2f, w = h / aspect;
        GngGLCalls::begin(GL_QUADS);
        GngGLCalls::texCoord2f(0, 0);
        GngGLCalls::vertex2f(x - w, y - h);
        GngGLCalls::texCoord2f(1, 0);
        GngGLCalls::vertex2f(x + w, y - h);
        GngGLCalls::texCoord2f(1, 1);
        GngGLCalls::vertex2f(x + w, y + h);
        GngGLCalls::texCoord2f(0, 1);
        GngGLCalls::vertex2f(x - w, y + h);
        GngGLCalls::end();
    }
    // Each matrix mode has its own stack, so the mode is chosen before each pop; modelview is left
    // current.
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
}
