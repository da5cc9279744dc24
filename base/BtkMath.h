// Small numeric helpers shared across the system.
#pragma once

#include "base/BtkVec3d.h"

// A standard normal random number (polar method over the process-wide generator).
double gaussRandom();

// Centre of the circle through three points; false (out unchanged) when two points
// coincide or the three are collinear.
bool circumcenter(const BtkVec3d& p0, const BtkVec3d& p1, const BtkVec3d& p2, BtkVec3d& out);

// 1 for n <= 1; a tie goes to the larger power (3 gives 4, 6 gives 8, 5 gives 4).
int nearestPowerOfTwo(int n);

namespace Btk {
// Earth-centred point (m) relative to which the scene is drawn.
extern BtkVec3d renderOrigin;
} // namespace Btk

// Stores the earth-centred point of (degrees, degrees, m above the sphere) in the render
// origin and returns its z.
double geoToCartesian(double latitude, double longitude, double altitude);
