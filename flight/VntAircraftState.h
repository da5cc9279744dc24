// The rigid-body state of one aircraft on a spherical earth and its time integrator: the
// geodetic position, the attitude as a unit quaternion with the rotation matrices between
// body, local and earth-centred axes, the velocities, rates and accelerations, the air data
// the aerodynamic models need and the values the pilot sees (heading, turn rate,
// total-energy vario, glide ratio). Forces are computed elsewhere: per physics sub-step
// the aircraft calls step(), computes its parts' forces at the new state and hands the
// totals to applyForces(), whose accelerations the next step() integrates.
//
// Frames: body x forward, y right wing, z down; local north-east-down at the aircraft;
// earth-centred x to (0N, 0E), y to (0N, 90E), z to the north pole on a sphere of radius
// 6378000 m. The body-to-local rotation is heading about down, pitch about the new y,
// then roll about body x. All physics in SI units; degrees only where a field says so.
//
// The position and velocities are those of the body origin, the reference point to which
// every part's position refers; the forces move the centre of gravity, which step()
// integrates and from which it carries the reference point back through the attitude, so
// that the motion does not depend on where the reference point lies.
#pragma once

#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "flight/VntQuaternion.h"
#include "base/VntTerrainSurface.h"
#include "engine/GngMatrixd.h"

#include <cmath>
#include <cstdint>

class VntAircraftMass;
class VntAtmosphere;

// A rotation between two frames, row-major: every frame matrix of the state is one, so a
// 3x3 keeps the sub-step cheap (no translation, no projective row).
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
    // Rotation of a unit quaternion.
    static VntFrameMatrix fromQuaternion(const VntQuaternion& q);
};

// The frame matrices are rotations, so points and vectors transform alike.
inline BtkVec3d transformVector(const VntFrameMatrix& a, const BtkVec3d& v)
{
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}
inline BtkVec3d transformPoint(const VntFrameMatrix& a, const BtkVec3d& p) { return transformVector(a, p); }

// A point on or over the sphere of the earth-centred frame.
struct VntGeoPoint
{
    double latitude = 0.0;  // deg, north positive
    double longitude = 0.0; // deg, east positive
    double altitude = 0.0;  // m above the sphere
};

class VntAircraftState
{
public:
    static constexpr double earthRadius = 6378000.0; // m
    static constexpr double gravity = 9.80665;       // m/s^2
    static constexpr double maximumVelocity = 300.0; // m/s per local component
    static constexpr double maximumRate = 31.4;      // rad/s per body component

    // The six frames as a GngMatrixd takes them.
    enum class Frame { bodyToLocal, localToBody, earthToLocal, localToEarth, earthToBody, bodyToEarth };

    // Earth-centred point (m) and geodetic point of each other on the sphere.
    static VntGeoPoint geoPointOf(const BtkVec3d& earthCentred)
    {
        // inline: every aero panel converts its own position each sub-step
        const double r = earthCentred.length();
        VntGeoPoint g;
        g.latitude = 90.0 - std::acos(earthCentred.z / r) * (180.0 / M_PI);
        g.longitude = std::atan2(earthCentred.y, earthCentred.x) * (180.0 / M_PI);
        g.altitude = r - earthRadius;
        return g;
    }
    static BtkVec3d earthCentredOf(double latitudeDeg, double longitudeDeg, double altitudeM);

    VntAircraftState();

    void reset();
    // Degrees, degrees, metres. Zeroes the position rates; the body-earth matrices follow
    // with the next setAttitude() or step().
    void setPosition(double latitudeDeg, double longitudeDeg, double altitudeM);
    // Radians. Rebuilds the attitude and the four matrices that depend on it.
    void setAttitude(double headingRad, double pitchRad, double rollRad);
    // Flying straight along the body x axis at this speed (m/s), all histories cleared.
    void setAirspeed(double speedMs);
    void setBodyVelocity(const BtkVec3d& velocity);
    void setAirVelocity(const BtkVec3d& velocity);
    void setIndicatedAirspeed(double speedMs) { indicatedAirspeed = speedMs; }
    // Queries the terrain under the aircraft into terrainQuery; metres.
    double getTerrainElevation(VntTerrainSurface* terrain);
    // Degrees. Rebuilds earthToLocal, localToEarth and earthPosition at the stored altitude.
    void setGeoFrame(double latitudeDeg, double longitudeDeg);
    // Placement in one call: setPosition, setAttitude, then the local velocity and nose
    // heading from the body velocity.
    void setFrames(double latitudeDeg, double longitudeDeg, double altitudeM, double headingRad,
                   double pitchRad, double rollRad);

    // The frame as the visuals, cameras and instruments take it: 4x4 in column order, kind
    // rotation (1) for the geographic frames and 0xff for the attitude's.
    GngMatrixd getFrame(Frame frame) const;
    // Earth-centred (m) and geodetic position of a point given in body axes (m).
    BtkVec3d earthPointOf(const BtkVec3d& bodyPoint) const
    {
        return earthPosition + transformPoint(bodyToEarth, bodyPoint);
    }
    VntGeoPoint geoPointOfBody(const BtkVec3d& bodyPoint) const { return geoPointOf(earthPointOf(bodyPoint)); }

    // Force (N) and moment (N m about the centre of gravity), body axes. Keeps the mass
    // model's centre of gravity for the following step().
    void applyForces(const BtkVec3d& force, const BtkVec3d& moment, const VntAircraftMass& mass);
    // Advances the state by dt seconds; terrain may be null (no terrain query).
    void step(double dt, VntAtmosphere* atmosphere, VntTerrainSurface* terrain);

    double latitude = 0.0;  // deg, north positive
    double longitude = 0.0; // deg, east positive
    double altitude = 0.0;  // m above the sphere
    BtkVec3d earthPosition{earthRadius, 0.0, 0.0}; // m, earth-centred
    BtkVec3d bodyVelocity;  // m/s over ground, body axes
    BtkVec3d airVelocity;   // m/s through the air, body axes
    BtkVec3d localVelocity; // m/s over ground, north-east-down
    BtkVec3d bodyRates;     // rad/s, body axes (p, q, r)
    double speed = 0.0;        // m/s
    double speedSquared = 0.0; // m^2/s^2
    double trueAirspeed = 0.0; // m/s
    double alpha = 0.0;        // rad
    double beta = 0.0;         // rad
    double latitudeRate = 0.0, longitudeRate = 0.0; // rad/s, of the centre of gravity
    double altitudeRate = 0.0;                      // m/s, up positive, of the centre of gravity
    double previousLatitudeRate = 0.0, previousLongitudeRate = 0.0, previousAltitudeRate = 0.0;
    double indicatedAirspeed = 0.0;      // m/s
    double noseHeading = 0.0;            // deg, 0..360 clockwise from north
    double previousNoseHeading = -999.0; // deg, -999 while there is none
    double turnRate = 0.0;               // deg/s
    BtkVec3d bodyAcceleration;           // m/s^2, body axes
    BtkVec3d localAcceleration;          // m/s^2 of the centre of gravity over ground, gravity included
    BtkVec3d previousLocalAcceleration;  // m/s^2, Adams-Bashforth history
    BtkVec3d angularAcceleration;        // rad/s^2, body axes
    BtkVec3d previousAngularAcceleration;
    double roll = 0.0, pitch = 0.0, heading = 0.0; // rad; heading 0..2pi

    VntFrameMatrix bodyToLocal, localToBody;
    VntFrameMatrix earthToLocal, localToEarth;
    VntFrameMatrix earthToBody, bodyToEarth;

    VntSurfaceQuery terrainQuery; // the terrain point under the aircraft
    VntQuaternion attitude;       // body -> local
    VntQuaternion attitudeRate{0.0, 0.0, 0.0, 0.0};
    VntQuaternion previousAttitudeRate{0.0, 0.0, 0.0, 0.0};
    double previousAirspeed = -9999.0; // m/s, -9999 while there is none
    double airspeedRate = 0.0;         // m/s^2
    double vario = 0.0;                // m/s, total energy, up positive
    double varioAverage = 0.0;         // m/s
    double glideRatio = 0.0;           // 0 while not sinking
    VntLowPass varioFilter;            // 1 s
    VntLowPass varioAverageFilter;     // 30 s
    VntLowPass glideRatioFilter;       // 0.5 s
    double airmassVerticalSpeed = 0.0; // m/s, up positive
    BtkVec3d centreOfGravity;          // m, body axes, from the reference point (last applyForces)

protected:
    // The pieces of step() that the aircraft not moved by forces (replayed, other players')
    // reuse for their own kinematics.
    void updateBodyFrames();
    void updateAttitudeFrames();
    void updateEarthBodyFrames();
    // Moves the position by a local north-east-down offset (m) and the velocity by a local
    // velocity (m/s): from the reference point to the centre of gravity and back.
    void shiftPoint(const BtkVec3d& offset, const BtkVec3d& velocity);
    // Offset (m) and velocity (m/s) of the centre of gravity relative to the reference point,
    // local axes, at the present attitude and rates.
    BtkVec3d centreOfGravityOffset() const { return transformVector(bodyToLocal, centreOfGravity); }
    BtkVec3d centreOfGravityVelocity() const { return transformVector(bodyToLocal, bodyRates.cross(centreOfGravity)); }
    void integrateVelocity(double h);
    void integrateRates(double h);
    void integratePosition(double h);
    void integrateAttitude(double h);
    void updateEulerAngles();
    void updateAirData(VntAtmosphere* atmosphere);
    void updateHeading(double dt);
    void updateEnergy(double dt, VntAtmosphere* atmosphere);
};
