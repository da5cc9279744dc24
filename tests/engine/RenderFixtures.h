// Small scenes for the render traversal tests: a camera on the z axis, drawables that
// log when they are drawn, and quads made of a vertex-array group and an index render.
#pragma once

#include "engine/GngCamera.h"
#include "engine/GngIndexRender.h"
#include "engine/GngRenderNode.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngVertexArrayGroup.h"

#include <string>
#include <vector>

namespace RenderFixtures {

// Eye at (0, 0, eyeZ) looking down -z (or up +z), 60 degrees, near 0.5, far 1000,
// viewport size x size.
inline BtkRefPtr<GngCamera> makeCamera(float eyeZ, bool lookDownZ = true, int size = 64)
{
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setPerspective(60, 1, 0.5f, 1000);
    camera->setViewport(0, 0, size, size);
    camera->lookAt(0, 0, eyeZ, 0, 0, lookDownZ ? eyeZ - 1 : eyeZ + 1, 0, 1, 0);
    return camera;
}

// A drawable with a fixed sphere that notes its name in a shared log when drawn.
class ProbeNode : public GngRenderNode
{
public:
    ProbeNode(GngScene* scene, const std::string& probeName, std::vector<std::string>* drawLog, float x = 0,
              float y = 0, float z = 0, float radius = 0.5f)
        : GngRenderNode(scene), log(drawLog)
    {
        setName(probeName);
        fixed.radius = radius;
        fixed.centre[0] = x;
        fixed.centre[1] = y;
        fixed.centre[2] = z;
    }
    void computeBound() override
    {
        bound = fixed;
        boundDirty = false;
    }
    void draw(GngCamera*, const GngMatrix& modelview) override
    {
        lastModelview = modelview;
        if (log)
            log->push_back(name());
        frameSeen = scene_ ? scene_->frameNumber : -2;
    }

    std::vector<std::string>* log;
    GngBoundingSphere fixed;
    GngMatrix lastModelview;
    int32_t frameSeen = -2;
};

// A square of side 2 x half at depth z in the xy plane, drawn as 2 x triangles
// triangles (so its glDrawElements count tells it apart), in one colour; blended quads
// enable GL_BLEND with the usual alpha blend.
inline BtkRefPtr<GngVertexArrayGroup> makeQuad(GngScene* scene, float half, float z, const GngVec4f& colour,
                                                bool blended, int triangles = 1)
{
    BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(scene);
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f();
    vertices->append({-half, -half, z});
    vertices->append({half, -half, z});
    vertices->append({half, half, z});
    vertices->append({-half, half, z});
    group->vertices = vertices.get();
    BtkRefPtr<GngIndexRender> render = new GngIndexRender(scene);
    BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_TRIANGLES, 0);
    for (int i = 0; i < triangles; ++i)
        for (int k : {0, 1, 2, 0, 2, 3})
            indices->append(k);
    render->addIndexArray(indices.get());
    BtkRefPtr<GngState> state = new GngState();
    state->setColor(colour);
    state->disable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    if (blended) {
        state->enable(GL_BLEND);
        state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        render->transparent = true;
    } else {
        state->disable(GL_BLEND);
    }
    render->setState(state.get());
    group->addChild(render.get());
    return group;
}

inline GngIndexRender* renderOf(GngVertexArrayGroup* group)
{
    return static_cast<GngIndexRender*>(group->child(0));
}

} // namespace RenderFixtures
