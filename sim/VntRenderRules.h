// The numbers of the flight render that follow from the view and the sun: horizon, near
// and far planes, the light and glare scales of a sun elevation, and the sky dome vertex
// whose colour the fog takes.
#pragma once

namespace VntRenderRules {

constexpr double earthRadius = 6378000.0; // m
constexpr double minimumFar = 20100.0;    // m

// Distance (m) to the horizon from a height (m), counted from at least 50 m.
double horizonDistance(double height);
// World near plane (m): 1 inside; outside min(1, eye distance - bounding radius); >= 0.5.
double nearPlane(bool insideView, double cameraDistance, double boundRadius);
// Far plane (m): at least 20100 m and the horizon; twice the near plane when that is farther.
double farPlane(double horizon, double nearPlane);
// Ambient and diffuse scale of the sun light for an elevation in degrees: 0.1 .. 1.
double lightScale(double elevationDeg);
// Glare and lens-flare factor for an elevation in degrees: 0 .. 1.
double glareFactor(double elevationDeg);
// Dome vertex of an azimuth (degrees, 0 .. 360 from north) on the ring that starts at
// ringStart.
int fogVertex(double azimuthDeg, int segments, int ringStart);

} // namespace VntRenderRules
