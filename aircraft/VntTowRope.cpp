/*
 * Turns the distance between the two tow hooks into a pull on both aircraft and, separately, into
 * a line to draw. setUp takes the rope's data from the options; update then runs per sub-step,
 * carrying lastStretch and the filter's value over to the next one, and on overload sets broken
 * without removing the force. updateShape fills points and pointCount without using the force
 * results; computeBound and draw read them, so a frame shows the shape of the last updateShape
 * call.
 */
#include "aircraft/VntTowRope.h"

#include "aircraft/VntAircraft.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngSceneGL.h"
#include "engine/GngState.h"
#include "flight/VntAeroModel.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntEngineModel.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double gravity = 9.80665; // m/s^2
constexpr double slackAllowance = 0.2; // m the drawn rope may lack before it counts as taut

// Unit vector of v, or zero for a zero vector (coincident hooks have no direction).
BtkVec3d unitOrZero(const BtkVec3d& v, double length)
{
    return length > 0.0 ? v * (1.0 / length) : BtkVec3d();
}

// The towplane's aerodynamic and engine force along the rope, in the glider's axes (N).
double towplanePull(const VntAircraft& towplane, const VntAircraft& glider, const BtkVec3d& uG)
{
    // Both forces are in the towplane's body axes, so their sum passes through earth axes into the
    // glider's before the projection on uG. update uses the result in the break message alone.
    BtkVec3d f;
    if (towplane.aeroModel)
        f += towplane.aeroModel->force;
    if (towplane.engine)
        f += towplane.engine->force;
    const BtkVec3d inGlider = transformVector(glider.earthToBody, transformVector(towplane.bodyToEarth, f));
    return std::max(0.0, inGlider.dot(uG));
}

} // namespace

VntTowRope::VntTowRope(GngScene* scene) : GngRenderNode(scene)
{
    forceFilter.tau = 0.06;
    points.assign(size_t(segments) + 1, VntRopePoint{0.0f, 0.0f, 0.0f});
    setState(strandState(GngVec4f(0.5f, 0.5f, 1.0f, 1.0f)).get());
}

VntTowRope::~VntTowRope() = default;

BtkRefPtr<GngState> VntTowRope::strandState(const GngVec4f& colour)
{
    BtkRefPtr<GngState> state = new GngState();
    state->disable(GL_LIGHTING);
    state->setTextureModeOff(GL_TEXTURE_2D, 0);
    state->setColor(colour);
    return state;
}

void VntTowRope::setSegments(int32_t n)
{
    // One segment keeps two points, the fewest shapeBetween accepts; pointCount is cut so that it
    // stays within the resized vector.
    segments = std::max<int32_t>(n, 1);
    points.resize(size_t(segments) + 1, VntRopePoint{0.0f, 0.0f, 0.0f});
    pointCount = std::min(pointCount, segments + 1);
}

void VntTowRope::setUp(const VntOptions& options, const VntAircraft& glider)
{
    length = options.tow_rope_length;
    ropeMass = options.tow_rope_weight;
    maxForce = options.tow_rope_max_force;
    // maxForce was just reset from the options, so an earlier glider's weaker link does not
    // linger. With 30000 N there and a 5000 N link the rope breaks above 5000 N; a link of 0 sets
    // no limit.
    if (glider.config && glider.config->towWeakLink > 0.0)
        maxForce = std::min(maxForce, glider.config->towWeakLink);
    setSegments(options.tow_rope_segments);
    springCoeff = options.tow_rope_spring_coeff;
    dampingCoeff = options.tow_rope_damping_coeff;
    forceFilter.tau = options.tow_rope_filter_time;
}

BtkVec3d VntTowRope::towHookPoint(const VntAircraft& aircraft)
{
    const BtkVec3d hook = aircraft.config ? aircraft.config->towHookPosition : BtkVec3d();
    return aircraft.earthPointOf(hook);
}

void VntTowRope::update(double dt, VntAircraft* towplane, VntAircraft* glider)
{
    const BtkVec3d d = towHookPoint(*towplane) - towHookPoint(*glider);
    const double distance = d.length();
    // The hooks take the force in their own aircraft's body axes, hence two unit vectors from one
    // earth-centred difference: uG points from the glider to the towplane, uT back.
    const BtkVec3d uG = unitOrZero(transformVector(glider->earthToBody, d), distance);
    const BtkVec3d uT = unitOrZero(transformVector(towplane->earthToBody, d * -1.0), distance);
    stretch = distance - length;
    rawForce = 0.0;
    if (stretch > 0.0) {
        rawForce = springCoeff * stretch;
        // After slack lastStretch is 0, so the whole first stretch counts as growth: 0.01 m in a
        // 0.01 s sub-step gives 1 m/s, which with the default coefficients is 80 N of spring plus
        // 6000 N of damping. The filter softens this jerk.
        const double rate = dt > 0.0 ? (stretch - lastStretch) / dt : 0.0;
        if (rate > 0.0)
            rawForce += dampingCoeff * rate;
        lastStretch = stretch;
    } else {
        lastStretch = 0.0;
    }
    // The filter is stepped with 0 while the rope is slack, so the pull fades out instead of
    // stopping at once. With dt 0 its last value is kept.
    const double filtered = dt > 0.0 ? forceFilter.step(rawForce, dt) : forceFilter.value;
    const double weight = ropeMass * 0.5 * gravity;
    totalForce = filtered + weight;
    if (totalForce > maxForce) {
        std::fprintf(stderr, "*** LINE BREAK (F = %gN)***\n stretch   = %g\n f_s       = %g\n wt        = %g\n"
                             " tp_f_rope = %g\n",
                     totalForce, stretch, filtered, weight, towplanePull(*towplane, *glider, uG));
        broken = true;
    }
    if (VntTowHook* hook = glider->towHook) {
        hook->force = uG * totalForce;
        hook->calcMoment();
        hook->ropeDirection = uT;
    }
    if (VntTowHook* hook = towplane->towHook) {
        hook->force = uT * totalForce;
        hook->calcMoment();
    }
}

int32_t VntTowRope::shapeBetween(const BtkVec3d& a, const BtkVec3d& b, double m, const BtkVec3d& vertical,
                                 const BtkVec3d& origin, std::vector<VntRopePoint>& out)
{
    auto put = [&](size_t i, const BtkVec3d& p) {
        // Subtract in double first: a float at the earth's radius resolves only about 0.5 m.
        const BtkVec3d r = p - origin;
        out[i] = VntRopePoint{float(r.x), float(r.y), float(r.z)};
    };
    if (out.size() < 2)
        return 0;
    const BtkVec3d span = b - a;
    const double halfSquared = span.dot(span) / 4.0;
    if ((m / 2.0) * (m / 2.0) <= halfSquared) {
        put(0, a);
        put(1, b);
        return 2;
    }
    // depth = c - k x^2 with k = c / h^2, written in t so that coincident ends need no
    // division: x / h = 2t - 1.
    const double c = (m - 2.0 * std::sqrt(halfSquared)) / 2.0;
    const size_t last = out.size() - 1;
    // Hooks 40 m apart with m = 50.2 give c = 5.1 m; with 8 points the two middle ones have q =
    // -1/7 and 1/7 and hang 5.0 m. The loop leaves out the last point, which is put exactly at b.
    for (size_t i = 0; i < last; ++i) {
        const double t = double(i) / double(last);
        const double q = 2.0 * t - 1.0;
        put(i, a + span * t - vertical * (c * (1.0 - q * q)));
    }
    put(last, b);
    return int32_t(out.size());
}

void VntTowRope::updateShape(VntAircraft* glider, VntAircraft* towplane, const BtkVec3d& sceneOrigin)
{
    const BtkVec3d a = towHookPoint(*glider), b = towHookPoint(*towplane);
    // Positions are earth-centred, so the direction from the centre to the glider's hook is up.
    const BtkVec3d up = unitOrZero(a, a.length());
    pointCount = shapeBetween(a, b, length + slackAllowance, up, sceneOrigin, points);
    dirtyBound();
}

GngBoundingSphere VntTowRope::strandBound(const std::vector<VntRopePoint>& strand, int32_t count, double strandLength)
{
    GngBoundingSphere sphere;
    if (count > 0 && size_t(count) <= strand.size()) {
        const VntRopePoint& first = strand[0];
        const VntRopePoint& last = strand[size_t(count) - 1];
        for (int i = 0; i < 3; ++i)
            sphere.centre[i] = (first[size_t(i)] + last[size_t(i)]) * 0.5f;
        sphere.radius = float(strandLength / 2.0);
    }
    return sphere;
}

void VntTowRope::computeBound()
{
    bound = strandBound(points, pointCount, length);
    boundDirty = false;
}

void VntTowRope::drawStrip(const std::vector<VntRopePoint>& strip, int32_t count)
{
    if (count <= 0)
        return;
    GngGLCalls::begin(GL_LINE_STRIP);
    for (int32_t i = 0; i < count && size_t(i) < strip.size(); ++i)
        GngGLCalls::vertex3f(strip[size_t(i)][0], strip[size_t(i)][1], strip[size_t(i)][2]);
    GngGLCalls::end();
}

void VntTowRope::draw(GngCamera*, const GngMatrix&)
{
    drawStrip(points, pointCount);
}
