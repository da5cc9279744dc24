// The tow rope between two demo gliders standing in for towplane and glider: its force on
// both hooks, its lag and damping, the break and the drawn shape.
#include "AircraftFixture.h"

#include "aircraft/VntTowRope.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"

namespace {

constexpr double metresPerDegree = 111120.0;
constexpr double weightShare = 5.0 * 0.5 * 9.80665; // N, of a 5 kg rope

class TowRopeTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        ASSERT_TRUE(load(towplane));
        glider.towHook->engaged = towplane.towHook->engaged = true;
        rope.springCoeff = 2000.0;
        rope.dampingCoeff = 2000.0;
        rope.forceFilter.tau = 0.05;
        rope.length = 40.0;
        rope.maxForce = 40000.0;
        placeTowplane(30.0);
    }
    // Both heading north on the ground, the towplane's hook about `ahead` m north.
    void placeTowplane(double ahead)
    {
        place(glider, 1.0, 0.0, 0.0);
        towplane.reset();
        towplane.setPosition(latitude + ahead / metresPerDegree, longitude, 1.0);
        towplane.setAttitude(0.0, 0.0, 0.0);
    }
    // The towplane running away from the glider at closing m/s with the rope 1 m slack,
    // the two masses (a 600 kg glider, a 900 kg towplane) slowed by the rope's pull: the
    // highest total force until the pull is spent or the rope breaks (N).
    double snatch(double closing)
    {
        constexpr double reducedMass = 600.0 * 900.0 / (600.0 + 900.0); // kg
        double ahead = 30.0;
        placeTowplane(ahead);
        rope.length = hookDistance() + 1.0;
        rope.forceFilter.value = rope.lastStretch = 0.0;
        rope.broken = false;
        double peak = 0.0;
        for (int i = 0; i < 300 && closing > 0.0 && !rope.broken; ++i) {
            ahead += closing * 0.02;
            placeTowplane(ahead);
            rope.update(0.02, &towplane, &glider);
            peak = std::max(peak, rope.totalForce);
            closing -= rope.totalForce / reducedMass * 0.02;
        }
        return peak;
    }
    double hookDistance() const
    {
        return (VntTowRope::towHookPoint(towplane) - VntTowRope::towHookPoint(glider)).length();
    }
    VntAircraft glider{"vt-trainer"};
    VntAircraft towplane{"vt-trainer"};
    VntTowRope rope{nullptr};
};

} // namespace

TEST_F(TowRopeTest, SlackRopePullsBothHooksWithHalfItsWeightAlongTheRope)
{
    rope.forceFilter.value = 1000.0; // decays from a force left over
    rope.update(0.02, &towplane, &glider);
    EXPECT_LT(rope.stretch, 0.0);
    EXPECT_EQ(rope.rawForce, 0.0);
    EXPECT_NEAR(rope.totalForce, 1000.0 / 1.4 + weightShare, 1e-9); // k = 0.02 / 0.05
    for (int i = 0; i < 300; ++i)
        rope.update(0.02, &towplane, &glider);
    EXPECT_NEAR(rope.totalForce, 24.51663, 1e-5);
    EXPECT_NEAR(glider.towHook->force.length(), 24.51663, 1e-5);
    EXPECT_NEAR(towplane.towHook->force.length(), 24.51663, 1e-5);
    // The glider is pulled forward towards the towplane, the towplane back: equal and
    // opposite in the earth's axes.
    EXPECT_GT(glider.towHook->force.x, 24.0);
    EXPECT_LT(towplane.towHook->force.x, -24.0);
    const BtkVec3d g = transformVector(glider.bodyToEarth, glider.towHook->force);
    const BtkVec3d t = transformVector(towplane.bodyToEarth, towplane.towHook->force);
    EXPECT_NEAR((g + t).length(), 0.0, 1e-9);
    // The towplane's wake reads the direction from its hook to the glider's.
    EXPECT_NEAR(glider.towHook->ropeDirection.x, -1.0, 1e-3);
    EXPECT_NEAR(glider.towHook->moment.y, glider.towHook->position.cross(glider.towHook->force).y, 1e-9);
}

TEST_F(TowRopeTest, DampingActsOnlyWhileTheStretchGrows)
{
    struct Case
    {
        double previousStretch; // m, of the sub-step before
        double raw;             // N
    };
    // Stretch 0.1 m at 2000 N/m and 2000 N s/m, the sub-step 0.02 s.
    const Case cases[] = {{0.05, 5200.0}, {0.15, 200.0}, {0.1, 200.0}, {0.0, 200.0 + 2000.0 * 5.0}};
    for (const Case& c : cases) {
        rope.length = hookDistance() - 0.1;
        rope.lastStretch = c.previousStretch;
        rope.forceFilter.value = 0.0;
        rope.update(0.02, &towplane, &glider);
        EXPECT_NEAR(rope.stretch, 0.1, 1e-9) << c.previousStretch;
        EXPECT_NEAR(rope.rawForce, c.raw, 1e-6) << c.previousStretch;
        EXPECT_NEAR(rope.lastStretch, 0.1, 1e-9);
        // The filter passes k / (k + 1) of a step at once.
        EXPECT_NEAR(rope.totalForce, c.raw * 0.4 / 1.4 + weightShare, 1e-6) << c.previousStretch;
    }
}

TEST_F(TowRopeTest, FilteredForceRisesWithItsTimeConstant)
{
    rope.length = hookDistance() - 0.5; // 1000 N held
    std::vector<double> forces;
    for (int i = 0; i < 10; ++i) {
        rope.update(0.02, &towplane, &glider);
        forces.push_back(rope.totalForce - weightShare);
    }
    EXPECT_NEAR(forces[0], 2000.0 * 0.5 * 0.4 / 1.4 + 2000.0 * 25.0 * 0.4 / 1.4, 1e-6); // with the jump's damping
    // Held stretch: the rest closes by 1 / 1.4 per step.
    for (size_t i = 2; i < forces.size(); ++i)
        EXPECT_NEAR(1000.0 - forces[i], (1000.0 - forces[i - 1]) / 1.4, 1e-6) << i;
}

TEST_F(TowRopeTest, BreaksWhenFilteredForcePlusWeightExceedsTheStrength)
{
    rope.length = hookDistance() - 0.5;
    auto restart = [&](double strength) {
        rope.forceFilter.value = rope.lastStretch = 0.0;
        rope.broken = false;
        rope.maxForce = strength;
    };
    // The filtered force of this sub-step, learnt on a first run.
    restart(1e9);
    rope.update(0.02, &towplane, &glider);
    const double filtered = rope.totalForce - weightShare;
    struct Case
    {
        double strength; // N
        bool breaks;
    };
    const Case cases[] = {{filtered + 10.0, true}, {filtered + weightShare, false}, {filtered + weightShare + 1.0, false},
                          {filtered + weightShare - 1e-6, true}};
    for (const Case& c : cases) {
        restart(c.strength);
        testing::internal::CaptureStderr();
        rope.update(0.02, &towplane, &glider);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rope.broken, c.breaks) << c.strength - filtered;
        EXPECT_EQ(report.rfind("*** LINE BREAK (F = ", 0) == 0, c.breaks) << report;
        if (c.breaks) {
            for (const char* line : {"\n stretch   = ", "\n f_s       = ", "\n wt        = 24.5166", "\n tp_f_rope = 0"})
                EXPECT_NE(report.find(line), std::string::npos) << line << " in " << report;
        }
        // The force of the breaking sub-step still pulls.
        EXPECT_NEAR(glider.towHook->force.length(), filtered + weightShare, 1e-6);
    }
}

TEST_F(TowRopeTest, TheGlidersWeakLinkPartsASnatchButNotATakeUp)
{
    VntOptions options;
    rope.setUp(options, glider);
    EXPECT_EQ(rope.length, options.tow_rope_length);
    EXPECT_EQ(rope.springCoeff, options.tow_rope_spring_coeff);
    // A weak link for the trainer's 600 kg, well below the rope's own strength.
    const double weakLink = rope.maxForce;
    EXPECT_GE(weakLink, 7000.0);
    EXPECT_LE(weakLink, 9000.0);
    testing::internal::CaptureStderr();
    // A rope weaker than the weak link breaks first.
    options.tow_rope_max_force = 5000.0;
    rope.setUp(options, glider);
    EXPECT_EQ(rope.maxForce, 5000.0);
    struct Case
    {
        double closing; // m/s as the slack runs out
        double peakAtLeast, peakBelow; // N, of the unbreakable rope
        bool breaks;    // at the weak link
    };
    const Case cases[] = {{1.5, 1000.0, 5000.0, false}, {8.5, 12000.0, 16000.0, true}};
    for (const Case& c : cases) {
        rope.maxForce = 1e9;
        const double peak = snatch(c.closing);
        EXPECT_GE(peak, c.peakAtLeast) << c.closing;
        EXPECT_LT(peak, c.peakBelow) << c.closing;
        rope.maxForce = weakLink;
        snatch(c.closing);
        EXPECT_EQ(rope.broken, c.breaks) << c.closing;
    }
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("*** LINE BREAK (F = 8"), std::string::npos) << report;
}

TEST_F(TowRopeTest, TautRopeIsStraightAndSlackRopeSagsBelowTheLine)
{
    rope.setSegments(10);
    ASSERT_EQ(rope.points.size(), 11u);
    const BtkVec3d origin = glider.earthPosition;
    const BtkVec3d a = VntTowRope::towHookPoint(glider), b = VntTowRope::towHookPoint(towplane);
    const BtkVec3d up = a * (1.0 / a.length());
    struct Case
    {
        double shorterThanLength; // hook distance minus (length + 0.2 m)
        int points;
        double sag; // m at mid-span
    };
    const Case cases[] = {{0.001, 2, 0.0}, {3.0, 2, 0.0}, {-1.0, 11, 0.5}, {-4.0, 11, 2.0}};
    for (const Case& c : cases) {
        rope.length = hookDistance() - 0.2 - c.shorterThanLength;
        rope.updateShape(&glider, &towplane, origin);
        ASSERT_EQ(rope.pointCount, c.points) << c.shorterThanLength;
        auto point = [&](int i) {
            return BtkVec3d(rope.points[size_t(i)][0], rope.points[size_t(i)][1], rope.points[size_t(i)][2]) + origin;
        };
        EXPECT_NEAR((point(0) - a).length(), 0.0, 1e-4);
        EXPECT_NEAR((point(c.points - 1) - b).length(), 0.0, 1e-4);
        if (c.points == 2)
            continue;
        const BtkVec3d mid = (a + b) * 0.5;
        EXPECT_NEAR((point(5) - (mid - up * c.sag)).length(), 0.0, 1e-4) << c.shorterThanLength;
        // A parabola: a fifth of the way along, 0.64 of the sag.
        const BtkVec3d quarter = a + (b - a) * 0.2;
        EXPECT_NEAR((point(2) - (quarter - up * (c.sag * 0.64))).length(), 0.0, 1e-4);
    }
    // Bound: half-way between the ends, half the rope's length.
    rope.computeBound();
    EXPECT_NEAR(rope.bound.radius, rope.length / 2.0, 1e-4);
    EXPECT_NEAR(rope.bound.centre[1], float(((a + b) * 0.5 - origin).y), 1e-3);
}

TEST_F(TowRopeTest, CoincidentHooksGiveNoDirectionAndNoNaN)
{
    towplane.setPosition(glider.latitude, glider.longitude, glider.altitude);
    towplane.setAttitude(0.0, 0.0, 0.0);
    ASSERT_LT(hookDistance(), 1e-9);
    rope.update(0.02, &towplane, &glider);
    for (const BtkVec3d& v : {glider.towHook->force, towplane.towHook->force, glider.towHook->ropeDirection,
                              glider.towHook->moment})
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_EQ(glider.towHook->force.length(), 0.0);
    rope.setSegments(10);
    rope.updateShape(&glider, &towplane, glider.earthPosition);
    ASSERT_EQ(rope.pointCount, 11);
    for (const VntRopePoint& p : rope.points)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    // The whole rope hangs below the hooks, its middle 20.1 m down.
    const BtkVec3d up = glider.earthPosition * (1.0 / glider.earthPosition.length());
    const BtkVec3d middle(rope.points[5][0], rope.points[5][1], rope.points[5][2]);
    EXPECT_NEAR(middle.dot(up) - (VntTowRope::towHookPoint(glider) - glider.earthPosition).dot(up), -20.1, 1e-3);
}

TEST(TowRope, ConstructorDefaultsAndSegments)
{
    VntTowRope rope(nullptr);
    EXPECT_EQ(rope.length, 50.0);
    EXPECT_EQ(rope.maxForce, 30000.0);
    EXPECT_EQ(rope.springCoeff, 8000.0);
    EXPECT_EQ(rope.dampingCoeff, 6000.0);
    EXPECT_EQ(rope.forceFilter.tau, 0.06);
    EXPECT_EQ(rope.points.size(), 8u);
    EXPECT_EQ(rope.pointCount, 0);
    rope.computeBound();
    EXPECT_EQ(rope.bound.radius, 0.0f);
    for (int n : {10, 3, 20}) {
        rope.setSegments(n);
        EXPECT_EQ(rope.points.size(), size_t(n) + 1);
    }
}
