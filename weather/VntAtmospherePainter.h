// Where the atmosphere draws: its fog and the debug shapes of thermal cores, so that the
// weather stays free of GL and testable without a context. The renderer gives the GL form.
#pragma once

#include "base/BtkVec3d.h"

#include <vector>

// Triangle strips and triangles in a local north-east-down frame (m).
struct VntLocalShape
{
    std::vector<std::vector<BtkVec3d>> strips;
    std::vector<BtkVec3d> triangles; // three vertices each
};

class VntAtmospherePainter
{
public:
    virtual ~VntAtmospherePainter() = default;

    // Exponential-squared fog of this density (1/m), fastest hint.
    virtual void setFog(float density) = 0;
    // The shape in the local frame at (latitude, longitude) (degrees), whose origin lies at
    // `origin` (earth-centred, m, relative to the eye), blended in the colour.
    virtual void drawLocalShape(const BtkVec3d& origin, double latitude, double longitude, const float* rgba,
                                const VntLocalShape& shape) = 0;
};
