// A tile model whose animation nodes follow the local wind: nodes named with "wind_dir"
// turn with the wind's direction, nodes named with "wind_str" fill with its strength,
// both through 3 s lag filters with per-frame noise so that the sock turns smoothly and
// flutters. The flight screen gives every area a VntTileModelFactory.
#pragma once

#include "base/VntLowPass.h"
#include "engine/GngAnimationNode.h"
#include "terrain/GgTileModel.h"

#include <vector>

class VntTileModel : public GgTileModel
{
public:
    VntTileModel(const BtkVec3d& position, GngNode* node);

    // Updates the windsock from the layer wind at altitude 0 and draws the model; draws
    // nothing while the weather is not set up.
    void render(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame) override;

    // The flutter added each frame, uniform in [a, b]; tests replace it.
    static float (*noise)(float a, float b);

    std::vector<BtkRefPtr<GngAnimationNode>> windDirNodes;
    std::vector<BtkRefPtr<GngAnimationNode>> windStrNodes;
    VntLowPass strengthFilter;  // m/s
    VntLowPass directionFilter; // degrees clockwise from north

private:
    void updateWind();
};

class VntTileModelFactory : public GgTileModelFactory
{
public:
    BtkRefPtr<GgTileModel> create(const BtkVec3d& position, GngNode* node) override;
};

// Appends every animation node below root whose name contains word, with the counts of
// matching nodes and of animation nodes among them on standard error.
void findWindNodes(GngNode* root, const char* word, std::vector<BtkRefPtr<GngAnimationNode>>& list);
