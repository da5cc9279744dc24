// The recent path of an aircraft drawn in the 3D view as a vertical band, 2 m high,
// hanging along the track: each track fix of the aircraft becomes a pair of points (the
// band's bottom and top) once, when it arrives; segments of a bounded number of pairs
// keep each strip short and let a frame skip whole segments outside the time window
// (normally the last 600 s). The band stops 5 m short of the aircraft.
#pragma once

#include "base/BtkVec3d.h"
#include "engine/GngRenderNode.h"

#include <vector>

class VntAircraft;
class VntFlightContext;

struct VntRibbonPair
{
    float bottom[3]; // m, from the ribbon's origin
    float top[3];
    float time; // s of the day, the fix's
};

class VntTrackRibbon : public GngRenderNode
{
public:
    explicit VntTrackRibbon(GngScene* scene);

    void init(VntAircraft* aircraft, int pairsPerSegment, double altitudeOffset);
    void clear();
    void setColor(const float rgba[4]);
    // Height of the band: width x n; 0 hides it.
    void setWidthFactor(int n);
    // Takes the fixes added since the last call and the window to draw (s of the day).
    void update(double tmin, double tmax);
    void draw(GngCamera* camera, const GngMatrix& modelview) override;
    void computeBound() override;

    // The strips a frame draws (bottom, top, bottom, top ... in ribbon coordinates), the
    // closing piece last; p is the aircraft's reference point in ribbon coordinates.
    std::vector<std::vector<BtkVec3d>> strips(const BtkVec3d& p) const;
    // The aircraft's position, at the band's bottom, in ribbon coordinates.
    BtkVec3d referencePoint() const;
    // The drawing colour: the viewed aircraft's band is more opaque.
    void drawColour(float rgba[4]) const;

    VntAircraft* aircraft = nullptr;
    const VntFlightContext* flight = nullptr; // the viewed aircraft and the render origin
    BtkVec3d origin; // m, earth-centred, of the first fix
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int pairsPerSegment = 0;
    int fixesUsed = 0;
    int currentSegment = 0;
    float tmin = 0.0f, tmax = 0.0f; // s of the day
    bool selected = false;
    int widthFactor = 1;
    double altitudeOffset = 0.0; // m
    double width = 2.0; // m
    std::vector<std::vector<VntRibbonPair>> segments;
};
