// A drawable that draws a list of index arrays into the arrays its vertex-array group
// binds, under its own state; optional wire-frame and normals overlays. A state that
// enables blending, read with the node, makes it transparent.
#pragma once

#include "engine/GngIndexArray.h"
#include "engine/GngRenderNode.h"

class GngStateManager;

#include <vector>

class GngIndexRender : public GngRenderNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::IndexRender; }

    explicit GngIndexRender(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;
    // The sphere around the box of the indexed vertices of the bound vertex array; with
    // no vertex array bound the bound stays stale and an error line is written.
    void computeBound() override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    void addIndexArray(GngIndexArray* array) { indexArrays.push_back(array); }

    std::vector<BtkRefPtr<GngIndexArray>> indexArrays;

private:
    void drawWireframe(GngStateManager& manager);
    void drawNormals(GngStateManager& manager);
};
