/*
 * Converts the node's position to eye coordinates and stores it in the attached GngLight, whose
 * apply() sends it to GL; place() therefore has to run before apply() for a new view to count.
 */
#include "engine/GngLightSource.h"

#include "engine/GngNodeVisitor.h"

GngLightSource::GngLightSource(GngScene* scene, GngLight* lightToUse) : GngNode(scene), light(lightToUse)
{
    setType(typeId());
    if (!light)
        light = new GngLight();
    boundDirty = false;
}

void GngLightSource::accept(GngNodeVisitor& visitor)
{
    visitor.visitLightSource(*this);
}

void GngLightSource::place(const GngMatrix& modelview)
{
    if (!light)
        return;
    const float x = position[0], y = position[1], z = position[2];
    GngVec4f& out = light->position;
    if (eyeCoordinates) {
        out = GngVec4f(x, y, z, position[3] > 0 ? 1.0f : 0.0f);
    } else {
        const float* m = modelview.m;
        const float ex = m[0] * x + m[4] * y + m[8] * z;
        const float ey = m[1] * x + m[5] * y + m[9] * z;
        const float ez = m[2] * x + m[6] * y + m[10] * z;
        // The translation m[12] to m[14] enters only for a point; a direction stays the same
        // wherever the eye stands.
        if (position[3] > 0) {
            const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
            out = GngVec4f((ex + m[12]) / w, (ey + m[13]) / w, (ez + m[14]) / w, 1.0f);
        } else {
            out = GngVec4f(ex, ey, ez, 0.0f);
        }
    }
    light->changed = true;
}
