/*
 * Holds separate numeric helpers, two of which keep state between calls: gaussRandom saves the
 * second value of each pair it makes, and geoToCartesian overwrites the global renderOrigin as
 * well as returning its z.
 */
#include "base/BtkMath.h"

#include "base/BtkRandom.h"

#include <cmath>

namespace Btk {
BtkVec3d renderOrigin;
} // namespace Btk

namespace {
bool gaussCached = false;
double gaussCache = 0.0;
uint32_t gaussGeneration = 0; // seed generation the cached value came from

// Maps the low 15 bits onto -1 to 1, both ends included: 0 gives -1 and 32767 gives 1.
double randomSigned()
{
    return static_cast<float>(Btk::rand() & 0x7FFF) / 32767.0f * 2.0 - 1.0;
}
} // namespace

double gaussRandom()
{
    // A reseed starts the sequence over, also for the value kept from the last pair.
    if (gaussCached && gaussGeneration == Btk::seedGeneration()) {
        gaussCached = false;
        return gaussCache;
    }
    double u1, u2, s;
    do {
        u1 = randomSigned();
        u2 = randomSigned();
        // Keeps only points inside the unit circle; a zero s would put log(0) and a division by
        // zero into f.
        s = u1 * u1 + u2 * u2;
    } while (s >= 1.0 || s == 0.0);
    // For u1 = 0.5 and u2 = -0.5, s is 0.5 and f about 1.665: -0.833 is returned and 0.833 kept.
    double f = std::sqrt(-2.0 * std::log(s) / s);
    gaussCache = u1 * f;
    gaussCached = true;
    gaussGeneration = Btk::seedGeneration();
    return u2 * f;
}

bool circumcenter(const BtkVec3d& p0, const BtkVec3d& p1, const BtkVec3d& p2, BtkVec3d& out)
{
    BtkVec3d d1 = p1 - p0;
    BtkVec3d d2 = p2 - p1;
    if (d1.length2() < 1e-9 || d2.length2() < 1e-9)
        return false;
    BtkVec3d e1 = d1 / d1.length();
    BtkVec3d e2 = d2 / d2.length();
    BtkVec3d n = e1.cross(e2);
    // Also catches p2 equal to p0, which the length tests above miss.
    if (n.length() < 1e-6)
        return false;
    // Three planes: the two perpendicular bisectors and the plane of the points.
    double r1 = e1.dot(p0 + d1 * 0.5);
    double r2 = e2.dot(p1 + d2 * 0.5);
    double r3 = n.dot(p0);
    auto det3 = [](const BtkVec3d& a, const BtkVec3d& b, const BtkVec3d& c) { return a.dot(b.cross(c)); };
    // Rows e1, e2, n; columns by Cramer's rule.
    BtkVec3d c0(e1.x, e2.x, n.x), c1(e1.y, e2.y, n.y), c2(e1.z, e2.z, n.z), r(r1, r2, r3);
    double det = det3(c0, c1, c2);
    // det equals the squared length of n, so this refuses turns at p1 whose sine is below 0.001,
    // well before the test on n does.
    if (std::fabs(det) < 1e-6)
        return false;
    out = BtkVec3d(det3(r, c1, c2) / det, det3(c0, r, c2) / det, det3(c0, c1, r) / det);
    return true;
}

int nearestPowerOfTwo(int n)
{
    if (n <= 1)
        return 1;
    long long lower = 1;
    while (lower * 2 <= n)
        lower *= 2;
    long long upper = lower * 2;
    // For 12 the distances to 8 and 16 are both 4, and the strict comparison picks 16.
    return static_cast<int>((n - lower < upper - n) ? lower : upper);
}

double geoToCartesian(double latitude, double longitude, double altitude)
{
    const double toRad = M_PI / 180.0;
    double r = 6378000.0 + altitude;
    double lat = latitude * toRad, lon = longitude * toRad;
    Btk::renderOrigin = BtkVec3d(r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon),
                                 r * std::sin(lat));
    return Btk::renderOrigin.z;
}
