/*
 * Stateless formulas whose results are clamped to fixed bounds.
 */
#include "sim/VntRenderRules.h"

#include <algorithm>
#include <cmath>

namespace VntRenderRules {

double horizonDistance(double height)
{
    const double h = std::max(50.0, height);
    return std::sqrt((h + earthRadius) * h);
}

double nearPlane(bool insideView, double cameraDistance, double boundRadius)
{
    // Outside, an eye 10.7 m from a body of radius 10 m gives 0.7 m; closer in, the 0.5 m floor
    // holds.
    double value = insideView ? 1.0 : std::min(1.0, cameraDistance - boundRadius);
    return std::max(0.5, value);
}

double farPlane(double horizon, double nearPlane)
{
    double value = std::max(minimumFar, horizon);
    return nearPlane > value ? 2.0 * nearPlane : value;
}

double lightScale(double elevationDeg)
{
    return std::clamp(elevationDeg / 20.0 + 0.9, 0.1, 1.0);
}

double glareFactor(double elevationDeg)
{
    return std::clamp(elevationDeg * 0.5, 0.0, 1.0);
}

int fogVertex(double azimuthDeg, int segments, int ringStart)
{
    // With 36 segments, 95 degrees gives 9; 360 gives 36, which the clamp brings back to 35.
    int j = int(segments * azimuthDeg / 360.0);
    return ringStart + std::clamp(j, 0, std::max(0, segments - 1));
}

} // namespace VntRenderRules
