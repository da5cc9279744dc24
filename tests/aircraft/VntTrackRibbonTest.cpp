// The track ribbon's segments, window, opacity and the gap it leaves before the aircraft.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntTrackRibbon.h"

#include <gtest/gtest.h>

namespace {

constexpr double latStep = 1.0e-4; // deg, about 11 m between fixes

void addFixes(VntAircraft& aircraft, int count)
{
    for (int i = 0; i < count; ++i) {
        VntTrackFix fix;
        const size_t n = aircraft.trackFixes.size();
        fix.time = float(1000 + 2 * n);
        fix.lat = 46.0 + latStep * double(n);
        fix.lon = 8.0;
        fix.alt = 1500.0;
        aircraft.trackFixes.push_back(fix);
    }
}

} // namespace

TEST(TrackRibbon, FullSegmentsShareTheirLastPairWithTheNext)
{
    VntAircraft aircraft("ribbon");
    VntTrackRibbon ribbon(nullptr);
    ribbon.init(&aircraft, 300, 0.0);
    ribbon.update(0, 1e6); // no fixes: nothing changes
    EXPECT_EQ(ribbon.tmax, 0.0f);

    addFixes(aircraft, 299);
    ribbon.update(0, 1e6);
    ASSERT_EQ(ribbon.segments.size(), 1u);
    addFixes(aircraft, 1); // the 300th pair ends segment 1 and starts segment 2
    ribbon.update(0, 1e6);
    ASSERT_EQ(ribbon.segments.size(), 2u);
    EXPECT_EQ(ribbon.segments[0].size(), 300u);
    ASSERT_EQ(ribbon.segments[1].size(), 1u);
    EXPECT_EQ(ribbon.segments[1][0].time, ribbon.segments[0].back().time);

    addFixes(aircraft, 298);
    ribbon.update(0, 1e6);
    EXPECT_EQ(ribbon.segments.size(), 2u);
    addFixes(aircraft, 1); // the 599th fix
    ribbon.update(0, 1e6);
    ASSERT_EQ(ribbon.segments.size(), 3u);
    EXPECT_EQ(ribbon.segments[1].size(), 300u);
    EXPECT_EQ(ribbon.segments[2][0].time, aircraft.trackFixes[598].time);
    EXPECT_EQ(ribbon.fixesUsed, 599);
    EXPECT_EQ(ribbon.currentSegment, 2);
}

TEST(TrackRibbon, PairsHangAboutTheFixWithTheWidthAndOffset)
{
    VntAircraft aircraft("ribbon");
    VntTrackRibbon ribbon(nullptr);
    ribbon.init(&aircraft, 300, 10.0);
    addFixes(aircraft, 1);
    ribbon.setWidthFactor(3);
    ribbon.update(0, 1e6);
    const VntRibbonPair& p = ribbon.segments[0][0];
    const BtkVec3d origin = VntAircraftState::earthCentredOf(46.0, 8.0, 1500.0);
    const BtkVec3d bottom = VntAircraftState::earthCentredOf(46.0, 8.0, 1507.0) - origin;
    const BtkVec3d top = VntAircraftState::earthCentredOf(46.0, 8.0, 1513.0) - origin;
    EXPECT_NEAR(p.bottom[2], bottom.z, 1e-3);
    EXPECT_NEAR(p.top[0], top.x, 1e-3);
    EXPECT_NEAR(BtkVec3d(p.top[0] - p.bottom[0], p.top[1] - p.bottom[1], p.top[2] - p.bottom[2]).length(), 6.0,
                1e-3);
}

TEST(TrackRibbon, ViewedAircraftsBandIsMoreOpaque)
{
    VntAircraft aircraft("ribbon"), other("other");
    VntFlightContext flight;
    VntTrackRibbon ribbon(nullptr);
    ribbon.init(&aircraft, 300, 0.0);
    const float green[4] = {0, 1, 0, 1};
    ribbon.setColor(green);
    ribbon.flight = &flight;
    addFixes(aircraft, 2);
    float rgba[4];
    for (VntAircraft* viewed : {&aircraft, &other}) {
        flight.viewAircraft = viewed;
        ribbon.update(0, 1e6);
        ribbon.drawColour(rgba);
        EXPECT_FLOAT_EQ(rgba[3], viewed == &aircraft ? 0.8f : 0.4f);
        EXPECT_FLOAT_EQ(rgba[1], 1.0f);
    }
}

TEST(TrackRibbon, WindowAndTheAircraftsGapDecideWhatIsDrawn)
{
    VntAircraft aircraft("ribbon");
    VntTrackRibbon ribbon(nullptr);
    ribbon.init(&aircraft, 300, 0.0);
    addFixes(aircraft, 10); // times 1000..1018
    ribbon.update(1004, 1018);
    const VntRibbonPair& last = ribbon.segments[0].back();
    const BtkVec3d lastBottom(last.bottom[0], last.bottom[1], last.bottom[2]);
    const BtkVec3d north = (BtkVec3d(last.bottom[0], last.bottom[1], last.bottom[2]) -
                            BtkVec3d(ribbon.segments[0][8].bottom[0], ribbon.segments[0][8].bottom[1],
                                     ribbon.segments[0][8].bottom[2]));
    const BtkVec3d unitNorth = north * (1.0 / north.length());

    // 20 m ahead of the last fix: fixes 2..9 drawn, then a piece ending 5 m short.
    auto strips = ribbon.strips(lastBottom + unitNorth * 20.0);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].size(), 16u);
    ASSERT_EQ(strips[1].size(), 4u);
    EXPECT_NEAR((strips[1][2] - lastBottom).length(), 15.0, 1e-3);

    // 3 m from the last fix: that pair is left out, and the next one back is more than
    // 5 m away, so a closing piece reaches to 5 m short.
    strips = ribbon.strips(lastBottom + unitNorth * 3.0);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].size(), 14u);

    // Nothing in the window: nothing drawn.
    ribbon.update(2000, 2600);
    EXPECT_TRUE(ribbon.strips(lastBottom).empty());
}

TEST(TrackRibbon, PairWithinFiveMetresOfTheAircraftIsLeftOutWithItsClosingPiece)
{
    VntAircraft aircraft("ribbon");
    VntTrackRibbon ribbon(nullptr);
    ribbon.init(&aircraft, 300, 0.0);
    addFixes(aircraft, 3);
    ribbon.update(0, 1001); // only the first fix is in the window
    const VntRibbonPair& first = ribbon.segments[0][0];
    const BtkVec3d bottom(first.bottom[0], first.bottom[1], first.bottom[2]);
    const BtkVec3d up = BtkVec3d(first.top[0], first.top[1], first.top[2]) - bottom;
    // 5.5 m below the pair: drawn, with a closing piece 0.5 m long; 4.9 m below: neither.
    auto strips = ribbon.strips(bottom - up * (5.5 / up.length()));
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_NEAR((strips[1][2] - bottom).length(), 0.5, 1e-3);
    strips = ribbon.strips(bottom - up * (4.9 / up.length()));
    EXPECT_TRUE(strips.empty());
}
