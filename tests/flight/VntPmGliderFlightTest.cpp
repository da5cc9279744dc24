// The demo glider flown by its panel model and the aircraft state: steady straight glides
// with fixed controls over flat terrain in calm air must match the speed polar that the
// glider's own configuration declares.
#include "GliderRig.h"
#include "flight/VntPmWingPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kmh = 0.2777778; // m/s per km/h, as the configuration uses it
constexpr double degToRad = M_PI / 180.0;

// Sink (m/s, positive down) of the configuration's polar parabola at v km/h.
double declaredSink(const VntAircraftConfig& config, double speedKmh)
{
    return -(config.polarA * speedKmh * speedKmh + config.polarB * speedKmh + config.polarC);
}

struct Flight
{
    double airspeed = 0.0; // m/s, mean over the measured part
    double sink = 0.0;     // m/s, mean altitude loss rate over the measured part
    double maxAirspeedError = 0.0;
    double maxRoll = 0.0, maxHeadingChange = 0.0; // rad
};

// Trims the glider at the airspeed, then flies it with that elevator for the given time
// and measures the second half.
Flight flyTrimmed(GliderRig& rig, double airspeed, double seconds = 30.0)
{
    const GliderRig::Trim trim = rig.trim(airspeed);
    EXPECT_TRUE(trim.converged) << "no trim at " << airspeed << " m/s";
    rig.aircraft.ownControls.elevator = trim.elevator;
    rig.place(airspeed, trim.alpha, trim.gamma);
    const int steps = static_cast<int>(seconds / 0.02);
    Flight flight;
    double startAltitude = 0.0, airspeedSum = 0.0;
    int measured = 0;
    for (int i = 0; i < steps; ++i) {
        rig.step(0.02);
        const VntAircraftState& s = rig.aircraft;
        flight.maxAirspeedError = std::max(flight.maxAirspeedError, std::fabs(s.trueAirspeed - airspeed));
        flight.maxRoll = std::max(flight.maxRoll, std::fabs(s.roll));
        flight.maxHeadingChange = std::max(flight.maxHeadingChange, std::fabs(std::remainder(s.heading, 2 * M_PI)));
        if (i == steps / 2)
            startAltitude = s.altitude;
        if (i > steps / 2) {
            airspeedSum += s.trueAirspeed;
            ++measured;
        }
    }
    flight.airspeed = airspeedSum / measured;
    flight.sink = (startAltitude - rig.aircraft.altitude) / (measured * 0.02);
    return flight;
}

class DemoGlider : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rig.load()); }
    GliderRig rig;
};

} // namespace

TEST_F(DemoGlider, LoadsItsAeroMassGearAndConfigFiles)
{
    // wing: 7 panels a side (stations, control zones, spoiler); tail 2; fin; fuselage
    EXPECT_EQ(rig.aero.panels.size(), 18u);
    EXPECT_EQ(rig.aero.airfoils.size(), 3u);
    rig.place(30.0, 0.0, 0.0);
    EXPECT_NEAR(rig.mass.totalMass, 570.0, 1e-9);
    double wingArea = 0.0, span = 0.0;
    for (const auto& panel : rig.aero.panels) {
        const auto* wing = dynamic_cast<const VntPmWingPanel*>(panel.get());
        if (wing && wing->airfoil == rig.aero.findAirfoil("wing")) {
            wingArea += wing->area;
            span = std::max(span, std::fabs(wing->position.y));
        }
    }
    EXPECT_NEAR(wingArea, rig.config.wingArea, 0.05);
    // reference point of the outermost panel of a 17 m wing, in from the tip
    EXPECT_GT(span, 7.0);
    EXPECT_LT(span, 8.5);
}

TEST_F(DemoGlider, SteadyGlidesSinkAsItsConfigPolarDeclares)
{
    const double speedsKmh[] = {85.0, 105.0, 150.0};
    for (double speedKmh : speedsKmh) {
        SCOPED_TRACE(speedKmh);
        const Flight flight = flyTrimmed(rig, speedKmh * kmh);
        // the glide stays steady with the controls fixed
        EXPECT_LT(flight.maxAirspeedError, 0.02 * speedKmh * kmh);
        const double declared = declaredSink(rig.config, flight.airspeed / kmh);
        EXPECT_NEAR(flight.sink, declared, 0.05 * declared);
        std::printf("%.0f km/h: sink %.3f m/s, declared %.3f\n", speedKmh, flight.sink, declared);
    }
}

TEST_F(DemoGlider, BestGlideRatioIsTheDeclaredOne)
{
    double best = 0.0;
    for (double speedKmh = 75.0; speedKmh <= 160.0; speedKmh += 2.5) {
        const GliderRig::Trim trim = rig.trim(speedKmh * kmh);
        if (trim.converged)
            best = std::max(best, trim.glideRatio());
    }
    const VntAircraftConfig& c = rig.config;
    const double bestSpeedKmh = std::sqrt(c.polarC / c.polarA);
    const double declared = bestSpeedKmh * kmh / declaredSink(c, bestSpeedKmh);
    EXPECT_NEAR(best, declared, 0.05 * declared);
    EXPECT_NEAR(best, 35.0, 2.0); // the trainer class
}

TEST_F(DemoGlider, LevelGlideHasNoSideForceRollOrYawMoment)
{
    const double airspeed = 105.0 * kmh;
    const GliderRig::Trim trim = rig.trim(airspeed);
    ASSERT_TRUE(trim.converged);
    rig.glideResidual(airspeed, trim.alpha, trim.gamma, trim.elevator);
    const double weight = rig.mass.totalMass * VntAircraftState::gravity;
    EXPECT_NEAR(rig.force.y, 0.0, 1e-9 * weight);
    EXPECT_NEAR(rig.moment.x, 0.0, 1e-9 * weight);
    EXPECT_NEAR(rig.moment.z, 0.0, 1e-9 * weight);

    const Flight flight = flyTrimmed(rig, airspeed, 20.0);
    EXPECT_LT(flight.maxRoll, 1e-9);
    EXPECT_LT(flight.maxHeadingChange, 1e-9);
}

TEST_F(DemoGlider, AileronRollsAndRudderYawsTheRightWay)
{
    struct Case
    {
        double aileron, rudder;
        int rollSign, yawSign; // of the moment about body x and z
    };
    const Case cases[] = {{1.0, 0.0, 1, 0}, {-1.0, 0.0, -1, 0}, {0.0, 1.0, 0, 1}, {0.0, -1.0, 0, -1}};
    const double airspeed = 100.0 * kmh;
    const GliderRig::Trim trim = rig.trim(airspeed);
    for (const Case& c : cases) {
        rig.aircraft.ownControls.aileron = c.aileron;
        rig.aircraft.ownControls.rudder = c.rudder;
        rig.place(airspeed, trim.alpha, trim.gamma);
        rig.computeForces(0.0);
        if (c.rollSign) {
            EXPECT_GT(rig.moment.x * c.rollSign, 100.0) << c.aileron;
        }
        if (c.yawSign) {
            EXPECT_GT(rig.moment.z * c.yawSign, 20.0) << c.rudder;
        }
    }
}

TEST_F(DemoGlider, ThermalUnderTheRightWingRollsItLeft)
{
    // 2 m/s of rising air east of the glider's meridian: under the right wing when heading north
    struct RisingEastOf : VntWindField
    {
        explicit RisingEastOf(double longitudeDeg) : edge(longitudeDeg) { Vnt::setStandInWindField(this); }
        ~RisingEastOf() override { Vnt::setStandInWindField(nullptr); }
        BtkVec3d getWinds(double, double longitude, double, const VntSurfaceQuery&) override
        {
            return longitude > edge ? BtkVec3d(0.0, 0.0, -2.0) : BtkVec3d();
        }
        double edge;
    };
    const double airspeed = 100.0 * kmh;
    const GliderRig::Trim trim = rig.trim(airspeed);
    RisingEastOf thermal(rig.longitude);
    rig.glideResidual(airspeed, trim.alpha, trim.gamma, trim.elevator);
    EXPECT_LT(rig.moment.x, -200.0); // N m, right wing up
}

TEST_F(DemoGlider, GlidesOntoFlatGroundRollsOutAndRestsOnItsGear)
{
    rig.startAltitude = 12.0;
    const double airspeed = 100.0 * kmh;
    const GliderRig::Trim trim = rig.trim(airspeed);
    rig.aircraft.ownControls.elevator = trim.elevator;
    rig.place(airspeed, trim.alpha, trim.gamma);
    for (int i = 0; i < 9000; ++i) // 180 s: touch-down after some 15 s, then the roll-out
        rig.step(0.02);
    const VntAircraftState& s = rig.aircraft;
    EXPECT_EQ(rig.aircraft.impacts, 0);
    EXPECT_LT(s.speed, 0.05);
    EXPECT_GT(s.altitude, 0.5); // on its wheels, the reference point above the axle
    EXPECT_LT(s.altitude, 1.0);
    const double weight = rig.mass.totalMass * VntAircraftState::gravity;
    EXPECT_NEAR(rig.gear.force.length(), weight, 0.02 * weight);
    EXPECT_GT(s.latitude, rig.latitude); // it went north, where it was heading
}

// The first flight: the sim releases the glider level at 25 m/s with no angle of attack, no
// rotation and the stick and trim centred. Hands-off it must settle into its own glide near
// that speed, not dive into a large phugoid; that takes a tail set to trim a trainer's speed.
TEST_F(DemoGlider, ReleasedHandsOffAtTheSimsStartItSettlesNearItsTrimSpeed)
{
    // elevator 0 trims between the two speeds; the trim elevator falls with speed
    auto trimElevator = [&](double airspeed) {
        const GliderRig::Trim trim = rig.trim(airspeed);
        EXPECT_TRUE(trim.converged) << airspeed;
        return trim.elevator;
    };
    double slow = 22.0, fast = 40.0;
    ASSERT_GT(trimElevator(slow), 0.0);
    ASSERT_LT(trimElevator(fast), 0.0);
    while (fast - slow > 0.01) {
        const double middle = 0.5 * (slow + fast);
        (trimElevator(middle) > 0.0 ? slow : fast) = middle;
    }
    const double trimSpeed = 0.5 * (slow + fast);
    std::printf("hands-off trim speed %.2f m/s (%.1f km/h)\n", trimSpeed, trimSpeed / kmh);
    // a trainer's hands-off speed with two crew, near its best glide; half a degree more or
    // less on the tailplane moves it by some 2.5 km/h
    EXPECT_NEAR(trimSpeed / kmh, 100.5, 1.0);

    rig.aircraft.ownControls.elevator = 0.0;
    rig.aircraft.ownControls.trim = 0.0;
    const double releaseSpeed = 25.0;
    rig.place(releaseSpeed, 0.0, 0.0);
    const std::vector<GliderRig::Sample> flight = rig.record(40.0, 0.01);
    double minPitch = INFINITY, maxPitch = -INFINITY, firstSwing = 0.0, laterSwing = 0.0;
    for (const GliderRig::Sample& s : flight) {
        const double off = std::fabs(s.airspeed - trimSpeed);
        if (s.time <= 10.0) {
            minPitch = std::min(minPitch, s.pitch);
            maxPitch = std::max(maxPitch, s.pitch);
            firstSwing = std::max(firstSwing, off);
        } else if (s.time > 30.0) {
            laterSwing = std::max(laterSwing, off);
        }
    }
    std::printf("pitch %.2f .. %.2f deg in 10 s; speed off the trim by up to %.2f m/s, after 30 s %.2f m/s\n",
                minPitch / degToRad, maxPitch / degToRad, firstSwing, laterSwing);
    // released 3 m/s slow and without lift it noses down a little, then swings up past its
    // glide attitude (3 deg) in the first phugoid cycle, which never swings the speed
    // further than it was released and dies away
    EXPECT_GT(minPitch, -5.5 * degToRad);
    EXPECT_LT(maxPitch, 8.5 * degToRad);
    EXPECT_LE(firstSwing, trimSpeed - releaseSpeed + 0.05);
    EXPECT_LT(laterSwing, 0.9 * firstSwing);
}
