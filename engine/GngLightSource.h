// A node that places a GL light in the tree. Its type identifier lacks the node bit, so
// finds by node type pass it by; its sphere stays empty.
#pragma once

#include "engine/GngLight.h"
#include "engine/GngMatrix.h"
#include "engine/GngNode.h"

class GngLightSource : public GngNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::LightSource; }

    // A null light gets a new default one.
    GngLightSource(GngScene* scene, GngLight* light);

    void accept(GngNodeVisitor& visitor) override;
    void computeBound() override { boundDirty = false; }

    // Sets the light's GL position from position under the modelview (a point divided by
    // w for w > 0, else a direction through the rotation part only) and marks it changed.
    void place(const GngMatrix& modelview);

    BtkRefPtr<GngLight> light;
    // w > 0 places the light at (x, y, z); otherwise (x, y, z) points towards it.
    GngVec4f position;
    // When set, position is used as it is, without the modelview.
    bool eyeCoordinates = false;
};
