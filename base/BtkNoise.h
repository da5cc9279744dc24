// Two-dimensional gradient noise (Perlin's reference noise2) for generated textures.
#pragma once

#include "base/BtkVec3d.h"

// Table size, a power of two from 1 to 256; the tables are rebuilt before the next use
// (which reseeds the process-wide random generator with 30757).
void setPerlinNoiseSize(int size);
double perlinNoise2(double x, double y);
inline double perlinNoise2(const BtkVec3d& point) { return perlinNoise2(point.x, point.y); }
