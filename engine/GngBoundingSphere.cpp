/*
 * Grows and moves bounding spheres. Both operations keep the result large enough to enclose what
 * it held, and radius 0 stands for empty throughout.
 */
#include "engine/GngBoundingSphere.h"

#include <algorithm>
#include <cmath>

void GngBoundingSphere::merge(const GngBoundingSphere& other)
{
    if (radius == 0) {
        *this = other;
        return;
    }
    if (other.radius == 0)
        return;
    float dx = other.centre[0] - centre[0], dy = other.centre[1] - centre[1], dz = other.centre[2] - centre[2];
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (radius >= other.radius + d)
        return;
    if (other.radius >= radius + d) {
        *this = other;
        return;
    }
    // The new sphere spans both far sides. Radius 1 at x = 0 and radius 1 at x = 4 give d = 4, r =
    // 3, k = 0.5 and a centre at x = 2. d is not 0 here, since concentric spheres returned above.
    float r = (radius + d + other.radius) / 2;
    float k = (r - radius) / d;
    centre[0] += k * dx;
    centre[1] += k * dy;
    centre[2] += k * dz;
    radius = r;
}

void GngBoundingSphere::transform(const GngMatrix& matrix)
{
    const float* m = matrix.m;
    float x = centre[0], y = centre[1], z = centre[2];
    float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    centre[0] = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
    centre[1] = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
    centre[2] = (m[2] * x + m[6] * y + m[10] * z + m[14]) / w;
    float longest = 0;
    // Compares squared lengths and takes one root at the end: a scale of 2, 1, 1 gives 4, 1, 1, so
    // the radius doubles.
    for (int c = 0; c < 3; ++c)
        longest = std::max(longest, m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
    radius *= std::sqrt(longest);
}
