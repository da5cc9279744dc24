/*
 * Draws a tile model whose wind animations follow the current wind. The constructor collects the
 * animation nodes by name, render sets them through updateWind before drawing, and two low-pass
 * filters carry the smoothed direction and strength from one update to the next. A model without
 * such nodes is drawn without asking for the weather.
 */
#include "terrain/VntTileModel.h"

#include "base/BtkLayerWind.h"
#include "base/BtkLogger.h"
#include "base/BtkSimContext.h"
#include "engine/GngGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
constexpr double kFilterTau = 3.0; // s
} // namespace

float (*VntTileModel::noise)(float, float) = randomRange;

void findWindNodes(GngNode* root, const char* word, std::vector<BtkRefPtr<GngAnimationNode>>& list)
{
    // This search only feeds the log; findAnimationNodes fills the list.
    GngNodeList named;
    root->findByNamePart(word, named);
    logPrintf(LOG_DEBUG, "%s: Found %d nodes", word, int(named.size()));
    findAnimationNodes(root, word, list);
    logPrintf(LOG_DEBUG, " -> %d", int(list.size()));
}

VntTileModel::VntTileModel(const BtkVec3d& where, GngNode* root) : GgTileModel(where, root)
{
    logPrintf(LOG_DEBUG, "VntTileModel(%s)", root ? root->name().c_str() : "");
    if (root && root->isA(GngTypeId::Group)) {
        findWindNodes(root, "wind_dir", windDirNodes);
        findWindNodes(root, "wind_str", windStrNodes);
    }
    for (VntLowPass* filter : {&strengthFilter, &directionFilter}) {
        filter->tau = kFilterTau;
        filter->value = 0.0;
    }
}

void VntTileModel::render(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame)
{
    if (frame == lastFrame || !node)
        return;
    BtkSimContext& context = BtkSimContext::current();
    if (!context.hasApplication())
        return;
    if (!windDirNodes.empty() || !windStrNodes.empty()) {
        if (!context.layerWind())
            return; // the weather is not set up: not drawn this frame
        updateWind();
    }
    drawNode(camera, modelview, origin);
}

void VntTileModel::updateWind()
{
    BtkSimContext& context = BtkSimContext::current();
    BtkVec3d wind(0, 0, 0); // north, east, down (m/s)
    float strength = 0.0f;  // m/s
    context.layerWind()->getLayerWind(0.0, wind, strength);

    // Degrees clockwise from north. In a calm the direction is undefined: the sock keeps
    // the heading it has.
    double length = std::sqrt(wind.x * wind.x + wind.y * wind.y + wind.z * wind.z);
    double direction = directionFilter.value;
    if (length > 1e-9) {
        // acos gives only 0..180, so a negative east part is mirrored: wind (0, -5, 0) gives 90,
        // then 270. The clamp keeps rounding from leaving the range of acos.
        direction = std::acos(std::clamp(wind.x / length, -1.0, 1.0)) * kRadToDeg;
        if (wind.y < 0)
            direction = 360.0 - direction;
    }
    double dt = context.frameTime();
    double h = directionFilter.step(direction + noise(-30.0f, 30.0f), dt);
    // The noise of up to 30 degrees either way can carry the value past north: -12 becomes 348.
    if (h < 0)
        h += 360.0;
    if (h > 360.0)
        h -= 360.0;
    double s = strengthFilter.step(strength + noise(-5.0f, 5.0f), dt);
    // Full at 10 m/s, so 4 gives 0.4. In light wind the noise can make the filtered strength
    // negative, which counts as 0.
    double fill = std::min(std::max(s, 0.0) / 10.0, 1.0);

    for (auto& animation : windStrNodes)
        animation->setPhase(fill);
    // The phase is the fraction of a full circle: 270 degrees gives 0.75.
    for (auto& animation : windDirNodes)
        animation->setPhase(h / 360.0);
}

BtkRefPtr<GgTileModel> VntTileModelFactory::create(const BtkVec3d& position, GngNode* node)
{
    return new VntTileModel(position, node);
}
