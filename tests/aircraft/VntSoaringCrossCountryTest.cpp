// An AI demo glider flies a two-point task up the demo valley over the generated scenery,
// in thermals placed along the way (no random thermal field, no sink): the whole aircraft,
// its soaring pilot and the weather stepped as the flight screen steps them.
#include "SoaringFlightRig.h"

#include <cstdio>

namespace {

using namespace soaring_rig;

class SoaringCrossCountry : public SoaringFlightRig
{
};

} // namespace

TEST_F(SoaringCrossCountry, CirclesClimbsAndFinishesTheTaskUpTheValley)
{
    const Outcome run = fly(Day{1234u});
    ASSERT_TRUE(run.finished) << run.log.substr(run.log.size() > 4000 ? run.log.size() - 4000 : 0);
    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.log.find("AI pilot = Unknown Pilot: Ending task. \n"), std::string::npos);
    EXPECT_NE(run.log.find(": WP Airfield reached. Heading for Lakeside. "), std::string::npos);
    EXPECT_NE(run.log.find(": Finalglide activated"), std::string::npos);
    // It worked the thermals: minutes of circling and a climb well above its start.
    EXPECT_GT(run.circlingSeconds, 120.0);
    EXPECT_GT(run.highest - run.startAltitude, 200.0);
    EXPECT_GT(run.lowestHeight, 50.0); // never near a field landing
    const double flown = run.finishTime - noon;
    EXPECT_GT(flown, 600.0);
    EXPECT_LT(flown, 3000.0);
}

TEST_F(SoaringCrossCountry, OneSeedFliesOneTrackAndFinishTime)
{
    const Outcome first = fly(Day{77u});
    const Outcome second = fly(Day{77u});
    // Finished or landed out, the same seed flies the same flight.
    ASSERT_GT(first.track.size(), 100u);
    EXPECT_EQ(first.finished, second.finished);
    EXPECT_EQ(first.finishTime, second.finishTime);
    ASSERT_EQ(first.track.size(), second.track.size());
    for (size_t i = 0; i < first.track.size(); ++i) {
        ASSERT_EQ(first.track[i].lat, second.track[i].lat) << i;
        ASSERT_EQ(first.track[i].lon, second.track[i].lon) << i;
        ASSERT_EQ(first.track[i].alt, second.track[i].alt) << i;
    }
    // The seed is what repeats: another one draws other turning senses and skill.
    const Outcome other = fly(Day{78u});
    bool differs = other.track.size() != first.track.size();
    for (size_t i = 0; !differs && i < first.track.size(); ++i)
        differs = other.track[i].lat != first.track[i].lat || other.track[i].alt != first.track[i].alt;
    EXPECT_TRUE(differs);
}

// The same task in the wind of a usual soaring day from each quarter, over six seeds: the
// pilot keeps its circles in the cores, which stand on the ground and lean downwind, and
// gets round. Calm air and a strong tailwind: it glides at the airspeed its speed to fly
// gives whatever the wind.
TEST_F(SoaringCrossCountry, FinishesTheTaskInWindFromEveryQuarter)
{
    int finished = 0, flights = 0;
    for (unsigned seed = 1; seed <= 6; ++seed)
        for (double from : {0.0, 90.0, 180.0, 270.0}) {
            const Outcome run = fly(Day{seed, 3.0, 7.0, from});
            ++flights;
            finished += run.finished;
            double worst = 0.0;
            for (const auto& climb : run.climbs)
                worst = std::max(worst, climb.second);
            std::printf("seed %u, wind 7 m/s from %3.0f: %s in %4.0f s, %zu climbs, farthest from the core %3.0f m\n",
                        seed, from, run.finished ? "finished" : "not finished",
                        run.finished ? run.finishTime - noon : 0.0, run.climbs.size(), worst);
            // Its circle over the ground widens downwind to hold the bank it may fly there,
            // some 125 m from its centre at 7 m/s; a band of 40 m for the core's wander.
            for (const auto& climb : run.climbs)
                EXPECT_LT(climb.second, 170.0) << "a climb of " << climb.first << " s, seed " << seed << ", " << from;
            EXPECT_FALSE(run.crashed) << "seed " << seed << " from " << from;
        }
    EXPECT_GE(finished, 22) << "of " << flights;

    const Outcome calm = fly(Day{1234u});
    const Outcome tailwind = fly(Day{1234u, 3.0, 10.0, 180.0}); // the goal lies north
    EXPECT_TRUE(calm.finished && tailwind.finished);
    EXPECT_NEAR(tailwind.cruiseAirspeed, calm.cruiseAirspeed, 0.05 * calm.cruiseAirspeed);
}
