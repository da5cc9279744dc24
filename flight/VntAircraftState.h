// Stand-in for the aircraft's rigid-body state until the integrator lands: only the fields
// the force generators, mass model and gear read, with their names, units and frames.
// Frames: body x forward, y right wing, z down; local north-east-down; earth-centred x to
// (0N, 0E), y to (0N, 90E), z to the north pole on a sphere of radius 6378000 m.
#pragma once

#include "base/BtkVec3d.h"
#include "flight/VntTerrainSurface.h"

// A rotation between two frames, row-major (stand-in for the 4x4 engine matrix).
struct VntFrameMatrix
{
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    VntFrameMatrix transposed() const
    {
        VntFrameMatrix t;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t.m[r][c] = m[c][r];
        return t;
    }
    VntFrameMatrix operator*(const VntFrameMatrix& o) const
    {
        VntFrameMatrix p;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.m[r][c] = m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c];
        return p;
    }
};

// The frame matrices are rotations, so points and vectors transform alike.
inline BtkVec3d transformVector(const VntFrameMatrix& a, const BtkVec3d& v)
{
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}
inline BtkVec3d transformPoint(const VntFrameMatrix& a, const BtkVec3d& p) { return transformVector(a, p); }

class VntAircraftState
{
public:
    VntAircraftState() { setFrames(0.0, 0.0, 0.0, 0.0, 0.0, 0.0); }

    // Places the state at a latitude and longitude (degrees) and altitude (m) with a
    // heading, pitch and roll (radians) and rebuilds the six frame matrices.
    void setFrames(double latitudeDeg, double longitudeDeg, double altitudeM, double headingRad,
                   double pitchRad, double rollRad);

    double latitude = 0.0;  // deg
    double longitude = 0.0; // deg
    double altitude = 0.0;  // m above the sphere
    BtkVec3d earthPosition{6378000.0, 0.0, 0.0}; // m, earth-centred
    BtkVec3d bodyVelocity;  // m/s over ground, body axes
    BtkVec3d localVelocity; // m/s over ground, north-east-down
    BtkVec3d bodyRates;     // rad/s, body axes (p, q, r)
    BtkVec3d airVelocity;   // m/s relative to the air, body axes
    double trueAirspeed = 0.0; // m/s, length of airVelocity
    double alpha = 0.0;     // rad, angle of attack
    double beta = 0.0;      // rad, sideslip
    double noseHeading = 0.0; // deg, clockwise from north

    VntFrameMatrix bodyToLocal, localToBody;
    VntFrameMatrix earthToLocal, localToEarth;
    VntFrameMatrix earthToBody, bodyToEarth;

    VntSurfaceQuery terrainQuery; // the terrain point under the aircraft
};

inline void VntAircraftState::setFrames(double latitudeDeg, double longitudeDeg, double altitudeM,
                                        double headingRad, double pitchRad, double rollRad)
{
    const double lat = latitudeDeg * M_PI / 180.0, lon = longitudeDeg * M_PI / 180.0;
    latitude = latitudeDeg;
    longitude = longitudeDeg;
    altitude = altitudeM;
    const double r = altitudeM + 6378000.0;
    earthPosition = {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
    earthToLocal.m[0][0] = -std::sin(lat) * std::cos(lon);
    earthToLocal.m[0][1] = -std::sin(lat) * std::sin(lon);
    earthToLocal.m[0][2] = std::cos(lat);
    earthToLocal.m[1][0] = -std::sin(lon);
    earthToLocal.m[1][1] = std::cos(lon);
    earthToLocal.m[1][2] = 0.0;
    earthToLocal.m[2][0] = -std::cos(lat) * std::cos(lon);
    earthToLocal.m[2][1] = -std::cos(lat) * std::sin(lon);
    earthToLocal.m[2][2] = -std::sin(lat);
    localToEarth = earthToLocal.transposed();
    // body -> local: heading about down, then pitch about y, then roll about x
    const double cp = std::cos(headingRad), sp = std::sin(headingRad);
    const double ct = std::cos(pitchRad), st = std::sin(pitchRad);
    const double cf = std::cos(rollRad), sf = std::sin(rollRad);
    bodyToLocal.m[0][0] = ct * cp;
    bodyToLocal.m[0][1] = sf * st * cp - cf * sp;
    bodyToLocal.m[0][2] = cf * st * cp + sf * sp;
    bodyToLocal.m[1][0] = ct * sp;
    bodyToLocal.m[1][1] = sf * st * sp + cf * cp;
    bodyToLocal.m[1][2] = cf * st * sp - sf * cp;
    bodyToLocal.m[2][0] = -st;
    bodyToLocal.m[2][1] = sf * ct;
    bodyToLocal.m[2][2] = cf * ct;
    localToBody = bodyToLocal.transposed();
    earthToBody = localToBody * earthToLocal;
    bodyToEarth = earthToBody.transposed();
    noseHeading = std::fmod(headingRad * 180.0 / M_PI + 360.0, 360.0);
    localVelocity = transformVector(bodyToLocal, bodyVelocity);
}
