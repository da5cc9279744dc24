// The aerotow rope between the towplane's tow hook and the glider's: once per physics
// sub-step a spring-damper force on the stretch beyond the rope's length, lagged, plus half
// the rope's weight, applied along the rope to both hooks, and the break when the total
// exceeds the break strength. Before each frame the drawn shape: a straight line while
// taut, a parabola sagging below the line between the hooks while slack.
#pragma once

#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "engine/GngRenderNode.h"
#include "engine/GngState.h"

#include <array>
#include <cstdint>
#include <vector>

class VntAircraft;
class VntOptions;

// One point of a drawn rope or cable, relative to the scene origin (m).
using VntRopePoint = std::array<float, 3>;

class VntTowRope : public GngRenderNode
{
public:
    explicit VntTowRope(GngScene* scene);
    ~VntTowRope() override;

    void setSegments(int32_t n);
    // The rope of the launch options towing this glider: it breaks at the options' load
    // or at the glider's weak link, whichever is lower.
    void setUp(const VntOptions& options, const VntAircraft& glider);
    // One physics sub-step of dt seconds: the force on both tow hooks.
    void update(double dt, VntAircraft* towplane, VntAircraft* glider);
    // The drawn shape between the hooks, in coordinates relative to the scene origin
    // (earth-centred m).
    void updateShape(VntAircraft* glider, VntAircraft* towplane, const BtkVec3d& sceneOrigin = BtkVec3d());
    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    // The tow hook of an aircraft, earth-centred (m); the reference point without a hook.
    static BtkVec3d towHookPoint(const VntAircraft& aircraft);
    // The shape of a rope of length m between the world points a and b, relative to
    // origin: two points when the half-distance reaches m / 2, else points.size() points
    // sagging along -vertical (a unit vector) by (m - |b - a|) / 2 at mid-span. Returns the
    // number of points written.
    static int32_t shapeBetween(const BtkVec3d& a, const BtkVec3d& b, double m, const BtkVec3d& vertical,
                                const BtkVec3d& origin, std::vector<VntRopePoint>& points);
    // Draws the first count points as a line strip.
    static void drawStrip(const std::vector<VntRopePoint>& points, int32_t count);
    // A sphere about the strand's end points' midpoint, radius half its length: the strand
    // never reaches beyond it. Empty when count is 0.
    // Unlit, untextured lines of one colour.
    static BtkRefPtr<GngState> strandState(const GngVec4f& colour);
    static GngBoundingSphere strandBound(const std::vector<VntRopePoint>& points, int32_t count, double length);

    double length = 50.0;    // m, unstretched
    double ropeMass = 5.0;   // kg; half its weight always pulls on the hooks
    double maxForce = 30000.0; // N, break strength
    double lastStretch = 0.0;  // m, of the previous sub-step, 0 while slack
    double springCoeff = 8000.0;  // N/m
    double dampingCoeff = 6000.0; // N s/m, only while the stretch grows
    int32_t segments = 7;   // straight pieces of the sagging rope
    int32_t pointCount = 0; // of the current shape
    bool broken = false;    // never resets: the aerotow ends instead
    VntLowPass forceFilter; // of the spring-damper force
    std::vector<VntRopePoint> points;

    // Of the last update, for tests and the break report.
    double stretch = 0.0;     // m
    double rawForce = 0.0;    // N, before the filter
    double totalForce = 0.0;  // N, filtered plus the weight share
};
