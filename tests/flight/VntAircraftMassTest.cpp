/*
 * Feeds small config texts to the aircraft mass model and checks what it makes of them: total
 * mass, centre of gravity, inertias, draining tanks, spray and the digest of the values read.
 * Tests usually build a MassFixture, call initialize(), set controls or engine data on the fake
 * aircraft, then call step() or updateVisual() and inspect the model. Elements are looked up by
 * their position in the text, so the blocks' order matters. Messages are read from captured
 * stderr, and the capture has to start before the call being tested.
 */
#include "flight/VntAircraftMass.h"
#include "flight/VntAircraftMassElementFuel.h"
#include "flight/VntAircraftMassElementStructure.h"
#include "flight/VntAircraftMassElementWaterballast.h"
#include "flight/VntEngineModel.h"

#include "base/BtkCfgFile.h"
#include "FlightTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Totals 340 kg in two elements, so a tank block appended to this text becomes element 2 and the
// one after it element 3. Tests that look up tanks by index rely on that.
const char* airframeAndPilot = R"(# airframe and one seat
mass {
  mass = 250
  position = [ 0 0 0 ]
}
seat
{
  name = Pilot
  mass = 90
  position = [ 1 0 0.2 ]
}
)";

// The constructor only writes the file and links the objects. Reading is left to initialize(), so
// a test can also expect a refusal.
struct MassFixture
{
    explicit MassFixture(const std::string& text)
    {
        path = dir.write("mass.cfg", text);
        // The aircraft points at the mass member of this same fixture, so a copied fixture would
        // still refer to the original's model.
        aircraft.massModel = &mass;
    }
    bool initialize() { return mass.initialize(path, &aircraft); }
    void step(double dt, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            mass.update(dt, &aircraft, nullptr);
    }
    // An index out of range throws from at(), while a wrong element type gives null. Callers use
    // the pointer unchecked, so the index must match the block order in the text.
    template <class T> T* element(size_t index) { return dynamic_cast<T*>(mass.elements.at(index).get()); }

    TempDir dir;
    std::string path;
    VntAircraftMass mass;
    FakeAircraft aircraft;
};

// The closing bracket is appended directly, so the keys passed in must end with a newline. The
// tank is element 2, after the airframe and the seat.
std::string withWater(const std::string& waterKeys)
{
    return std::string(airframeAndPilot) + "water {\n  name = Wings\n" + waterKeys + "}\n";
}

// Does nothing on its own, so a test can set mastExtension by hand and no step changes it.
class MastEngine : public VntEngineModel
{
public:
    void compute(double, VntAircraftBase*, VntAtmosphere*) override {}
    bool initialize(const std::string&, VntAircraftBase*) override { return true; }
};

} // namespace

TEST(AircraftMass, AirframeAndSeatGiveCentreOfGravityAndInertias)
{
    MassFixture f(airframeAndPilot);
    ASSERT_TRUE(f.initialize());
    EXPECT_DOUBLE_EQ(f.mass.totalMass, 340.0);
    EXPECT_DOUBLE_EQ(f.mass.referenceMass, 340.0);
    // The seat counts as structure as well as the mass block.
    EXPECT_EQ(f.mass.structureCount, 2);
    f.step(0.02);
    // The centre of gravity is the mass-weighted mean: 90 * 1 / 340 = 0.2647 along x and 90 * 0.2
    // / 340 = 0.0529 along z.
    EXPECT_NEAR(f.mass.centreOfGravity.x, 0.2647, 1e-4);
    EXPECT_NEAR(f.mass.centreOfGravity.y, 0.0, 1e-12);
    EXPECT_NEAR(f.mass.centreOfGravity.z, 0.0529, 1e-4);
    // For two points the inertia is m1 * m2 / (m1 + m2) times the squared distance across the
    // axis. Here 250 * 90 / 340 = 66.18 kg, giving 66.18 * 0.04 = 2.647 about x, 66.18 * 1.04 =
    // 68.82 about y and 66.18 about z.
    EXPECT_NEAR(f.mass.ixx, 2.647, 1e-3);
    EXPECT_NEAR(f.mass.iyy, 68.82, 1e-2);
    EXPECT_NEAR(f.mass.izz, 66.18, 1e-2);
    EXPECT_DOUBLE_EQ(f.mass.inverseMass, 1.0 / 340.0);
}

TEST(AircraftMass, OwnInertiasAddToTheParallelAxisTerms)
{
    // The centre of gravity lies at x = 1, one metre from each 100 kg mass. That adds 2 * 100 * 1
    // = 200 about y and z but nothing about x, the axis both masses lie on.
    MassFixture f("mass {\n mass = 100\n position = [ 0 0 0 ]\n inertia = [ 10 20 30 ]\n}\n"
                  "mass {\n mass = 100\n position = [ 2 0 0 ]\n}\n");
    ASSERT_TRUE(f.initialize());
    f.step(0.02);
    EXPECT_DOUBLE_EQ(f.mass.ixx, 10.0);
    EXPECT_DOUBLE_EQ(f.mass.iyy, 20.0 + 200.0);
    EXPECT_DOUBLE_EQ(f.mass.izz, 30.0 + 200.0);
}

TEST(AircraftMass, ControlsShiftTheStructureByTheirMixes)
{
    // Each mix scales delta_position per axis by one control. The large rudder and gear mixes must
    // have no effect: the rudder is fully deflected below, yet the expected position has no share
    // from it.
    MassFixture f("mass {\n mass = 100\n position = [ 1 0 0 ]\n delta_position = [ 0.5 2 1 ]\n"
                  " aileron_mix = [ 0 1 0 ]\n elevator_mix = [ 1 0 0 ]\n pylon_mix = [ 0 0 1 ]\n"
                  " rudder_mix = [ 9 9 9 ]\n gear_mix = [ 9 9 9 ]\n}\n");
    ASSERT_TRUE(f.initialize());
    MastEngine engine;
    engine.mastExtension = 0.5;
    f.aircraft.engine = &engine;
    f.aircraft.ownControls.aileron = -0.5;
    f.aircraft.ownControls.elevator = 0.8;
    f.aircraft.ownControls.trim = 0.6; // effective elevator limited to 1
    f.aircraft.ownControls.rudder = 1.0;
    f.step(0.02);
    const BtkVec3d p = f.element<VntAircraftMassElementStructure>(0)->currentPosition;
    // Elevator 0.8 plus trim 0.6 makes 1.4, cut to 1, so x moves by its full 0.5 m. The aileron
    // gives y = 2 * -0.5 = -1, and the mast extension gives z = 1 * 0.5 through pylon_mix.
    EXPECT_DOUBLE_EQ(p.x, 1.0 + 0.5 * 1.0);
    EXPECT_DOUBLE_EQ(p.y, 2.0 * -0.5);
    EXPECT_DOUBLE_EQ(p.z, 1.0 * 0.5);
}

TEST(AircraftMass, ReaderRefusesBadFilesNamingThem)
{
    struct Case
    {
        std::string text;
        const char* expected;
    };
    // Tank cases other than the first start with a valid airframe and seat, because a file without
    // any mass point is refused for that reason instead. Equal inner and outer tank ends would
    // make a tube of zero length, and the tube inertia divides by that length.
    const Case cases[] = {
        {"water {\n capacity = 80\n}\n", "No mass points defined!"},
        {"mass {\n mass = 0\n}\n", "Mass element cannot be zero or less!"},
        {"mass {\n mass = 20\n", "Mass missing panel bracket."},
        {"mass {\n mass = 20\n position = [ 1 2 ]\n}\n", "position needs three numbers"},
        {withWater(" valve_number = 0\n"), "Invalid water valve number"},
        {withWater(" capacity = -3\n"), "Can't have negative water capacity."},
        {withWater(" y_tankinner = 2\n y_tankouter = 2\n"), "equal y_tankinner and y_tankouter"},
        {withWater(" valve_position = [ 0 1 ]\n"), "valve_position needs three numbers"},
        {std::string(airframeAndPilot) + "fuel {\n y_tankinner = 3\n y_tankouter = 3\n}\n",
         "equal y_tankinner and y_tankouter"},
        {std::string(airframeAndPilot) + "fuel {\n tank_number = 0\n}\n", "invalid fuel tank number"},
    };
    for (const Case& c : cases) {
        MassFixture f(c.text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f.initialize()) << c.expected;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        // The message has to name the file too, so a user with several aircraft can find the bad
        // one.
        EXPECT_NE(log.find(f.path), std::string::npos) << log;
    }
}

TEST(AircraftMass, UnopenableFileFails)
{
    VntAircraftMass mass;
    testing::internal::CaptureStderr();
    // The null aircraft is acceptable here only as long as a failed open returns before the
    // aircraft is used.
    EXPECT_FALSE(mass.initialize("/nonexistent/mass.cfg", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't open config file: /nonexistent/mass.cfg"),
              std::string::npos);
}

TEST(AircraftMass, WaterDrainsAtTheValveRateOnlyOnceItsValveIsReached)
{
    struct Case
    {
        const char* mirror;
        int valve;
        double rate; // kg/s at 1 g
    };
    // The tank has valve number 1, so control setting 0 keeps it shut while 1 and 2 both open it.
    // The single outlet passes sqrt(100) * 0.01 = 0.1 kg/s, and mirroring doubles that to 0.2.
    const Case cases[] = {{"false", 0, 0.0}, {"false", 1, 0.1}, {"true", 1, 0.2}, {"false", 2, 0.1}};
    for (const Case& c : cases) {
        MassFixture f(withWater(std::string(" mirror = ") + c.mirror +
                                "\n valve_number = 1\n capacity = 150\n default_level = 100\n valve_size = 0.01\n"));
        ASSERT_TRUE(f.initialize());
        EXPECT_EQ(f.mass.maxWaterValve, 1);
        f.aircraft.ownControls.waterValve = c.valve;
        // The flow depends on the remaining mass, so the step is kept tiny and the rate at 100 kg
        // still holds for the whole of it.
        f.step(0.001);
        auto* tank = f.element<VntAircraftMassElementWaterballast>(2);
        EXPECT_NEAR(100.0 - tank->mass, c.rate * 0.001, 1e-9) << c.mirror << " valve " << c.valve;
        EXPECT_NEAR(f.mass.waterMass, tank->mass, 1e-12);
    }
}

TEST(AircraftMass, DrainingFollowsTheLoadFactorAndKeepsTheTubeInertia)
{
    MassFixture f(withWater(" mirror = false\n capacity = 100\n default_level = 100\n y_tankinner = 1\n y_tankouter = 6\n"));
    ASSERT_TRUE(f.initialize());
    auto* tank = f.element<VntAircraftMassElementWaterballast>(2);
    // Two 50 kg tubes 5 m long centred 3.5 m out.
    const double expected = 2 * 50 * (3 * 50 / (37698.0 * 5) + 25.0 / 12 + 3.5 * 3.5);
    EXPECT_DOUBLE_EQ(tank->inertia.x, expected);
    EXPECT_DOUBLE_EQ(tank->inertia.z, expected);
    EXPECT_EQ(tank->inertia.y, 0.0);

    f.aircraft.ownControls.waterValve = 1;
    // The z axis points down, so -4 is a positive load of 4 g. Flow goes with the root of mass
    // times load: sqrt(100 * 4) * 0.01 = 0.2 kg/s.
    f.aircraft.loadFactor = {0, 0, -4};
    f.step(0.001);
    EXPECT_NEAR(tank->flow, std::sqrt(400.0) * 0.01, 1e-12);
    f.aircraft.loadFactor = {0, 0, 0.5}; // negative g: nothing flows
    f.step(0.001);
    EXPECT_EQ(tank->flow, 0.0);
    f.aircraft.loadFactor = {0, 0, -1};
    // At 1 g the tank loses about 0.1 kg/s, so 2000 s would take some 200 kg from less than 100.
    // The mass must stop at exactly 0, and the inertia must follow it down.
    f.step(2000.0); // one step longer than the water lasts: empty, not negative
    EXPECT_EQ(tank->mass, 0.0);
    EXPECT_EQ(f.mass.waterMass, 0.0);
    EXPECT_NEAR(tank->inertia.x, 0.0, 1e-12);
}

TEST(AircraftMass, MirroredTankSitsOnTheCentreLineWithAMirroredOutlet)
{
    // No mirror key is given, so this also covers the default, which is mirrored. The tank's own y
    // of 3 is dropped because the two halves balance, and the second outlet gets the first one's y
    // negated.
    MassFixture f(withWater(" position = [ 0.1 3 0 ]\n valve_position = [ -0.3 4 0.1 ]\n"));
    ASSERT_TRUE(f.initialize());
    auto* tank = f.element<VntAircraftMassElementWaterballast>(2);
    EXPECT_EQ(tank->position.y, 0.0);
    EXPECT_EQ(tank->currentPosition.y, 0.0);
    EXPECT_EQ(tank->mirrorValvePosition.y, -4.0);
    // Both outlets count together: twice the default size of 0.01.
    EXPECT_DOUBLE_EQ(tank->valveSize, 0.02);
}

TEST(AircraftMass, UserOptionsSetSeatsWaterAndFuel)
{
    MassFixture f(std::string(airframeAndPilot) +
                  "water {\n name = Wings\n capacity = 100\n}\nfuel {\n name = Main\n capacity = 50\n}\n");
    ASSERT_TRUE(f.initialize());
    struct Case
    {
        const char* block;
        const char* text;
        size_t element;
        double expected;
        const char* log;
    };
    // All cases run on one model, so their order matters. The unknown seat expects the 75 kg left
    // by the case before it, and the last fuel case expects the 0 left by its predecessor. Seats
    // are held between 50 and 130 kg, and levels are cut to the tank's capacity, such as 160 to
    // 100.
    const Case cases[] = {
        {"seat", "name = Pilot\nmass = 40\n}\n", 1, 50.0, "Pilot weight too low, set to 50kg"},
        {"seat", "name = Pilot\nmass = 140\n}\n", 1, 130.0, "Pilot mass too high, set to 130kg"},
        {"seat", "name = Pilot\nmass = 75\n}\n", 1, 75.0, ""},
        {"seat", "name = Nobody\nmass = 75\n}\n", 1, 75.0, ""},
        {"water", "name = Wings\nlevel = 60\n}\n", 2, 60.0, ""},
        {"water", "name = Wings\nlevel = 0\n}\n", 2, 0.0, ""}, // an empty tank is a loading, not an error
        {"water", "name = Wings\nlevel = 160\n}\n", 2, 100.0, ""},
        {"fuel", "name = Main\nlevel = 70\n}\n", 3, 50.0, ""},
        {"fuel", "name = Main\nlevel = 0\n}\n", 3, 0.0, ""},
        {"fuel", "name = Wings\nlevel = 10\n}\n", 3, 0.0, ""}, // a water tank's name is no fuel tank
    };
    for (const Case& c : cases) {
        // The text starts behind the opening bracket, as the setters read from there up to the
        // closing one. The same file is overwritten for each case, so it must be written before
        // the reader opens it.
        BtkCfgFile file(f.dir.write("options.dat", c.text));
        testing::internal::CaptureStderr();
        const bool ok = std::string(c.block) == "seat"    ? f.mass.setSeat(file)
                        : std::string(c.block) == "water" ? f.mass.setWater(file)
                                                          : f.mass.setFuel(file);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok) << c.text;
        EXPECT_DOUBLE_EQ(f.mass.elements[c.element]->mass, c.expected) << c.text;
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
}

TEST(AircraftMass, UserOptionBlocksWithoutEndOrWithNegativeLevelsFail)
{
    MassFixture f(airframeAndPilot);
    ASSERT_TRUE(f.initialize());
    struct Case
    {
        const char* block;
        const char* text;
        const char* log;
    };
    // The model has no tanks, so a malformed water or fuel block must fail even when nothing in
    // the aircraft matches it.
    const Case cases[] = {
        {"seat", "name = Pilot\nmass = 80\n", "Mass missing end bracket."},
        {"water", "name = Wings\n", "Mass missing panel bracket."},
        {"water", "name = Wings\nlevel = -1\n}\n", "Can't have a negative water mass."},
        {"fuel", "level = -5\n}\n", "Can't have a negative water mass."},
    };
    for (const Case& c : cases) {
        BtkCfgFile file(f.dir.write("options.dat", c.text));
        testing::internal::CaptureStderr();
        const bool ok = std::string(c.block) == "seat"    ? f.mass.setSeat(file)
                        : std::string(c.block) == "water" ? f.mass.setWater(file)
                                                          : f.mass.setFuel(file);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.log), std::string::npos) << c.text;
    }
}

TEST(AircraftMass, FuelFeedsTheEngineFromTheSelectedTankOrSharesIt)
{
    const std::string text = std::string(airframeAndPilot) +
                             "fuel {\n name = Left\n tank_number = 1\n capacity = 50\n default_level = 0\n}\n"
                             "fuel {\n name = Right\n tank_number = 2\n capacity = 50\n default_level = 40\n}\n";
    struct Case
    {
        int valve;
        double rightFlow;
    };
    // Valve 3 selects both tanks, and the engine's flow is shared among those that still hold
    // fuel: two tanks less one empty leaves the right one all 0.02 kg/s. Valve 2 selects the right
    // tank alone, 1 the empty left one, and 0 neither.
    const Case cases[] = {{3, 0.02 / (2 - 1)}, {2, 0.02}, {1, 0.0}, {0, 0.0}};
    for (const Case& c : cases) {
        MassFixture f(text);
        ASSERT_TRUE(f.initialize());
        EXPECT_EQ(f.mass.maxFuelTank, 2);
        EXPECT_DOUBLE_EQ(f.mass.fuelCapacity, 100.0);
        f.aircraft.burnsFuel = true;
        f.aircraft.fuelFlow = 0.02;
        f.aircraft.ownControls.fuelValve = c.valve;
        f.step(0.02); // the first update finds the left tank empty
        // Sharing uses the count of empty tanks found by the earlier update, so the flow is
        // checked only after this second one.
        f.step(1.0);
        auto* right = f.element<VntAircraftMassElementFuel>(3);
        EXPECT_DOUBLE_EQ(right->flow, c.rightFlow) << "valve " << c.valve;
        EXPECT_EQ(f.mass.emptyFuelTanks, 1);
        EXPECT_NEAR(f.mass.fuelMass, right->mass, 1e-12);
    }
}

TEST(AircraftMass, EnginesThatBurnNoTankFuelLeaveTheTanksAlone)
{
    // Without a default_level the fuel tank starts full, at 50 kg.
    MassFixture f(std::string(airframeAndPilot) + "fuel {\n capacity = 50\n}\n");
    ASSERT_TRUE(f.initialize());
    f.aircraft.fuelFlow = 1.0; // but not a fuel burner
    f.step(1.0);
    EXPECT_EQ(f.element<VntAircraftMassElementFuel>(2)->mass, 50.0);
}

TEST(AircraftMass, FuelTankRunsEmptyWithoutGoingNegative)
{
    MassFixture f(std::string(airframeAndPilot) + "fuel {\n capacity = 50\n}\n");
    ASSERT_TRUE(f.initialize());
    f.aircraft.burnsFuel = true;
    f.aircraft.fuelFlow = 1.0; // kg/s
    // The engine asks for 100 kg in this single step, twice what the tank holds.
    f.step(100.0);
    EXPECT_EQ(f.element<VntAircraftMassElementFuel>(2)->mass, 0.0);
    EXPECT_EQ(f.mass.fuelMass, 0.0);
    // A tank is counted as empty by an update that finds it at 0 kg, so one more short step comes
    // before the count is checked.
    f.step(0.02);
    EXPECT_EQ(f.mass.emptyFuelTanks, 1);
}

TEST(AircraftMass, SprayRestartsAtTheCurrentOutletAfterTheValveCloses)
{
    MassFixture f(withWater(" mirror = false\n capacity = 100\n default_level = 100\n valve_position = [ 0 3 0 ]\n"));
    ASSERT_TRUE(f.initialize());
    f.aircraft.ownControls.waterValve = 1;
    f.step(0.02);
    f.mass.updateVisual(0.02, &f.aircraft, nullptr);
    f.mass.updateVisual(0.02, &f.aircraft, nullptr);
    ASSERT_EQ(f.aircraft.emissions.size(), 2u);
    f.aircraft.ownControls.waterValve = 0;
    // A visual update with the valve shut emits nothing but ends the trail. Without that break the
    // next emission would stretch from the old outlet position to the new one.
    f.mass.updateVisual(0.02, &f.aircraft, nullptr);
    EXPECT_EQ(f.aircraft.emissions.size(), 2u);
    f.aircraft.setFrames(0.01, 0.0, 100.0, 0.0, 0.0, 0.0); // moved on while closed
    f.aircraft.ownControls.waterValve = 1;
    f.mass.updateVisual(0.02, &f.aircraft, nullptr);
    ASSERT_EQ(f.aircraft.emissions.size(), 3u);
    // Equal end points mean that the trail begins anew at the present outlet.
    EXPECT_EQ(f.aircraft.emissions.back().from, f.aircraft.emissions.back().to);
    // 50 particles per kg/s: 0.1 kg/s over three frames of 0.02 s gives 0.3 particles.
    int total = 0;
    for (const auto& emission : f.aircraft.emissions)
        total += emission.count;
    // Emissions are recorded even when the particles due amount to less than one, so three records
    // can add up to a count of 0.
    EXPECT_EQ(total, 0);
}

TEST(AircraftMass, SprayOfAircraftThatAreNotSimulatedFollowsTheValve)
{
    MassFixture f(withWater(" capacity = 100\n"));
    ASSERT_TRUE(f.initialize());
    // No step() is made here: for an aircraft that isn't simulated the spray comes from the valve
    // setting alone, not from a computed flow.
    f.aircraft.simulated = false;
    f.aircraft.ownControls.waterValve = 1;
    f.mass.updateVisual(0.1, &f.aircraft, nullptr);
    auto* tank = f.element<VntAircraftMassElementWaterballast>(2);
    EXPECT_EQ(tank->sprayRate, 100.0);
    ASSERT_EQ(f.aircraft.emissions.size(), 2u); // mirrored: two outlets, 5 particles each
    // Opening the valve sets the rate to 100 at once. Over 0.1 s that makes 10 particles, split
    // between the two outlets.
    EXPECT_EQ(f.aircraft.emissions[0].count, 5);
    f.aircraft.ownControls.waterValve = 0;
    f.mass.updateVisual(1.0, &f.aircraft, nullptr);
    // After closing, the spray fades rather than stopping: one second takes the rate from 100 to
    // 90.
    EXPECT_EQ(tank->sprayRate, 90.0);
}

TEST(AircraftMass, DigestGetsTheDigestedValuesInReadingOrder)
{
    MassFixture f("mass {\n name = Frame\n mass = 250\n position = [ 0.5 0 0.1 ]\n inertia = [ 1 2 3 ]\n}\n"
                  "water {\n trim = true\n valve_number = 2\n capacity = 80\n y_tankouter = 5\n}\n"
                  "fuel {\n mirror = false\n tank_number = 1\n default_level = 20\n}\n");
    ASSERT_TRUE(f.initialize());
    // The digest has to be finalized after reading and before hexDigest() is called.
    f.aircraft.digest.finalize();

    std::string bytes;
    // Appends the raw bytes in the machine's own layout, so widths matter: one byte for a flag,
    // four for an integer, eight for a double.
    auto add = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    // Mass, position and inertia of the frame, in file order. Its name isn't among the expected
    // bytes, so renaming an element leaves the digest unchanged.
    const double values[] = {250, 0.5, 0, 0.1, 1, 2, 3};
    add(values, sizeof values);
    const char yes = 1, no = 0;
    const int32_t two = 2, one = 1;
    add(&yes, 1);
    add(&two, 4);
    const double capacity = 80, outer = 5, level = 20;
    add(&capacity, 8);
    add(&outer, 8);
    add(&no, 1);
    add(&one, 4);
    add(&level, 8);
    MD5 expected;
    // MD5 depends only on the byte sequence and not on how it is split into updates, so one call
    // here matches the reader's many small ones.
    expected.update(bytes.data(), static_cast<uint32_t>(bytes.size()));
    expected.finalize();
    EXPECT_EQ(f.aircraft.digest.hexDigest(), expected.hexDigest());
}
