// The demo glider flown whole over flat ground in calm air: glide, landing, crash and a
// thermal climb.
#include "AircraftFixture.h"
#include "flight/GliderRig.h"

#include "flight/VntAircraftMass.h"

namespace {

constexpr double kmh = 0.2777778; // m/s

// Rising air of 3 m/s in the core, falling to 0 at 300 m from it.
class PlacedThermal : public VntWindField
{
public:
    PlacedThermal(double latitudeDeg, double longitudeDeg) : centre(latitudeDeg, longitudeDeg, "core", 0.0)
    {
        Vnt::setStandInWindField(this);
    }
    ~PlacedThermal() override { Vnt::setStandInWindField(nullptr); }
    BtkVec3d getWinds(double latitude, double longitude, double, const VntSurfaceQuery&) override
    {
        const double r = centre.distanceFrom(latitude, longitude);
        return r < radius ? BtkVec3d(0.0, 0.0, -strength * (1.0 - r * r / (radius * radius))) : BtkVec3d();
    }
    VntWaypoint centre;
    double strength = 3.0; // m/s
    double radius = 300.0; // m
};

class DemoGliderFlight : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        flight.playerAircraft = &glider;
    }
    // Standing still 1 m above the field at a bank, to settle onto its gear.
    void setDown(VntAircraft& aircraft, double rollRad)
    {
        aircraft.reset();
        aircraft.setPosition(latitude, longitude, 1.0);
        aircraft.setAttitude(0.0, 0.0, rollRad);
        aircraft.setAirspeed(0.0);
        aircraft.getTerrainElevation(&ground);
    }
    // m over the ground from a point
    double distanceFrom(const VntAircraft& aircraft, double lat, double lon) const
    {
        const double metresPerDegree = M_PI / 180.0 * 6378000.0;
        return std::hypot((aircraft.latitude - lat) * metresPerDegree,
                          (aircraft.longitude - lon) * metresPerDegree * std::cos(latitude * M_PI / 180.0));
    }
    VntAircraft glider{"vt-trainer"};
};

} // namespace

TEST_F(DemoGliderFlight, TrimmedGlideSinksWithinItsPolarBand)
{
    place(glider, 1000.0, 95.0 * kmh);
    SpeedAndBankHolder holder;
    ASSERT_TRUE(fly(glider, 60.0, &holder));
    ASSERT_TRUE(fly(glider, 20.0, &holder));
    // Released with the elevator that held it: hands off from here.
    glider.controls->aileron = glider.controls->rudder = 0.0;
    ASSERT_TRUE(fly(glider, 20.0));
    const double startAltitude = glider.altitude;
    double speedSum = 0.0;
    const int samples = 2000;
    for (int i = 0; i < samples; ++i) {
        ASSERT_TRUE(fly(glider, 0.02));
        speedSum += glider.trueAirspeed;
    }
    const double meanSpeed = speedSum / samples / kmh;
    const double sink = (startAltitude - glider.altitude) / (samples * 0.02);
    EXPECT_GT(meanSpeed, 85.0);
    EXPECT_LT(meanSpeed, 105.0);
    EXPECT_GT(sink, 0.75);
    EXPECT_LT(sink, 0.9);
    // Steady flight: the airframe carries the weight, about (0, 0, -1) g tilted by the pitch.
    const BtkVec3d g = glider.getLoadFactor();
    EXPECT_NEAR(g.x, std::sin(glider.pitch), 0.01);
    EXPECT_NEAR(g.y, 0.0, 0.01);
    EXPECT_NEAR(g.z, -std::cos(glider.pitch), 0.01);
    EXPECT_LT(std::fabs(glider.pitch), 0.1);
    EXPECT_TRUE(glider.active);
}

// Released with stick and trim neutral at 1500 m and left alone for 20 minutes, solo and
// with two crew: the phugoid the release starts dies away and the glider ends at its own
// hands-off speed, not in the whip stalls and dives of an undamped one.
TEST_F(DemoGliderFlight, FliesHandsOffForTwentyMinutesAndEndsAtItsTrimSpeed)
{
    struct Loading
    {
        const char* name;
        double frontKg, rearKg;
    };
    for (const Loading& loading : {Loading{"solo", 70.0, 0.0}, Loading{"two-seat", 90.0, 90.0}}) {
        SCOPED_TRACE(loading.name);
        VntAircraft aircraft("vt-trainer");
        ASSERT_TRUE(load(aircraft));
        flight.playerAircraft = &aircraft;
        for (auto& element : aircraft.massModel->elements)
            if (element->name == "Front pilot")
                element->mass = loading.frontKg;
            else if (element->name == "Rear pilot")
                element->mass = loading.rearKg;
        place(aircraft, 1500.0, 95.0 * kmh);
        aircraft.controls->elevator = aircraft.controls->trim = 0.0;
        double lowest = INFINITY, fastest = 0.0, slowest = INFINITY;
        for (int minute = 0; minute < 20; ++minute) {
            ASSERT_TRUE(fly(aircraft, 60.0));
            lowest = std::min(lowest, aircraft.altitude);
            if (minute >= 2) {
                fastest = std::max(fastest, aircraft.trueAirspeed);
                slowest = std::min(slowest, aircraft.trueAirspeed);
            }
        }
        ASSERT_TRUE(aircraft.active);
        ASSERT_GT(lowest, 100.0);
        // the trim of the same loading at the height it ended at, stick and trim neutral
        GliderRig rig;
        ASSERT_TRUE(rig.load());
        rig.setCrew(loading.frontKg, loading.rearKg);
        rig.startAltitude = aircraft.altitude;
        double slow = 15.0, fast = 50.0;
        while (fast - slow > 0.01) {
            const double middle = 0.5 * (slow + fast);
            (rig.trim(middle).elevator > 0.0 ? slow : fast) = middle;
        }
        const double trimSpeed = 0.5 * (slow + fast);
        std::printf("%-8s after 20 min at %.0f m: %.1f km/h (trim %.1f), %.1f-%.1f km/h from the third minute\n",
                    loading.name, aircraft.altitude, aircraft.trueAirspeed / kmh, trimSpeed / kmh, slowest / kmh,
                    fastest / kmh);
        EXPECT_NEAR(aircraft.trueAirspeed / kmh, trimSpeed / kmh, 10.0);
        EXPECT_LT(fastest - slowest, 20.0 * kmh);
        EXPECT_LT(std::fabs(aircraft.pitch), 0.15);
    }
}

TEST_F(DemoGliderFlight, LandsWithoutImpactAndItsAirbrakesBrakeItToRestUpright)
{
    // The same approach twice; the airbrakes are pulled after touch-down in the second.
    double rollout[2] = {0.0, 0.0}; // m from touch-down to rest
    for (int braked = 0; braked < 2; ++braked) {
        VntAircraft aircraft("vt-trainer");
        ASSERT_TRUE(load(aircraft));
        flight.playerAircraft = &aircraft;
        place(aircraft, 20.0, 90.0 * kmh);
        SpeedAndBankHolder holder;
        holder.speed = 90.0 * kmh;
        double touchdownLatitude = 0.0;
        for (int i = 0; i < 60 * 50 && touchdownLatitude == 0.0; ++i) {
            holder.fly(aircraft, 0.02);
            aircraft.update(0.02, &flight);
            if (aircraft.landingGear.force.length() > 0.0)
                touchdownLatitude = aircraft.latitude;
        }
        ASSERT_NE(touchdownLatitude, 0.0) << "never touched down";
        aircraft.controls->elevator = aircraft.controls->aileron = aircraft.controls->rudder = 0.0;
        if (braked)
            aircraft.controls->setAirbrakes(1.0);
        ASSERT_TRUE(fly(aircraft, 130.0));
        const double latitudeBefore = aircraft.latitude;
        ASSERT_TRUE(fly(aircraft, 20.0));
        // At rest: the braked wheel may still jitter by a few centimetres about its place.
        EXPECT_LT(std::fabs(aircraft.latitude - latitudeBefore) * M_PI / 180.0 * 6378000.0, 0.2);
        EXPECT_LT(aircraft.speed, 0.2);
        EXPECT_TRUE(aircraft.active);
        EXPECT_TRUE(flight.recorder.shown.empty());
        EXPECT_LT(std::fabs(aircraft.roll), 0.15); // rad: on its wheel, a wing tip at most on its skid
        EXPECT_LT(std::fabs(aircraft.pitch), 0.1);
        EXPECT_GT(aircraft.altitude, 0.5); // on its wheels, not its belly
        if (braked) {
            EXPECT_NEAR(aircraft.controls->wheelbrakes, 1.0, 1e-9);
        }
        rollout[braked] = (aircraft.latitude - touchdownLatitude) * M_PI / 180.0 * 6378000.0;
    }
    EXPECT_LT(rollout[1], 0.2 * rollout[0]) << "m with the wheel brake against m without";
}

// Parked with the left wing tip on the ground, brake off, in a 5 m/s crosswind from either
// side: the friction of the wheels and the skid holds it where it stands.
TEST_F(DemoGliderFlight, ParkedWithAWingDownItStaysPutInACrosswind)
{
    for (double windEast : {-5.0, 5.0}) { // m/s: blowing to the west (from the raised wing), to the east
        SCOPED_TRACE(windEast);
        VntAircraft aircraft("vt-trainer");
        ASSERT_TRUE(load(aircraft));
        flight.playerAircraft = &aircraft;
        setDown(aircraft, -6.0 * M_PI / 180.0);
        ASSERT_TRUE(fly(aircraft, 20.0)); // settles onto its wheel and the left tip
        ASSERT_LT(aircraft.roll, -3.0 * M_PI / 180.0);
        UniformWind wind({0.0, windEast, 0.0});
        ASSERT_TRUE(fly(aircraft, 5.0)); // the gust's first push
        const double northBefore = aircraft.latitude, eastBefore = aircraft.longitude;
        const double headingBefore = aircraft.heading;
        ASSERT_TRUE(fly(aircraft, 120.0));
        const double moved = distanceFrom(aircraft, northBefore, eastBefore);
        const double turned = std::fabs(std::remainder(aircraft.heading - headingBefore, 2.0 * M_PI));
        std::printf("wind east %+.0f m/s: moved %.4f m, turned %.3f deg in 120 s\n", windEast, moved,
                    turned * 180.0 / M_PI);
        EXPECT_LT(moved, 0.1);
        EXPECT_LT(turned, 1.0 * M_PI / 180.0);
        EXPECT_TRUE(aircraft.active);
    }
}

// On the demo's grass strip from 60 km/h, the pilot holding the wings level with the
// aileron and the stick neutral: a free roll of 150-300 m, and 40-80 m with the wheel
// brake held, about a quarter of a g.
TEST_F(DemoGliderFlight, RollsOutOnGrassAndBrakesOnItsWheel)
{
    struct Case
    {
        double brake;
        double shortest, longest; // m
    };
    const Case cases[] = {{0.0, 150.0, 300.0}, {1.0, 40.0, 80.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brake);
        VntAircraft aircraft("vt-trainer");
        ASSERT_TRUE(load(aircraft));
        flight.playerAircraft = &aircraft;
        place(aircraft, 1.0, 60.0 * kmh, 0.0);
        ASSERT_TRUE(fly(aircraft, 0.5)); // down on its wheels
        const double startLatitude = aircraft.latitude;
        aircraft.controls->wheelbrakes = c.brake;
        double seconds = 0.0;
        for (; seconds < 120.0 && aircraft.speed > 0.3; seconds += 0.02) {
            aircraft.controls->aileron = std::clamp(-2.0 * aircraft.roll - 0.5 * aircraft.bodyRates.x, -1.0, 1.0);
            aircraft.update(0.02, &flight);
        }
        const double run = (aircraft.latitude - startLatitude) * M_PI / 180.0 * 6378000.0;
        std::printf("brake %.0f: from 60 km/h to rest in %.0f m, %.1f s\n", c.brake, run, seconds);
        EXPECT_GE(run, c.shortest);
        EXPECT_LE(run, c.longest);
        EXPECT_LT(aircraft.speed, 0.3);
        EXPECT_TRUE(aircraft.active);
    }
}

// Set down level on its wheel, the wheel brake off, in 10 m/s of wind from ahead, behind,
// either side and two quarters: five minutes later it stands within 2 m of where it was
// set down, not rocking from tip to tip and rolling away.
TEST_F(DemoGliderFlight, ParkedWithoutItsBrakeItStaysPutInStrongWind)
{
    for (double from : {0.0, 90.0, 180.0, 270.0, 45.0, 225.0}) { // deg, where the wind comes from
        SCOPED_TRACE(from);
        VntAircraft aircraft("vt-trainer");
        ASSERT_TRUE(load(aircraft));
        flight.playerAircraft = &aircraft;
        setDown(aircraft, 0.0);
        const double toward = (from + 180.0) * M_PI / 180.0;
        UniformWind wind({10.0 * std::cos(toward), 10.0 * std::sin(toward), 0.0});
        double farthest = 0.0;
        for (int second = 0; second < 300; ++second) {
            ASSERT_TRUE(fly(aircraft, 1.0));
            farthest = std::max(farthest, distanceFrom(aircraft, latitude, longitude));
        }
        std::printf("wind from %3.0f deg: moved up to %.2f m, resting at %.1f deg of bank\n", from, farthest,
                    aircraft.roll * 180.0 / M_PI);
        EXPECT_LT(farthest, 2.0);
        EXPECT_TRUE(aircraft.active);
    }
}

TEST_F(DemoGliderFlight, DiveIntoTheGroundBeyondTheGearLimitDestroysIt)
{
    BtkLogCapture log;
    place(glider, 10.0, 45.0, -0.8);
    glider.controls->elevator = -0.5;
    for (int i = 0; i < 5 * 50 && glider.active; ++i)
        glider.update(0.02, &flight);
    EXPECT_FALSE(glider.active);
    ASSERT_GE(flight.recorder.shown.size(), 1u);
    EXPECT_EQ(flight.recorder.shown[0], "Aircraft destroyed!");
    EXPECT_EQ(flight.recorder.lastColour[0], 1.0f);
    EXPECT_EQ(flight.recorder.lastColour[3], 0.5f);
    EXPECT_EQ(flight.recorder.lastSeconds, 2.0);
    EXPECT_TRUE(log.contains("VntAircraft: VT Trainer, D-VTTR: impact!"));
    EXPECT_GT(glider.landingGear.impactFilter.value, 60000.0);
}

TEST_F(DemoGliderFlight, CirclesInAPlacedThermalAndClimbs)
{
    // Start 82 m east of the core heading north in a left turn of 40 degrees, whose
    // radius at 95 km/h is about that distance.
    const double east = 82.0 / (6378000.0 * std::cos(latitude * M_PI / 180.0)) * 180.0 / M_PI;
    PlacedThermal thermal(latitude, longitude - east);
    place(glider, 800.0, 95.0 * kmh);
    SpeedAndBankHolder holder;
    holder.bank = -40.0 * M_PI / 180.0;
    ASSERT_TRUE(fly(glider, 10.0, &holder));
    const double startAltitude = glider.altitude;
    ASSERT_TRUE(fly(glider, 120.0, &holder));
    EXPECT_GT(glider.altitude - startAltitude, 100.0);
    EXPECT_LT(thermal.centre.distanceFrom(glider.latitude, glider.longitude), 200.0);
    EXPECT_NEAR(glider.roll, holder.bank, 0.1);
}
