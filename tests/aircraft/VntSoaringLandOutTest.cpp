// AI demo gliders that cannot stay up over the demo scenery: in thermals too weak to climb
// in, or started low over the airfield with none at all, the pilot picks a place, flies its
// circuit and lands there as a pilot lands out, then stops on the ground.
#include "SoaringFlightRig.h"

#include <cstdio>

namespace {

using namespace soaring_rig;

class SoaringLandOut : public SoaringFlightRig
{
};

} // namespace

TEST_F(SoaringLandOut, LandsSlowlyWingsLevelOnTheStripItPicked)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned> seeds;
        double thermalStrength;        // m/s
        double windStrength, windFrom; // m/s, deg
        std::vector<double> thermalsAt;
        double startHeight;   // m over the airfield
        const char* airfield; // the place it must pick, or nullptr for any
    } cases[] = {
        {"1 m/s thermals, calm", {1, 2, 3}, 1.0, 0.0, 0.0, {0.17, 0.45, 0.72}, 600.0, nullptr},
        {"1 m/s thermals, 7 m/s from 270 deg", {1, 2, 3}, 1.0, 7.0, 270.0, {0.17, 0.45, 0.72}, 600.0, nullptr},
        {"1 m/s thermals, 12 m/s from 300 deg", {4, 5, 6}, 1.0, 12.0, 300.0, {0.17, 0.45, 0.72}, 600.0, nullptr},
        // Too low to go anywhere: back onto the airfield it started over.
        {"low over the airfield, calm", {1}, 3.0, 0.0, 0.0, {}, 340.0, "Demo Field"},
        {"low over the airfield, 7 m/s from 200 deg", {1}, 3.0, 7.0, 200.0, {}, 340.0, "Demo Field"},
    };
    for (const Case& c : cases)
        for (const unsigned seed : c.seeds) {
            Day day{seed, c.thermalStrength, c.windStrength, c.windFrom, c.thermalsAt};
            day.startHeight = c.startHeight;
            day.seconds = 5400.0;
            const Outcome run = fly(day);
            const std::string flight = std::string(c.name) + ", seed " + std::to_string(seed);
            const Touchdown& touchdown = run.touchdown;
            const VntLandingPlace& place = run.landingPlace;
            const auto [along, across] = onStrip(place, touchdown.lat, touchdown.lon);
            std::printf("%s: %s at %.0f km/h, %.1f deg of bank, %.1f m/s down, stopped %.0f m along, %.0f m "
                        "across\n",
                        flight.c_str(), place.name.c_str(), touchdown.trueAirspeed / kmh, touchdown.rollDeg,
                        touchdown.sinkRate, along, across);
            EXPECT_NE(run.log.find(": Landing out at " + place.name + ". "), std::string::npos) << flight;
            ASSERT_TRUE(touchdown.happened) << flight << "\n"
                                            << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
            EXPECT_FALSE(run.finished) << flight;
            EXPECT_TRUE(run.stopped && !run.crashed) << flight;
            EXPECT_TRUE(place.landable()) << flight << ": " << place.slope;
            if (c.airfield) {
                EXPECT_EQ(place.kind, VntLandingPlace::Kind::airfield) << flight;
                EXPECT_EQ(place.name, c.airfield) << flight;
            }
            EXPECT_LT(touchdown.trueAirspeed, 100.0 * kmh) << flight;
            EXPECT_LT(std::fabs(touchdown.rollDeg), 10.0) << flight;
            EXPECT_LT(touchdown.sinkRate, 2.5) << flight;
            // It came down on the strip and rolled out along it, over ground it can land on.
            EXPECT_GT(along, -VntLandingPlace::touchdownInto) << flight;
            EXPECT_LT(along, VntLandingPlace::stripLength - VntLandingPlace::touchdownInto) << flight;
            EXPECT_LT(std::fabs(across), 30.0) << flight;
            EXPECT_LE(touchdown.steepest, VntLandingPlace::maxSlope) << flight;
        }
}
