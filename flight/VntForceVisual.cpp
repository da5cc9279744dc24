/*
 * Keeps a copy of one position and force and draws them as four lines from a common start: the
 * whole vector and its three components. update() stores the values and marks the bound stale,
 * computeBound() rebuilds the sphere, and draw() applies the same scale as the bound, so a change
 * to one must be made in the other.
 */
#include "flight/VntForceVisual.h"

#include "engine/GngSceneGL.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"

#include <cmath>

VntForceVisual::VntForceVisual(GngScene* scene) : GngRenderNode(scene)
{
    name_ = "(Force Visual)";
    BtkRefPtr<GngState> own = new GngState;
    for (uint32_t mode : {GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG})
        own->disable(mode);
    own->setTextureModeOff(GL_TEXTURE_2D, 0);
    setState(own.get());
}

void VntForceVisual::update(const BtkVec3d& position, const BtkVec3d& force)
{
    // A hidden arrow keeps its old values until the first update after it is shown again.
    if (hidden)
        return;
    for (int i = 0; i < 3; ++i) {
        anchor[i] = static_cast<float>(position[i]);
        vector[i] = static_cast<float>(force[i]);
    }
    dirtyBound();
}

void VntForceVisual::computeBound()
{
    for (int i = 0; i < 3; ++i)
        bound.centre[i] = anchor[i];
    const bool groupHidden = !parents_.empty() && parents_.front()->hidden;
    // The sphere just reaches the tip of the full vector, which no single component exceeds: 2000
    // N at a scale of 0.001 gives a radius of 2 m.
    bound.radius = groupHidden ? 0.0f
                               : std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]) * scale;
    boundDirty = false;
}

void VntForceVisual::draw(GngCamera*, const GngMatrix&)
{
    GngStateManager* manager = GngStateManager::current();
    const float* p = anchor;
    const float s[3] = {vector[0] * scale, vector[1] * scale, vector[2] * scale};
    struct Line
    {
        GngVec4f colour;
        float x, y, z; // end point relative to the anchor
    };
    const Line lines[] = {{GngVec4f(1, 1, 1, 1), s[0], s[1], s[2]},
                          {GngVec4f(1, 0, 0, 1), s[0], 0.0f, 0.0f},
                          {GngVec4f(0, 1, 0, 1), 0.0f, s[1], 0.0f},
                          {GngVec4f(0, 0, 1, 1), 0.0f, 0.0f, s[2]}};
    for (const Line& line : lines) {
        if (manager)
            manager->setColor(line.colour);
        GngGLCalls::begin(GL_LINES);
        GngGLCalls::vertex3d(p[0], p[1], p[2]);
        GngGLCalls::vertex3d(p[0] + line.x, p[1] + line.y, p[2] + line.z);
        GngGLCalls::end();
    }
}
