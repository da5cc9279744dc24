/*
 * Holds and integrates the motion of one aircraft over a spherical earth. The forces last passed
 * to applyForces() become accelerations, which step() turns into velocity, position and attitude
 * before it rebuilds the matrices, angles, air data and pilot values from them. The stages share
 * the member state and read what earlier ones wrote, so their order matters. The setters place the
 * aircraft directly and clear rates or histories that would otherwise leak into the next step.
 */
#include "flight/VntAircraftState.h"

#include "flight/VntAirProperties.h"
#include "flight/VntAirVelocity.h"
#include "flight/VntAircraftMass.h"

#include <cstdio>

namespace {

constexpr double radToDeg = 180.0 / M_PI;
constexpr double degToRad = M_PI / 180.0;

// Clamps each component to +-limit, telling standard error which one hit it.
void limitComponents(BtkVec3d& v, double limit, const char* what)
{
    static const char axes[3] = {'x', 'y', 'z'};
    for (int i = 0; i < 3; ++i) {
        // Each axis is cut on its own, which can turn the vector: (400, 10, 0) with a limit of 300
        // becomes (300, 10, 0).
        if (std::fabs(v[i]) > limit) {
            v[i] = v[i] > 0.0 ? limit : -limit;
            std::fprintf(stderr, "Maximum %s velocity limit reached (%c component)\n", what, axes[i]);
        }
    }
}

} // namespace

// Holds only for unit length; integrateAttitude() normalises for that reason. For a heading of 90
// degrees, w and z are both sqrt(0.5), so m[0][0] is 0 and m[1][0] is 1: the nose points east.
VntFrameMatrix VntFrameMatrix::fromQuaternion(const VntQuaternion& q)
{
    VntFrameMatrix r;
    r.m[0][0] = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    r.m[0][1] = 2.0 * (q.x * q.y - q.w * q.z);
    r.m[0][2] = 2.0 * (q.x * q.z + q.w * q.y);
    r.m[1][0] = 2.0 * (q.x * q.y + q.w * q.z);
    r.m[1][1] = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
    r.m[1][2] = 2.0 * (q.y * q.z - q.w * q.x);
    r.m[2][0] = 2.0 * (q.x * q.z - q.w * q.y);
    r.m[2][1] = 2.0 * (q.y * q.z + q.w * q.x);
    r.m[2][2] = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);
    return r;
}

BtkVec3d VntAircraftState::earthCentredOf(double latitudeDeg, double longitudeDeg, double altitudeM)
{
    const double lat = latitudeDeg * degToRad, lon = longitudeDeg * degToRad;
    const double r = altitudeM + earthRadius, cLat = std::cos(lat);
    return {r * cLat * std::cos(lon), r * cLat * std::sin(lon), r * std::sin(lat)};
}

GngMatrixd VntAircraftState::getFrame(Frame frame) const
{
    // The order must match the Frame enumerators, since the enum value is the index.
    const VntFrameMatrix* frames[] = {&bodyToLocal, &localToBody, &earthToLocal, &localToEarth, &earthToBody, &bodyToEarth};
    const bool geographic = frame == Frame::earthToLocal || frame == Frame::localToEarth;
    const VntFrameMatrix& f = *frames[static_cast<int>(frame)];
    GngMatrixd m;
    // Turns rows into columns: row 1, column 2 lands in element 4 * 2 + 1 = 9. The elements
    // outside the 3x3 part stay as the matrix was constructed.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[4 * c + r] = f.m[r][c];
    m.kind = geographic ? GngKind::rotation : 0xffu;
    return m;
}

VntAircraftState::VntAircraftState()
{
    reset();
}

void VntAircraftState::reset()
{
    // This combines the attitude with whatever earthToLocal held before, which is why
    // updateBodyFrames() runs again after setGeoFrame() below.
    setAttitude(0.0, 0.0, 0.0);
    latitude = longitude = altitude = 0.0;
    latitudeRate = longitudeRate = altitudeRate = 0.0;
    previousLatitudeRate = previousLongitudeRate = previousAltitudeRate = 0.0;
    setGeoFrame(0.0, 0.0);
    updateBodyFrames();
    bodyVelocity = BtkVec3d();
    speed = speedSquared = trueAirspeed = 0.0;
    localVelocity = transformVector(bodyToLocal, bodyVelocity);
    bodyRates = bodyAcceleration = localAcceleration = previousLocalAcceleration = BtkVec3d();
    angularAcceleration = previousAngularAcceleration = BtkVec3d();
    attitudeRate = previousAttitudeRate = VntQuaternion(0.0, 0.0, 0.0, 0.0);
    varioFilter.tau = 1.0;
    varioAverageFilter.tau = 30.0;
    glideRatioFilter.tau = 0.5;
    varioFilter.value = varioAverageFilter.value = 0.0;
    vario = varioAverage = glideRatio = airspeedRate = airmassVerticalSpeed = 0.0;
    // Marks that there is no earlier airspeed, so updateEnergy() starts with an acceleration of 0.
    previousAirspeed = -9999.0;
}

void VntAircraftState::setPosition(double latitudeDeg, double longitudeDeg, double altitudeM)
{
    latitude = latitudeDeg;
    longitude = longitudeDeg;
    // Has to be stored before setGeoFrame(), which takes the height for earthPosition from the
    // member.
    altitude = altitudeM;
    latitudeRate = longitudeRate = altitudeRate = 0.0;
    previousLatitudeRate = previousLongitudeRate = previousAltitudeRate = 0.0;
    setGeoFrame(latitudeDeg, longitudeDeg);
}

// Call it after setPosition(): the earth-body matrices are built from the earthToLocal of that
// moment.
void VntAircraftState::setAttitude(double headingRad, double pitchRad, double rollRad)
{
    heading = headingRad;
    pitch = pitchRad;
    roll = rollRad;
    attitude = VntQuaternion::fromEuler(headingRad, pitchRad, rollRad);
    updateBodyFrames();
    attitudeRate = previousAttitudeRate = VntQuaternion(0.0, 0.0, 0.0, 0.0);
    angularAcceleration = BtkVec3d();
}

// The attitude must be set first, since it gives the local velocity its direction. No wind enters
// here; the airspeed equals the ground speed until step() computes the air data.
void VntAircraftState::setAirspeed(double speedMs)
{
    speed = trueAirspeed = speedMs;
    speedSquared = speedMs * speedMs;
    bodyVelocity = {speedMs, 0.0, 0.0};
    latitudeRate = longitudeRate = altitudeRate = 0.0;
    previousLatitudeRate = previousLongitudeRate = previousAltitudeRate = 0.0;
    localVelocity = transformVector(bodyToLocal, bodyVelocity);
    localAcceleration = previousLocalAcceleration = BtkVec3d();
    angularAcceleration = previousAngularAcceleration = BtkVec3d();
    bodyRates = BtkVec3d();
}

// Leaves localVelocity alone, which is what step() integrates and converts back into bodyVelocity.
// setFrames() carries a velocity set here over to it.
void VntAircraftState::setBodyVelocity(const BtkVec3d& velocity)
{
    bodyVelocity = velocity;
    speed = velocity.length();
}

void VntAircraftState::setAirVelocity(const BtkVec3d& velocity)
{
    airVelocity = velocity;
    trueAirspeed = velocity.length();
}

// Without a terrain it returns the elevation of the last query.
double VntAircraftState::getTerrainElevation(VntTerrainSurface* terrain)
{
    if (terrain)
        terrain->queryGround(latitude, longitude, terrainQuery);
    return terrainQuery.elevation;
}

// The rows of earthToLocal are the north, east and down unit vectors in earth-centred axes. At 0N
// 0E they are (0, 0, 1), (0, 1, 0) and (-1, 0, 0). The arguments are not stored as the position.
void VntAircraftState::setGeoFrame(double latitudeDeg, double longitudeDeg)
{
    const double lat = latitudeDeg * degToRad, lon = longitudeDeg * degToRad;
    const double sLat = std::sin(lat), cLat = std::cos(lat), sLon = std::sin(lon), cLon = std::cos(lon);
    double(&e)[3][3] = earthToLocal.m;
    e[0][0] = -sLat * cLon; // north
    e[0][1] = -sLat * sLon;
    e[0][2] = cLat;
    e[1][0] = -sLon; // east
    e[1][1] = cLon;
    e[1][2] = 0.0;
    e[2][0] = -cLat * cLon; // down
    e[2][1] = -cLat * sLon;
    e[2][2] = -sLat;
    localToEarth = earthToLocal.transposed();
    // earthCentredOf(latitudeDeg, longitudeDeg, altitude) from the sines and cosines above
    const double r = altitude + earthRadius;
    earthPosition = {r * cLat * cLon, r * cLat * sLon, r * sLat};
}

void VntAircraftState::setFrames(double latitudeDeg, double longitudeDeg, double altitudeM, double headingRad,
                                 double pitchRad, double rollRad)
{
    setPosition(latitudeDeg, longitudeDeg, altitudeM);
    setAttitude(headingRad, pitchRad, rollRad);
    // Needs the matrices that setAttitude() has just rebuilt.
    localVelocity = transformVector(bodyToLocal, bodyVelocity);
    // Adding a full turn brings a heading of -pi/2 to 270 degrees, and 2 pi comes out as 0.
    noseHeading = std::fmod(headingRad * radToDeg + 360.0, 360.0);
}

// The attitude matrices come first, as the earth-body product uses localToBody. step() calls the
// two halves apart because the position is final only some stages after the attitude.
void VntAircraftState::updateBodyFrames()
{
    updateAttitudeFrames();
    updateEarthBodyFrames();
}

void VntAircraftState::updateAttitudeFrames()
{
    bodyToLocal = VntFrameMatrix::fromQuaternion(attitude);
    localToBody = bodyToLocal.transposed();
}

void VntAircraftState::updateEarthBodyFrames()
{
    // Applied from right to left: earth to local, then local to body.
    earthToBody = localToBody * earthToLocal;
    bodyToEarth = earthToBody.transposed();
}

void VntAircraftState::shiftPoint(const BtkVec3d& offset, const BtkVec3d& velocity)
{
    const double r = altitude + earthRadius;
    // The offset is an arc on a circle of radius r: 1 m north near the ground is about 0.000009
    // degrees.
    latitude += offset.x / r * radToDeg;
    const double cosLat = std::cos(latitude * degToRad);
    // Circles of latitude shrink with the cosine, so at 60 degrees north 1 m east spans twice the
    // longitude it does at the equator. Where the cosine is 0 the longitude stays, avoiding a
    // division by 0.
    if (cosLat != 0.0)
        longitude += offset.y / (r * cosLat) * radToDeg;
    // The offset's z points down, the altitude up.
    altitude -= offset.z;
    localVelocity += velocity;
}

void VntAircraftState::applyForces(const BtkVec3d& force, const BtkVec3d& moment, const VntAircraftMass& mass)
{
    centreOfGravity = mass.centreOfGravity;
    localAcceleration = transformVector(bodyToLocal, force) / mass.totalMass;
    // Gravity is added here, so the force passed in must not contain the weight. The total mass
    // must not be 0.
    localAcceleration.z += gravity;
    const double p = bodyRates.x, q = bodyRates.y, r = bodyRates.z;
    const double ixx = mass.ixx, iyy = mass.iyy, izz = mass.izz;
    // Euler's equations for principal axes: the rate products couple the axes through the
    // differences of the moments of inertia, and products of inertia do not enter. All three
    // moments must be nonzero.
    angularAcceleration = {(q * r * (iyy - izz) + moment.x) / ixx, (p * r * (izz - ixx) + moment.y) / iyy,
                           (p * q * (ixx - iyy) + moment.z) / izz};
    const double u = bodyVelocity.x, v = bodyVelocity.y, w = bodyVelocity.z;
    bodyAcceleration = transformVector(localToBody, localAcceleration) + BtkVec3d(w * q - v * r, u * r - w * p, v * p - u * q);
}

void VntAircraftState::integrateVelocity(double h)
{
    // Second-order Adams-Bashforth, with h half the time step. For a steady 2 m/s^2 and dt = 0.01
    // this gives (6 - 2) * 0.005 = 0.02 m/s, which is a * dt.
    localVelocity += (localAcceleration * 3.0 - previousLocalAcceleration) * h;
    previousLocalAcceleration = localAcceleration;
    limitComponents(localVelocity, maximumVelocity, "linear");
}

void VntAircraftState::integrateRates(double h)
{
    bodyRates += (angularAcceleration * 3.0 - previousAngularAcceleration) * h;
    // Saved only after the sum above has used the older value.
    previousAngularAcceleration = angularAcceleration;
    limitComponents(bodyRates, maximumRate, "rotational");
}

void VntAircraftState::integratePosition(double h)
{
    const double r = altitude + earthRadius;
    latitudeRate = localVelocity.x / r;
    const double cosLat = std::cos(latitude * degToRad);
    if (cosLat != 0.0)
        longitudeRate = localVelocity.y / (r * cosLat);
    altitudeRate = -localVelocity.z;
    latitude += (latitudeRate + previousLatitudeRate) * h * radToDeg;
    longitude += (longitudeRate + previousLongitudeRate) * h * radToDeg;
    altitude += (altitudeRate + previousAltitudeRate) * h;
    previousLatitudeRate = latitudeRate;
    previousLongitudeRate = longitudeRate;
    previousAltitudeRate = altitudeRate;
}

void VntAircraftState::integrateAttitude(double h)
{
    attitudeRate = attitude.rate(bodyRates.x, bodyRates.y, bodyRates.z);
    attitude += (attitudeRate + previousAttitudeRate) * h;
    previousAttitudeRate = attitudeRate;
    // Adding a rate changes the quaternion's length, and without this the matrices would gradually
    // stop being pure rotations.
    attitude.normalize();
}

// Reads the angles from localToBody, so updateAttitudeFrames() has to run first.
void VntAircraftState::updateEulerAngles()
{
    const double(&b)[3][3] = localToBody.m;
    pitch = std::asin(-b[0][2]);
    heading = b[0][0] == 0.0 ? 0.0 : std::atan2(b[0][1], b[0][0]);
    // atan2 gives -pi to pi; a nose pointing west comes out as -pi/2 and becomes 3 pi/2.
    if (heading < 0.0)
        heading += 2.0 * M_PI;
    roll = b[2][2] == 0.0 ? 0.0 : std::atan2(b[1][2], b[2][2]);
}

void VntAircraftState::updateAirData(VntAtmosphere* atmosphere)
{
    // The wind lookup takes terrainQuery, so step() queries the ground beforehand.
    const BtkVec3d wind = Vnt::airVelocityAt(atmosphere, latitude, longitude, altitude, terrainQuery);
    airmassVerticalSpeed = -wind.z;
    airVelocity = bodyVelocity - transformVector(localToBody, wind);
    trueAirspeed = airVelocity.length();
    // Below 0.3 m/s the angles are set to 0, because the tiny components would make them jump
    // about. For an air velocity of (30, 0, 3), alpha is atan2(3, 30), about 5.7 degrees.
    beta = trueAirspeed >= 0.3 ? std::asin(airVelocity.y / trueAirspeed) : 0.0;
    alpha = std::fabs(airVelocity.x) >= 0.3 ? std::atan2(airVelocity.z, airVelocity.x) : 0.0;
}

void VntAircraftState::updateHeading(double dt)
{
    const double a = bodyToLocal.m[0][0], b = bodyToLocal.m[1][0];
    // a and b are the north and east parts of the nose direction. With a vertical nose both are 0
    // and the last heading is kept. The arc cosine covers only 0 to 180 degrees, so a nose west of
    // north is mirrored: a = 0, b = -1 gives 90, then 270.
    if (a != 0.0 || b != 0.0) {
        noseHeading = std::acos(a / std::sqrt(a * a + b * b)) * radToDeg;
        if (b < 0.0)
            noseHeading = 360.0 - noseHeading;
    }
    // Takes the short way through north: from 359 to 1 degree the difference is -358, which
    // becomes +2. With no earlier heading the turn counts as 0.
    double d = previousNoseHeading == -999.0 ? 0.0 : noseHeading - previousNoseHeading;
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    // A zero step (a paused or placed aircraft) turns at no rate rather than at 0/0.
    turnRate = dt > 0.0 ? d / dt : 0.0;
    previousNoseHeading = noseHeading;
}

void VntAircraftState::updateEnergy(double dt, VntAtmosphere* atmosphere)
{
    indicatedAirspeed = Vnt::airDensityRatioSqrtAt(atmosphere, altitude) * trueAirspeed;
    if (dt > 0.0) {
        const double previous = previousAirspeed == -9999.0 ? trueAirspeed : previousAirspeed;
        airspeedRate = (trueAirspeed - previous) / dt;
    } else {
        airspeedRate = 0.0;
    }
    previousAirspeed = trueAirspeed;
    // Rate of change of height plus v^2 / 2g, so trading speed for height cancels out: at 30 m/s,
    // losing 1 m/s^2 gives -3.06 m/s, which a climb of 3.06 m/s balances. trueAirspeed must
    // already be that of this step.
    const double energyRate = trueAirspeed * airspeedRate / gravity - localVelocity.z;
    vario = varioFilter.step(energyRate, dt);
    varioAverage = varioAverageFilter.step(energyRate, dt);
    // Only a sinking aircraft has a ratio, which also keeps the divisor above 0: 30 m/s over
    // ground at a vario of -1 feeds 30 to the filter.
    if (vario < 0.0) {
        const double groundSpeed = std::sqrt(localVelocity.x * localVelocity.x + localVelocity.y * localVelocity.y);
        glideRatio = glideRatioFilter.step(groundSpeed / -vario, dt);
    } else {
        glideRatio = 0.0;
    }
}

void VntAircraftState::step(double dt, VntAtmosphere* atmosphere, VntTerrainSurface* terrain)
{
    // The integrators expect half the step, since their weighted sums add up to two rates.
    const double h = dt / 2.0;
    // The forces accelerate the centre of gravity: integrate its motion, then carry the
    // reference point back with the new attitude and rates (the lever arm's omega x r and
    // omega x (omega x r) terms follow from that).
    const bool offset = centreOfGravity != BtkVec3d();
    if (offset)
        shiftPoint(centreOfGravityOffset(), centreOfGravityVelocity());
    integrateVelocity(h);
    integrateRates(h);
    integratePosition(h);
    integrateAttitude(h);
    // Must precede the shift back, which has to use the new attitude; with the old one the
    // reference point would not swing around the centre of gravity.
    updateAttitudeFrames();
    if (offset)
        shiftPoint(-centreOfGravityOffset(), -centreOfGravityVelocity());
    // Waits until the position is that of the reference point again, as earthPosition is taken
    // from it.
    setGeoFrame(latitude, longitude);
    if (terrain)
        terrain->queryGround(latitude, longitude, terrainQuery);
    updateEarthBodyFrames();
    updateEulerAngles();
    // Derived from the integrated and limited local velocity, so anything written to bodyVelocity
    // between steps is replaced here.
    bodyVelocity = transformVector(localToBody, localVelocity);
    speedSquared = bodyVelocity.length2();
    speed = std::sqrt(speedSquared);
    updateAirData(atmosphere);
    updateHeading(dt);
    updateEnergy(dt, atmosphere);
}
