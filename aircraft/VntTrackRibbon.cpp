#include "aircraft/VntTrackRibbon.h"

VntTrackRibbon::VntTrackRibbon(GngScene* scene) : GngRenderNode(scene) {}

void VntTrackRibbon::init(VntAircraft* owner, int pairs, double offset)
{
    aircraft = owner;
    pairsPerSegment = pairs;
    altitudeOffset = offset;
}

void VntTrackRibbon::setColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        color[i] = rgba[i];
}

void VntTrackRibbon::setWidthFactor(int n)
{
    widthFactor = n;
}

void VntTrackRibbon::update(double tmin, double tmax)
{
    windowStart = tmin;
    windowEnd = tmax;
}

void VntTrackRibbon::draw(GngCamera*, const GngMatrix&) {}

void VntTrackRibbon::computeBound()
{
    boundDirty = false;
}
