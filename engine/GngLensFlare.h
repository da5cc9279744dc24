// The sun's lens flare: a row of textured, additively blended screen-space quads along
// the line from the light's screen position through the screen centre, fading out as
// the light leaves the view. Never culled.
#pragma once

#include "engine/GngRenderNode.h"
#include "engine/GngTexture2D.h"
#include "engine/GngVec4f.h"

#include <vector>

struct GngLensFlareElement
{
    // Along the flare axis: 1 at the light, 0 at the screen centre, negative beyond it.
    float position = 0;
    float size = 0; // half height is size x 0.2 in normalised screen units
    float intensity = 0;
    BtkRefPtr<GngTexture2D> texture;
};

class GngLensFlare : public GngRenderNode
{
public:
    explicit GngLensFlare(GngScene* scene);

    void addElement(GngTexture2D* texture, float size, float position, float intensity);
    // Centre 0 and the largest float as radius.
    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    // Strength 0..1 of a light at normalised screen position (x, y): full within 1.2 of
    // the centre, fading to nothing at 1.7.
    static float fade(float x, float y);

    float lightPosition[3] = {0, 0, 0};
    std::vector<GngLensFlareElement> elements;
    GngVec4f colour{1, 1, 1, 1};
};
