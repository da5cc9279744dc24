// The sun as one textured square facing the eye, placed on the sun's direction just
// inside the sky dome and tinted with the sun's colour. Coordinates are the sky's: local
// north-east-down around the eye, up being -z. The square keeps its edge length at every
// elevation (a side vector from the direction's horizontal part, east at the zenith).
#pragma once

#include "engine/GngRenderNode.h"
#include "engine/GngVec4f.h"

#include <string>

class VntSun : public GngRenderNode
{
public:
    explicit VntSun(GngScene* scene);

    // Builds the node's state (additive blending, depth test without writes, no
    // lighting or fog) and gives it the texture of the file; false when no image reader
    // can be made for the name. The picture is read when the texture is first applied.
    bool init(const std::string& textureFile, float distance, float size);
    // direction: unit vector towards the sun; colour: r g b a.
    void update(const float direction[3], const GngVec4f& colour);

    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    float corners[4][3] = {};
    float distance = 0; // m from the frame's origin to the square's centre
    float size = 0;     // m, edge length and bounding radius
};
