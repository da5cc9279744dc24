// The recent path of an aircraft drawn in the 3D view as a vertical band hanging along the
// track, built from the aircraft's track fixes within a time window (normally 600 s).
// This first form keeps the set-up, colour and window; the band itself fills it in.
#pragma once

#include "engine/GngRenderNode.h"

class VntAircraft;

class VntTrackRibbon : public GngRenderNode
{
public:
    explicit VntTrackRibbon(GngScene* scene);

    void init(VntAircraft* aircraft, int pairsPerSegment, double altitudeOffset);
    void setColor(const float rgba[4]);
    // Height of the band: width x n; 0 hides it.
    void setWidthFactor(int n);
    // The window to draw (s of the day) and the fixes added since the last call.
    void update(double tmin, double tmax);
    void draw(GngCamera* camera, const GngMatrix& modelview) override;
    void computeBound() override;

    VntAircraft* aircraft = nullptr;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int pairsPerSegment = 0;
    double altitudeOffset = 0.0; // m
    int widthFactor = 1;
    double windowStart = 0.0, windowEnd = 0.0; // s of the day
};
