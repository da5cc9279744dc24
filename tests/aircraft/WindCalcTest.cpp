#include "aircraft/WindCalc.h"

#include "support/BtkLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double earthRadius = 6378000.0; // m
constexpr double lat0 = 47.0, lon0 = 8.0; // degrees

// A glider circling at 20 m/s with one turn in 29.99 s (so that 30 one-second fixes close a
// turn with a clear margin) while the air drifts east at 5 m/s; side +1 turns right.
struct CircleTrack
{
    double airspeed = 20.0;  // m/s
    double period = 29.99;   // s per turn
    double driftEast = 5.0;  // m/s
    double side = 1.0;
    double startTime = 43200.0; // s of the day
    double interval = 1.0;      // s between fixes

    VntTrackFix fix(int k) const
    {
        double t = k * interval;
        double omega = 2.0 * M_PI / period;
        double radius = airspeed / omega;
        double north = radius * std::sin(omega * t);
        double east = side * radius * (1.0 - std::cos(omega * t)) + driftEast * t;
        VntTrackFix f;
        f.time = static_cast<float>(std::fmod(startTime + t, 86400.0));
        f.lat = lat0 + north / earthRadius * 180.0 / M_PI;
        f.lon = lon0 + east / (earthRadius * std::cos(lat0 * M_PI / 180.0)) * 180.0 / M_PI;
        f.alt = 1000.0;
        return f;
    }
};

// Feeds fixes from k on until an estimate appears (or limit fixes pass); returns the next k.
int feedUntilEstimate(WindCalc& calc, const CircleTrack& track, int k, int limit = 1000)
{
    BtkVec3d before = calc.getTargetWind();
    for (int end = k + limit; k < end; ++k) {
        calc.addFix(track.fix(k));
        if (calc.getTargetWind() != before)
            return k + 1;
    }
    return k;
}

} // namespace

TEST(WindCalc, StraightTrackNeverEstimates)
{
    WindCalc calc;
    CircleTrack straight;
    straight.period = 1e9; // a turn that never closes: straight north with the drift
    for (int k = 0; k < 600; ++k) {
        calc.addFix(straight.fix(k));
        calc.update(1.0);
    }
    EXPECT_EQ(calc.getTargetWind(), BtkVec3d());
    EXPECT_EQ(calc.getWind(), BtkVec3d());
}

TEST(WindCalc, EachTurnMovesTheTargetAQuarterTowardsTheDrift)
{
    for (double side : {1.0, -1.0}) {
        SCOPED_TRACE(side > 0 ? "right turns" : "left turns");
        WindCalc calc;
        CircleTrack track;
        track.side = side;
        int k = feedUntilEstimate(calc, track, 0);
        EXPECT_NEAR(calc.getTargetWind().x, 0.0, 0.005);
        EXPECT_NEAR(calc.getTargetWind().y, 1.25, 0.005);
        EXPECT_EQ(calc.getTargetWind().z, 0.0);
        EXPECT_LE(k, 40) << "the first turn closes after about 30 fixes";

        k = feedUntilEstimate(calc, track, k);
        EXPECT_NEAR(calc.getPreviousWind().y, 1.25, 0.005);
        EXPECT_NEAR(calc.getTargetWind().y, 2.1875, 0.005); // 0.75 * 1.25 + 0.25 * 5
        for (int turn = 0; turn < 18; ++turn)
            k = feedUntilEstimate(calc, track, k, 40);
        EXPECT_NEAR(calc.getTargetWind().x, 0.0, 0.01);
        EXPECT_NEAR(calc.getTargetWind().y, 5.0 * (1.0 - std::pow(0.75, 20)), 0.01);
    }
}

TEST(WindCalc, OutputFadesToANewEstimateOver20Seconds)
{
    WindCalc calc;
    CircleTrack track;
    feedUntilEstimate(calc, track, 0);
    double target = calc.getTargetWind().y;
    ASSERT_GT(target, 1.0);
    // Each update blends with the time the estimate had before it: 0 s, 1 s, ... 20 s.
    struct Case { int updates; double fraction; };
    const Case cases[] = {{1, 0.0}, {2, 0.05}, {11, 0.5}, {20, 0.95}, {21, 1.0}, {40, 1.0}};
    int done = 0;
    for (const Case& c : cases) {
        for (; done < c.updates; ++done)
            calc.update(1.0);
        EXPECT_NEAR(calc.getWind().y, c.fraction * target, 1e-12) << c.updates << " updates";
        EXPECT_EQ(calc.getWind().z, 0.0);
    }
}

TEST(WindCalc, CirclingAcrossMidnightEstimatesAsAtNoon)
{
    // 2 s fixes: the clock goes 86397, 86399, 1, 3 (dt 2 s across midnight).
    CircleTrack noon, midnight;
    noon.interval = midnight.interval = 2.0;
    noon.period = midnight.period = 59.98;
    midnight.startTime = 86399.0 - 2.0 * 12;
    WindCalc atNoon, atMidnight;
    feedUntilEstimate(atNoon, noon, 0);
    feedUntilEstimate(atMidnight, midnight, 0);
    ASSERT_GT(atNoon.getTargetWind().y, 1.0);
    EXPECT_NEAR(atMidnight.getTargetWind().x, atNoon.getTargetWind().x, 1e-9);
    EXPECT_NEAR(atMidnight.getTargetWind().y, atNoon.getTargetWind().y, 1e-9);
}

TEST(WindCalc, GapOver13SecondsIsSkippedAndTheNextFixMeasuredFromIt)
{
    BtkLogCapture log;
    WindCalc calc;
    CircleTrack straight;
    straight.period = 1e9;
    for (int k = 0; k < 10; ++k)
        calc.addFix(straight.fix(k));
    for (int k = 29; k < 40; ++k) // a 20 s gap after the fix at k = 9
        calc.addFix(straight.fix(k));
    std::string text = log.text();
    EXPECT_NE(text.find("WindCalc: Log interval 20.000000 s (> 10s), skipping"), std::string::npos) << text;
    EXPECT_EQ(text.find("WindCalc: Log interval 21.000000"), std::string::npos) << text;

    // 13 s itself is no gap.
    WindCalc edge;
    edge.addFix(straight.fix(0));
    edge.addFix(straight.fix(13));
    EXPECT_EQ(log.text().find("Log interval 13"), std::string::npos);
}

namespace {

// A circle entered heading east: the first leg turns from north, a quarter turn and the half
// fix step of a 30.5 s circle (1.674 rad), so with the 0.206 rad of each later fix the turn
// closes on the 24th leg, three quarters round, and calm air gives the mean of that arc.
TEST(WindCalc, FirstLegTurnsFromNorth)
{
    const double period = 30.5, airspeed = 20.0; // s, m/s
    const double omega = 2.0 * M_PI / period, radius = airspeed / omega;
    auto fixAt = [&](int k) {
        VntTrackFix f;
        f.time = float(43200.0 + k);
        f.lat = lat0 - radius * (1.0 - std::cos(omega * k)) / earthRadius * 180.0 / M_PI;
        f.lon = lon0 + radius * std::sin(omega * k) / (earthRadius * std::cos(lat0 * M_PI / 180.0)) * 180.0 / M_PI;
        f.alt = 1000.0;
        return f;
    };
    WindCalc calc;
    int k = 0;
    for (; k < 40 && calc.getTargetWind() == BtkVec3d(); ++k)
        calc.addFix(fixAt(k));
    EXPECT_EQ(k - 1, 24);
    double north = 0, east = 0; // m/s, summed over the legs of the turn
    for (int leg = 1; leg <= 24; ++leg) {
        VntTrackFix a = fixAt(leg - 1), b = fixAt(leg);
        north += std::sin((b.lat - a.lat) * M_PI / 180.0) * earthRadius;
        east += std::sin((b.lon - a.lon) * M_PI / 180.0) * earthRadius * std::cos(a.lat * M_PI / 180.0);
    }
    EXPECT_NEAR(calc.getTargetWind().x, 0.25 * north / 24.0, 1e-6);
    EXPECT_NEAR(calc.getTargetWind().y, 0.25 * east / 24.0, 1e-6);
    EXPECT_GT(calc.getTargetWind().length(), 0.25 * airspeed / 10.0);
}

} // namespace
