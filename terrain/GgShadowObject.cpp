/*
 * Draws a model's silhouette as seen from the light into a texture and sets up the state that
 * projects it onto the terrain. Two views are kept apart: updateProjection places the projector at
 * the model's position relative to the render origin, while renderShadowMap draws the model around
 * its own origin. updateTexGen builds on the view left by updateProjection, so it has to run after
 * it. A new light direction or up vector clears rendered, and a finished map sets it again.
 */
#include "terrain/GgShadowObject.h"

#include "base/BtkLogger.h"
#include "base/BtkMath.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngImage.h"
#include "engine/GngShadowMapVisitor.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexture2D.h"
#include "terrain/GgTerrain.h"

#if __has_include("engine/GngFBOTexture2.h")
#include "engine/GngFBOTexture2.h"
#define VT_SHADOW_HAS_FBO 1
#endif

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
// A zero vector stays zero, which avoids dividing by its length.
void normalise(float v[3])
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// The inverse of a rotation-like matrix by its kind, else the general one.
GngMatrix inverseOf(const GngMatrix& m)
{
    // invertAffine works in place on the copy, so when it reports failure the general inverse
    // still starts from the untouched m.
    GngMatrix inverse = m;
    if (!inverse.invertAffine())
        inverse.invert(m);
    return inverse;
}

// Uses just the upper 3 by 3 part: directions turn with the matrix but ignore its translation.
BtkVec3f rotate(const GngMatrix& m, const float v[3])
{
    return {m.at(0, 0) * v[0] + m.at(0, 1) * v[1] + m.at(0, 2) * v[2],
            m.at(1, 0) * v[0] + m.at(1, 1) * v[1] + m.at(1, 2) * v[2],
            m.at(2, 0) * v[0] + m.at(2, 1) * v[1] + m.at(2, 2) * v[2]};
}
} // namespace

GgShadowObject::GgShadowObject(GgGeoGfxNode* node, int32_t size) : textureSize(size)
{
    // The kind of texture is settled here once, and usesFbo records it; the casts in
    // renderShadowMap rely on the two agreeing.
    state = new GngState();
#ifdef VT_SHADOW_HAS_FBO
    if (GgTerrain::useFbo && GngGL::hasFramebufferObject()) {
        logDebug() << "GgShadowObject: Using FBO";
        texture = new GngFBOTexture2(nullptr, size, size, GL_TEXTURE_2D);
        usesFbo = true;
    }
#endif
    if (!usesFbo)
        texture = new GngTexture2D(nullptr, GngImage::RGBA_32);
    texture->setWrapS(GL_CLAMP);
    texture->setWrapT(GL_CLAMP);
    texture->setMinFilter(GL_LINEAR);
    texture->setMagFilter(GL_LINEAR);
    texGen = new GngTextureGen();
    texGen->mode = GL_EYE_LINEAR;
    GngTexUnit& unit = state->getTexUnit(0);
    unit.texture = texture.get();
    unit.generation = texGen.get();
    for (uint32_t mode : {GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        unit.enable(mode);
    camera = new GngCamera();
    model = node;
}

GgShadowObject::~GgShadowObject()
{
    // The state goes before the generation and texture objects that its unit 0 refers to.
    camera = nullptr;
    state = nullptr;
    texGen = nullptr;
    texture = nullptr;
    model = nullptr;
}

void GgShadowObject::setLightDirection(const float direction[3])
{
    if (direction[0] == lightDir[0] && direction[1] == lightDir[1] && direction[2] == lightDir[2])
        return;
    for (int i = 0; i < 3; ++i)
        lightDir[i] = direction[i];
    normalise(lightDir);
    rendered = false;
}

void GgShadowObject::setUpVector(const float vector[3])
{
    for (int i = 0; i < 3; ++i)
        up[i] = vector[i];
    normalise(up);
    rendered = false;
}

// The projector's eye stands 1.5 radii from the model's centre, so the bounding sphere begins at
// half a radius; one more metre is left as margin. A radius of 20 gives 9, and a radius of 2 would
// give 0 and is raised to 0.1.
float GgShadowObject::nearPlane(float radius)
{
    return std::max(0.1f, 1.5f * radius - radius - 1.0f);
}

// With a radius of 20 the sphere reaches from 10 to 50 in front of the eye, and the planes lie at
// 9 and 51.
float GgShadowObject::mapFarPlane(float radius)
{
    return 2.1f * radius + nearPlane(radius);
}

float GgShadowObject::modelRadius()
{
    return model ? model->getBound().radius : 0.0f;
}

void GgShadowObject::updateProjection()
{
    if (!model)
        return;
    float r = modelRadius();
    if (model->positionDirty)
        model->calcPosition();
    // Subtracted before narrowing to float: at earth-centred size, around 6.4 million metres,
    // neighbouring floats are half a metre apart.
    BtkVec3f c(float(model->position[0] - Btk::renderOrigin.x), float(model->position[1] - Btk::renderOrigin.y),
               float(model->position[2] - Btk::renderOrigin.z));
    // The light and up vectors are given in the model's local axes; the inverse of localFrame
    // turns them into the axes of the position.
    GngMatrix frameInverse = inverseOf(model->localFrame);
    BtkVec3f light = rotate(frameInverse, lightDir);
    BtkVec3f upward = rotate(frameInverse, up);
    BtkVec3f eye = c + light * (1.5f * r);
    view.makeLookAt(eye, c, upward);
    // The far plane is fixed here instead of following the radius as the map camera's does, since
    // the projection has to go on past the model to the ground.
    camera->setOrtho(-r, r, -r, r, nearPlane(r), 500.0f);
    camera->view = view;
}

void GgShadowObject::updateTexGen()
{
    if (!model)
        return;
    float r = modelRadius();
    // A radius of 0 gives scale 0 and so avoids a division by zero.
    float s = r > 0 ? 1.0f / (2.0f * r) : 0.0f;
    GngMatrix shift;
    shift.makeTranslation(0.5f, 0.5f, 0.0f);
    GngMatrix scale;
    scale.m[0] = s;
    scale.m[5] = s;
    scale.kind = GngKind::general;
    // Applied right to left: view, scale, shift. With r = 10, a projector x of -10 becomes -0.5
    // and then 0, and x = 10 becomes 0.5 and then 1.
    texGenMatrix.multiply(shift, scale);
    texGenMatrix.multiply(texGenMatrix, view);
    const uint32_t coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
    for (int row = 0; row < 4; ++row) {
        float plane[4] = {texGenMatrix.at(row, 0), texGenMatrix.at(row, 1), texGenMatrix.at(row, 2),
                          texGenMatrix.at(row, 3)};
        // Row by row the matrix supplies the plane equations, so the generated s, t, r and q equal
        // the matrix times the vertex position.
        texGen->setPlane(coordinates[row], plane);
    }
}

void GgShadowObject::renderShadowMap()
{
    if (!model)
        return;
    float r = modelRadius();
    float near = nearPlane(r), far = mapFarPlane(r);
    BtkVec3f eye(1.5f * r * lightDir[0], 1.5f * r * lightDir[1], 1.5f * r * lightDir[2]);
    if (model->attitudeDirty)
        model->calcAttitude();
    GngMatrix attitudeInverse = inverseOf(model->attitude);
    GngMatrix mapView;
    mapView.makeLookAt(eye, BtkVec3f(0, 0, 0), BtkVec3f(up[0], up[1], up[2]));

#ifdef VT_SHADOW_HAS_FBO
    auto* fbo = usesFbo ? static_cast<GngFBOTexture2*>(texture.get()) : nullptr;
    if (fbo) {
        if (!fbo->renderTarget() || !fbo->renderTarget()->handle()) {
            logDebug() << "Initialize shadow FBO";
            if (!fbo->init()) {
                logError() << "Initialize shadow FBO failed!";
                // Returns before any GL state has been pushed, so nothing needs undoing and
                // rendered is left alone.
                return;
            }
        }
        fbo->bind();
    }
#endif
    // The silhouette's flat state, viewport and matrices must not leak into the frame
    // drawn afterwards.
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->pushState();
    GLint viewport[4] = {0, 0, 0, 0};
    GngGLCalls::getIntegerv(GL_VIEWPORT, viewport);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    BtkRefPtr<GngCamera> mapCamera = new GngCamera();
    // One per cent wider than the projector's square, which leaves an empty rim around the
    // silhouette: about 2.5 texels a side at 512. Clamped coordinates outside the square read this
    // rim.
    float t = 1.01f * r;
    mapCamera->setOrtho(-t, t, -t, t, near, far);
    mapCamera->setViewport(0, 0, textureSize, textureSize);
    // The eye above is placed in the local axes, so the inverse attitude first turns the model's
    // geometry into them.
    mapCamera->view.multiply(mapView, attitudeInverse);
    mapCamera->apply();
    GngGLCalls::clearColor(0, 0, 0, 0);
    // Alpha 0 leaves everything outside the silhouette transparent. Without a frame buffer object
    // this clears the window itself, so the map has to be made before the frame's own drawing.
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT);

    GngShadowMapVisitor visitor(mapCamera.get(), mapCamera->view);
    visitor.flatState.setColor(GngVec4f(0, 0, 0, 0.5f));
    visitor.applyState();
    if (manager) {
        manager->resetTextureUnits();
        manager->resetTexCoordArrays();
    }
    model->traverse(visitor);

#ifdef VT_SHADOW_HAS_FBO
    if (fbo)
        fbo->release();
#endif
    // Has to read the pixels before anything else draws over that corner of the window.
    if (!usesFbo)
        static_cast<GngTexture2D*>(texture.get())->copyFromFrameBuffer(0, 0, textureSize, textureSize, 0);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    GngGLCalls::viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (manager)
        manager->popState();
    rendered = true;
}

// GL transforms eye planes by the inverse of the modelview in force when they are set. Under the
// plain view this cancels the view again, so the planes act on positions relative to the render
// origin, as updateTexGen assumes.
void GgShadowObject::applyState()
{
    if (GngStateManager* manager = GngStateManager::current())
        manager->apply(*state);
}
