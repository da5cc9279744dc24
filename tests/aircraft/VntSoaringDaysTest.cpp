// AI demo gliders on hard days, over six seeds each: the task up the demo valley in weak
// thermals in calm air and in good thermals in a strong wind blowing across the course from
// either side, and the demo situation's own task in its field of thermals. Each day a few
// flights may land out; most get round, none breaks up or crashes, and leaving a thermal
// never dives the glider at the ground.
#include "SoaringFlightRig.h"

#include <cstdio>

namespace {

using namespace soaring_rig;

struct Weather
{
    const char* name;
    // m/s, each flown with every seed; the demo task's thermals are its situation's (5 m/s).
    std::vector<double> thermalStrengths;
    double windStrength, windFrom; // m/s, deg
    unsigned seeds;
    int finishing; // flights of the day that must get round
};

class SoaringDays : public SoaringFlightRig
{
protected:
    // Flies every seed in every strength of the weather; the flights that got round.
    int flyDay(const Weather& weather, bool demoSituation)
    {
        int finished = 0;
        for (unsigned seed = 1; seed <= weather.seeds; ++seed)
            for (const double strength : weather.thermalStrengths) {
                Day day{seed, strength, weather.windStrength, weather.windFrom};
                day.demoSituation = demoSituation;
                if (demoSituation)
                    day.seconds = 3.0 * 3600.0;
                const Outcome run = fly(day);
                finished += run.finished;
                const std::string flight = std::string(weather.name) + ", seed " + std::to_string(seed) + ", " +
                                           std::to_string(int(strength)) + " m/s thermals";
                std::printf("%s: %s, lowest %.0f m, steepest exit pitch %.1f deg%s\n", flight.c_str(),
                            run.finished ? "finished" : "not finished", run.lowestHeight, run.steepestExitPitch,
                            run.touchdown.happened ? ", landed out" : "");
                EXPECT_FALSE(run.crashed) << flight << "\n"
                                          << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
                // Out of a climb the nose comes down to the speed to fly, not into a dive.
                EXPECT_GT(run.steepestExitPitch, -12.0) << flight << " at " << run.exitBankAtSteepest << " deg of bank";
                if (run.touchdown.happened) { // as a pilot lands out
                    EXPECT_TRUE(run.landingPlace.landable()) << flight;
                    EXPECT_LT(run.touchdown.trueAirspeed, 100.0 * kmh) << flight;
                    EXPECT_LT(std::fabs(run.touchdown.rollDeg), 10.0) << flight;
                }
            }
        return finished;
    }
};

} // namespace

TEST_F(SoaringDays, GetsRoundTheValleyInWeakThermalsAndInAStrongCrosswind)
{
    const Weather days[] = {
        {"2 m/s calm", {2.0}, 0.0, 0.0, 6, 4},
        // The course runs a little west of north: across it from behind and from ahead.
        {"12 m/s from 300 deg", {3.0, 4.0}, 12.0, 300.0, 6, 8},
        {"12 m/s from 30 deg", {3.0, 4.0}, 12.0, 30.0, 6, 8},
    };
    for (const Weather& weather : days)
        EXPECT_GE(flyDay(weather, false), weather.finishing) << weather.name;
}

TEST_F(SoaringDays, FliesTheDemoTaskInCalmAirAndInWind)
{
    const Weather days[] = {
        {"demo task calm", {5.0}, 0.0, 0.0, 3, 2},
        {"demo task 7 m/s from 270 deg", {5.0}, 7.0, 270.0, 3, 2},
    };
    for (const Weather& weather : days)
        EXPECT_GE(flyDay(weather, true), weather.finishing) << weather.name;
}
