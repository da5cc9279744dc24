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

// A circle entered heading east: the first leg turns by nothing, not by 90 degrees from
// north, so the first turn's mean holds one whole turn of fixes and calm air gives (almost)
// no wind.
TEST(WindCalc, FirstLegCountsNoTurnFromNorth)
{
    const double period = 30.5, airspeed = 20.0; // s, m/s: 31 fixes close the first turn
    const double omega = 2.0 * M_PI / period, radius = airspeed / omega;
    WindCalc calc;
    for (int k = 0; k < 40 && calc.getTargetWind() == BtkVec3d(); ++k) {
        VntTrackFix f;
        f.time = float(43200.0 + k);
        f.lat = lat0 - radius * (1.0 - std::cos(omega * k)) / earthRadius * 180.0 / M_PI;
        f.lon = lon0 + radius * std::sin(omega * k) / (earthRadius * std::cos(lat0 * M_PI / 180.0)) * 180.0 / M_PI;
        f.alt = 1000.0;
        calc.addFix(f);
    }
    ASSERT_NE(calc.getTargetWind(), BtkVec3d());
    // The turn closes one fix late at most: a mean of 20 m/s / 31, a quarter of it taken.
    EXPECT_LT(calc.getTargetWind().length(), 0.25 * airspeed / 31.0 + 0.05);
}

} // namespace
