/*
 * Models the cable as a damped spring between a fixed winch and the glider's hook, with a drum
 * that shortens it. The winch position has to be set before initialize, which derives the first
 * cable end from it. In each sub-step, update measures the stretch, filters the force, checks for
 * release, loads the hook and then turns the drum, whose speed changes the length for the next
 * step. A mirrored winch uses updateCableEnd instead, which follows positions and computes no
 * forces. Both paths leave the cable end, direction and length that updateCableShape,
 * parachuteMatrix and draw work from.
 */
#include "aircraft/VntWinch.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkSimContext.h"
#include "engine/GngNativeIO.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngSceneGL.h"
#include "engine/GngState.h"
#include "engine/GngTransform.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double earthRadius = 6378000.0; // m
constexpr double gravity = 9.80665;       // m/s^2
constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 180.0 / M_PI;
constexpr double slackAllowance = 0.2;    // m, as the tow rope
constexpr double lengthReserve = 200.0;   // m beyond the starting length
constexpr double takeUpSpeed = 0.2777777778; // m/s (1 km/h) of cable while the slack goes
constexpr double startStretch = 0.5;      // m that tell the cable is taut
constexpr double backReleaseAngle = 87.0; // deg below the glider's longitudinal axis
constexpr double doneLength = 2.0;        // m of cable left when the drum has it in
constexpr double releasedPull = 750.0;    // N of the drum once the glider let go
constexpr double unbreakable = 999999.9;  // N
constexpr double parachuteMass = 10.0;    // kg
constexpr double parachuteDrag = 3.0;     // N per (m/s)^2
constexpr double minSpeed = 10.0, maxSpeed = 250.0; // m/s of the target speed
constexpr double mirrorFallSpeed = 20.0;  // m/s of a remote cable end once let go

// A zero vector stays zero instead of being divided by its length; parachuteMatrix tests for that
// result.
BtkVec3d unitOrZero(const BtkVec3d& v)
{
    const double length = v.length();
    return length > 0.0 ? v * (1.0 / length) : BtkVec3d();
}

BtkVec3d earthVelocity(const VntAircraft& a)
{
    return transformVector(a.localToEarth, a.localVelocity);
}

// The model goes under a transform of its own so that draw can place it by setting a matrix. A
// failed read gives null, which draw checks for.
BtkRefPtr<GngTransform> loadModel(GngScene* scene, const std::string& name, const char* failure)
{
    GngNativeIO reader;
    BtkRefPtr<GngGroup> model = reader.read(scene, Btk::dataDir + "/models/" + name, Btk::dataDir + "/textures/", nullptr);
    if (!model) {
        std::fprintf(stderr, "%s\n", failure);
        return nullptr;
    }
    BtkRefPtr<GngTransform> holder = new GngTransform(scene);
    holder->addChild(model.get());
    return holder;
}

} // namespace

VntWinch::VntWinch(GngScene* scene) : GngRenderNode(scene)
{
    forceFilter.tau = 0.05;
    speedController.Kp = 150.0;
    speedController.Ti = 0.5;
    speedController.Td = 0.5;
    speedController.outputMin = 0.0;
    speedController.outputMax = 4000.0;
    points.assign(size_t(segments) + 1, VntRopePoint{0.0f, 0.0f, 0.0f});
    setState(VntTowRope::strandState(GngVec4f(0.7f, 0.7f, 0.7f, 1.0f)).get());
}

VntWinch::~VntWinch() = default;

// Uses a sphere, not an ellipsoid: latitude 0, longitude 0 and altitude 100 give (6378100, 0, 0).
void VntWinch::setPosition(double lat, double lon, double alt)
{
    latitude = lat;
    longitude = lon;
    altitude = alt;
    const double r = earthRadius + alt;
    position = BtkVec3d(r * std::cos(lat * degToRad) * std::cos(lon * degToRad),
                        r * std::cos(lat * degToRad) * std::sin(lon * degToRad), r * std::sin(lat * degToRad));
}

void VntWinch::setEcefPosition(const BtkVec3d& p)
{
    position = p;
    const double r = p.length();
    altitude = r - earthRadius;
    // The arc cosine gives the angle from the pole, hence 90 minus it. The clamp keeps a ratio
    // that rounding pushed past 1 from yielding NaN, and the earth's centre itself gets latitude
    // 0.
    latitude = r > 0.0 ? 90.0 - std::acos(std::clamp(p.z / r, -1.0, 1.0)) * radToDeg : 0.0;
    longitude = std::atan2(p.y, p.x) * radToDeg;
}

// Without a configuration the hook falls back to the origin of the body axes.
BtkVec3d VntWinch::winchHookPoint(const VntAircraft& aircraft)
{
    const BtkVec3d hook = aircraft.config ? aircraft.config->winchHookPosition : BtkVec3d();
    return aircraft.earthPointOf(hook);
}

bool VntWinch::initialize(double length, VntAircraft* glider, const VntOptions* options)
{
    static const VntOptions defaults;
    const VntOptions& o = options ? *options : defaults;
    cableLength = length;
    // A 1200 m cable may grow to 1400 m, unless the length already exceeds the option's maximum,
    // which then becomes the limit. The first update can raise it again.
    maxCableLength = length > o.winch_cable_max_length ? o.winch_cable_max_length : length + lengthReserve;
    cableMetricWeight = o.winch_cable_metric_weight;
    cableMass = cableLength * cableMetricWeight;
    maxForce = o.winch_cable_max_force;
    // At least one segment keeps two points in the strip, one for each end of the cable.
    segments = std::max(o.winch_cable_segments, 1);
    springCoeff = o.winch_cable_spring_coeff;
    dampingCoeff = o.winch_cable_damping_coeff;
    forceFilter.tau = o.winch_cable_filter_time;
    parachuteLength = o.winch_parachute_length;
    points.assign(size_t(segments) + 1, VntRopePoint{0.0f, 0.0f, 0.0f});
    pointCount = 0;
    parachuteOpen = loadModel(scene(), o.winch_parachute_open_model,
                              "VntWinch: couldn't load parachute open visual model!");
    parachuteClosed = loadModel(scene(), o.winch_parachute_closed_model,
                                "VntWinch: couldn't load parachute closed visual model!");
    const BtkVec3d hook = winchHookPoint(*glider);
    const BtkVec3d e = unitOrZero(hook - position);
    // The cable proper ends parachuteLength short of the hook, on the straight line to the winch.
    cableEnd = hook - e * parachuteLength;
    for (int i = 0; i < 3; ++i)
        cableDirection[i] = float(i == 0 ? -e.x : i == 1 ? -e.y : -e.z);
    return true;
}

void VntWinch::increaseSpeed(double delta)
{
    targetSpeed = std::min(targetSpeed + delta, maxSpeed);
    std::fprintf(stderr, "Winch: Increasing speed to %g\n", targetSpeed * 3.6);
}

void VntWinch::decreaseSpeed(double delta)
{
    // The delta is added with its sign, so -2 at 11 m/s would give 9 and is held at 10.
    targetSpeed = std::max(targetSpeed + delta, minSpeed);
    std::fprintf(stderr, "Winch: Decreasing speed to %g\n", targetSpeed * 3.6);
}

// The scene origin is zero until updateCableShape has run, so the winch's own position defines the
// vertical until then.
BtkVec3d VntWinch::downward() const
{
    const BtkVec3d& at = sceneOrigin.length() > 0.0 ? sceneOrigin : position;
    return unitOrZero(at) * -1.0;
}

void VntWinch::releaseHook(VntAircraft& glider, const char* message)
{
    if (glider.winchHook)
        glider.winchHook->engaged = false;
    std::fprintf(stderr, "%s\n", message);
}

void VntWinch::update(double dt, VntAircraft* glider)
{
    VntTowHook* hook = glider->winchHook;
    const BtkVec3d h = winchHookPoint(*glider);
    // Unit vector from the hook to the winch in body axes, used for both the release angle and the
    // direction of the pull.
    const BtkVec3d ub = unitOrZero(transformVector(glider->earthToBody, position - h));
    // Read once before the release checks, so a release later in this step reaches the drum and
    // the cable end only in the next one.
    const bool engaged = hook && hook->engaged;
    BtkVec3d e;
    double distance = 0.0;
    if (engaged) {
        e = unitOrZero(h - position);
        cableEnd = h - e * parachuteLength;
        cableEndVelocity = earthVelocity(*glider);
        distance = (h - position).length();
    } else {
        // An aircraft without a winch hook counts as released too. The distance now runs to the
        // cable end and not to the hook, so it is shorter by parachuteLength and the cable goes
        // slack by that much.
        released = true;
        e = unitOrZero(cableEnd - position);
        distance = (cableEnd - position).length();
    }
    cableDirection[0] = float(-e.x);
    cableDirection[1] = float(-e.y);
    cableDirection[2] = float(-e.z);
    stretch = distance - cableLength;
    // The measured distance replaces the length given to initialize, so the launch begins without
    // stretch and without a jolt. The limit moves along where needed, or the length check below
    // would release the cable at once: 1500 m against a limit of 1400 m raises it to 1700 m.
    if (firstUpdate) {
        cableLength = distance;
        if (cableLength > maxCableLength)
            maxCableLength = distance + lengthReserve;
        if (glider->config)
            targetSpeed = glider->config->winchSpeed;
        firstUpdate = false;
        stretch = 0.0;
    }
    rawForce = 0.0;
    // A cable can only pull, so slack gives no force, and damping counts only while the stretch
    // grows. With 300 N/m and 100 N s/m, 2 m of stretch growing at 1 m/s give 600 + 100 = 700 N.
    if (stretch > 0.0) {
        rawForce = springCoeff * stretch;
        const double rate = dt > 0.0 ? (stretch - lastStretch) / dt : 0.0;
        if (rate > 0.0)
            rawForce += dampingCoeff * rate;
        lastStretch = stretch;
    } else {
        lastStretch = 0.0;
    }
    // A step without duration keeps the last filtered force. The break check below uses the
    // filtered value, so a brief peak in the raw force is smoothed before it counts.
    cableForce = dt > 0.0 ? forceFilter.step(rawForce, dt) : forceFilter.value;
    if (cableForce > maxForce) {
        broken = true;
        active = false;
        releaseHook(*glider, "Winch: Force too high, cable broke ");
    }
    // The length can grow during a launch, because a cable force above the drum's pull can turn
    // the drum speed negative and pay cable out.
    if (cableLength > maxCableLength) {
        broken = true;
        active = false;
        releaseHook(*glider, "Winch: Cable length exceeded, cable released ");
    }
    // Body x points forward and z down, so a winch straight ahead is at 0 degrees and one straight
    // below at 90. A direction of (0.05, 0, 0.9987) is about 87.1 degrees and releases.
    if (hook && hook->engaged && std::atan2(ub.z, ub.x) * radToDeg > backReleaseAngle)
        releaseHook(*glider, "Winch: Towhook automatic release ");
    if (cableLength < doneLength) {
        active = false;
        std::fprintf(stderr, "Winch: Done. \n");
    }
    cableMass = cableLength * cableMetricWeight;
    // The glider carries half of the cable's weight: 1200 m at 0.015 kg/m are 18 kg, which puts
    // about 88 N on the hook.
    const double weight = cableMass * 0.5 * gravity;
    if (hook) {
        hook->force = ub * cableForce + transformVector(glider->earthToBody, downward()) * weight;
        // Has to follow the new force, from which the hook's moment is taken.
        hook->calcMoment();
    }
    // The drum goes first, so the length changes with the speed just computed.
    stepDrum(dt, *glider, engaged, e);
    cableLength -= drumSpeed * drumRatio * dt;
}

void VntWinch::stepDrum(double dt, const VntAircraft& glider, bool engaged, const BtkVec3d& e)
{
    // Slack is wound in at a fixed 1 km/h, whatever the drum ratio. With the glider at rest the
    // stretch passes 0.5 m after about 1.8 s. The step after that only sets running, and speed
    // control begins one step later.
    if (!started) {
        drumSpeed = takeUpSpeed / drumRatio;
        if (stretch > startStretch)
            started = true;
        return;
    }
    if (!running) {
        running = true;
        return;
    }
    if (engaged) {
        // The controlled value is the glider's airspeed, not the cable's speed. The pull never
        // goes below 0, so the drum is slowed by the cable force alone.
        drumPull = std::clamp(speedController.step(0.0, glider.trueAirspeed - targetSpeed, 0.0, dt), 0.0, 4000.0);
        power = drumSpeed * drumPull;
        // Power is drum speed times pull, so above the limit the pull is cut to fit. At 223709 W a
        // full 4000 N is available up to a drum speed of about 55.9.
        if (power > maxPower && drumSpeed > 0.0) {
            power = maxPower;
            drumPull = maxPower / drumSpeed;
        }
        drumSpeed += (drumPull - drumRatio * cableForce) * dt / drumInertia;
        return;
    }
    // The break check in update still runs after the release, and hauling in the loose cable must
    // not trigger it.
    maxForce = unbreakable;
    const BtkVec3d v = cableEndVelocity;
    const double mass = cableMass + parachuteMass;
    // Drag grows with the square of the speed and opposes it, while the raw cable force draws the
    // end towards the winch. With 18 kg of slack cable, weight and drag balance at a fall of about
    // 7.7 m/s.
    const BtkVec3d force = v * (-parachuteDrag * v.length()) + downward() * (cableMass * gravity) - e * rawForce;
    cableEndVelocity = v + force * (dt / mass);
    cableEnd += cableEndVelocity * dt;
    drumPull = releasedPull;
    drumSpeed += (releasedPull - drumRatio * cableForce) * dt / drumInertia;
}

void VntWinch::updateCableShape(const BtkVec3d& origin)
{
    // Kept because downward and parachuteMatrix also work relative to this origin.
    sceneOrigin = origin;
    const BtkVec3d up = unitOrZero(cableEnd);
    pointCount = VntTowRope::shapeBetween(cableEnd, position, cableLength + slackAllowance, up, sceneOrigin, points);
    dirtyBound();
}

void VntWinch::updateCableEnd(VntAircraft* glider)
{
    const double now = BtkSimContext::current().simulationTimeMs() / 1000.0;
    // The first call has no earlier clock value, so it moves nothing.
    const double dt = lastUpdateTime < 0.0 ? 0.0 : now - lastUpdateTime;
    lastUpdateTime = now;
    const bool hooked = (glider->winchHook && glider->winchHook->engaged) || (glider->towHook && glider->towHook->engaged);
    // Nothing happens until the glider has been seen on a hook once; after that the loose end is
    // followed as well.
    if (!tracking && !hooked)
        return;
    tracking = true;
    BtkVec3d e;
    double distance = 0.0;
    if (hooked) {
        const BtkVec3d h = winchHookPoint(*glider);
        e = unitOrZero(h - position);
        cableEnd = h - e * parachuteLength;
        cableEndVelocity = earthVelocity(*glider);
        distance = (h - position).length();
    } else {
        e = unitOrZero(cableEnd - position);
        const BtkVec3d d = e * -1.0, g = downward();
        // The cable end has sunk below the winch, which ends the launch.
        if (d.dot(g) < 0.0) {
            active = false;
            return;
        }
        if (!released) {
            // Set once at the release and then kept. The direction leans from the line to the
            // winch towards the vertical, and the outer scaling makes the speed exactly 20 m/s; an
            // end straight above the winch falls straight down.
            cableEndVelocity = unitOrZero(g * (std::fabs(d.dot(g)) * mirrorFallSpeed) + d * mirrorFallSpeed) * mirrorFallSpeed;
            released = true;
        }
        distance = (cableEnd - position).length();
        cableEnd += cableEndVelocity * dt;
    }
    cableLength = distance;
    cableDirection[0] = float(-e.x);
    cableDirection[1] = float(-e.y);
    cableDirection[2] = float(-e.z);
    if (cableLength < doneLength)
        active = false;
}

void VntWinch::computeBound()
{
    bound = VntTowRope::strandBound(points, pointCount, cableLength);
    boundDirty = false;
}

GngMatrix VntWinch::parachuteMatrix() const
{
    const BtkVec3d x = BtkVec3d(-cableDirection[0], -cableDirection[1], -cableDirection[2]);
    const BtkVec3d g = downward();
    // y is horizontal and across the cable, and z = x cross y is then the downward direction made
    // perpendicular to the cable.
    BtkVec3d y = unitOrZero(g.cross(x));
    // The helper axis is picked so that it is never nearly parallel to x, which would make the
    // cross product vanish again.
    if (y.length() == 0.0) // a vertical cable: any side will do
        y = unitOrZero((std::fabs(x.z) < 0.9 ? BtkVec3d(0.0, 0.0, 1.0) : BtkVec3d(0.0, 1.0, 0.0)).cross(x));
    const BtkVec3d z = x.cross(y);
    // Subtracted in double before the cast: a float near 6378000 m resolves only half a metre.
    const BtkVec3d at = cableEnd - sceneOrigin;
    GngMatrix m;
    m.makeIdentity();
    const BtkVec3d axes[3] = {x, y, z};
    // Each axis fills one group of four elements, and the translation takes elements 12 to 14.
    for (int c = 0; c < 3; ++c) {
        m[4 * c + 0] = float(axes[c].x);
        m[4 * c + 1] = float(axes[c].y);
        m[4 * c + 2] = float(axes[c].z);
    }
    m[12] = float(at.x);
    m[13] = float(at.y);
    m[14] = float(at.z);
    m.kind = GngKind::rotation | GngKind::translation;
    return m;
}

void VntWinch::draw(GngCamera* camera, const GngMatrix& modelview)
{
    VntTowRope::drawStrip(points, pointCount);
    GngTransform* chute = released ? parachuteOpen.get() : parachuteClosed.get();
    // If the model failed to load, the cable is still drawn.
    if (!chute)
        return;
    chute->matrix = parachuteMatrix();
    chute->dirtyBound();
    // The parachute is drawn through a visitor of its own, with the matrix set just before.
    GngRenderVisitor visitor(camera, modelview);
    chute->accept(visitor);
    visitor.renderBins();
}
