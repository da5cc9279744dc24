/*
 * Checks the landing gear from config text through to ground force. A test writes a gear file into
 * a temporary directory, has the gear read it, and compares the parts, the digest or the log. The
 * contact tests then place a fake aircraft over flat terrain and call update in steps of 0.02 s.
 * Body z points down, so a larger z is lower and a lifting force is negative.
 */
#include "flight/VntAircraftMass.h"
#include "flight/VntLandingGear.h"

#include "FlightTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A new fixture gives fresh state, which is why the loops below build one per case. Reading feeds
// the aircraft's digest, so read() passes the aircraft along, and the path is kept for comparing
// with log messages.
struct GearSetFixture
{
    bool read(const std::string& text)
    {
        path = dir.write("gear.cfg", text);
        return gear.readConfig(path, &aircraft);
    }

    TempDir dir;
    std::string path;
    VntLandingGear gear;
    FakeAircraft aircraft;
};

} // namespace

// Main sets only its place and r_brake, and Tail only its place, so their other values come from
// an earlier block or the defaults. The order of blocks in a file therefore matters.
TEST(LandingGear, BlocksCarryOverSpringFrictionAndSteeringButNotTheRest)
{
    GearSetFixture f;
    ASSERT_TRUE(f.read("gear_part {\n name = Nose\n pos = [ 1 0 0.5 ]\n c_comp = 50000\n c_damp = 2000\n"
                       " max_comp = 0.1\n r_static = 0.7\n r_kinetic = 0.02\n steer_angle = 30\n load_limit = 9000\n"
                       " critical = true\n gfx_node = NoseWheel\n radius = 0.1\n steerable = true\n"
                       " drivable = true\n retractable = true\n}\n"
                       "gear_part\n{\n name = Main\n pos = [ 0 0 0.6 ]\n r_brake = 0.5\n}\n"
                       "gear_part {\n name = Tail\n pos = [ -4 0 0.2 ]\n}\n"));
    ASSERT_EQ(f.gear.parts.size(), 3u);
    const VntGearPart& nose = f.gear.parts[0];
    const VntGearPart& main = f.gear.parts[1];
    const VntGearPart& tail = f.gear.parts[2];
    EXPECT_EQ(nose.brakeFriction, 0.0); // the first block had no r_brake
    EXPECT_EQ(main.springConstant, 50000.0);
    EXPECT_EQ(main.damperConstant, 2000.0);
    EXPECT_EQ(main.maxCompression, 0.1);
    EXPECT_EQ(main.staticFriction, 0.7);
    EXPECT_EQ(main.kineticFriction, 0.02);
    EXPECT_EQ(main.steerAngle, 30.0);
    EXPECT_EQ(tail.brakeFriction, 0.5);
    // These start afresh in every block.
    EXPECT_EQ(main.loadLimit, 0.0);
    EXPECT_FALSE(main.critical);
    EXPECT_TRUE(main.gfxNode.empty());
    EXPECT_EQ(main.radius, 0.0);
    EXPECT_FALSE(main.steerable);
    EXPECT_FALSE(main.drivable);
    EXPECT_FALSE(main.retractable);
    EXPECT_TRUE(main.braked);
    EXPECT_EQ(nose.loadLimit, 9000.0);
    EXPECT_TRUE(nose.critical);
    EXPECT_EQ(nose.gfxNode, "NoseWheel");
    EXPECT_EQ(nose.position, BtkVec3d(1, 0, 0.6)); // axle plus radius
    EXPECT_TRUE(f.gear.hasRetractableParts);
}

// The same position is read three times, so each difference comes from the lines in between. The
// second part is the sum with the reference: 2 + 1 = 3 and -0.3 + 0.5 = 0.2.
TEST(LandingGear, ReferencePositionAndAeroCoordinatesActOnLaterBlocksOnly)
{
    GearSetFixture f;
    ASSERT_TRUE(f.read("gear_part {\n pos = [ 2 0.5 -0.3 ]\n}\n"
                       "reference_position = [ 1 0 0.5 ]\n"
                       "gear_part {\n pos = [ 2 0.5 -0.3 ]\n}\n"
                       "aero_coordinate_system = true\n"
                       "gear_part {\n pos = [ 2 0.5 -0.3 ]\n}\n"));
    ASSERT_EQ(f.gear.parts.size(), 3u);
    EXPECT_EQ(f.gear.parts[0].position, BtkVec3d(2, 0.5, -0.3));
    EXPECT_EQ(f.gear.parts[1].position, BtkVec3d(3, 0.5, 0.2));
    // The block's x and z change sign before the reference is added, while the reference keeps its
    // own signs: -2 + 1 = -1 and 0.3 + 0.5 = 0.8.
    EXPECT_EQ(f.gear.parts[2].position, BtkVec3d(-1, 0.5, 0.8));
}

// The lowest bottom is the largest z after adding the radius. The first wheel reaches 0.4 + 0.2 =
// 0.6, so the second wins with 0.7 although it has no radius.
TEST(LandingGear, GearHeightIsTheLowestWheelBottom)
{
    GearSetFixture f;
    ASSERT_TRUE(f.read("gear_part {\n pos = [ 0 0 0.4 ]\n radius = 0.2\n}\ngear_part {\n pos = [ 1 0 0.7 ]\n}\n"));
    EXPECT_DOUBLE_EQ(f.gear.gearHeight, 0.7);
}

// Names needn't be unique. The lookup is case-sensitive and gives null for an unknown name, so
// callers must check the result.
TEST(LandingGear, FindPartReturnsTheFirstOfAName)
{
    GearSetFixture f;
    ASSERT_TRUE(f.read("gear_part {\n name = Skid\n pos = [ 1 0 0 ]\n}\ngear_part {\n name = Skid\n pos = [ 2 0 0 ]\n}\n"));
    ASSERT_NE(f.gear.findPart("Skid"), nullptr);
    EXPECT_EQ(f.gear.findPart("Skid")->position.x, 1.0);
    EXPECT_EQ(f.gear.findPart("skid"), nullptr);
}

TEST(LandingGear, BadPositionsFailAndACutOffBlockMakesNoPart)
{
    struct Case
    {
        const char* text;
        bool ok;
        size_t parts;
    };
    // A position needs exactly three numbers; too few or too many fail the whole read. A block
    // still open at the end of the file is dropped without an error, which leaves one part in the
    // fourth case.
    const Case cases[] = {
        {"reference_position = [ 1 2 ]\n", false, 0},
        {"gear_part {\n pos = [ 1 2 ]\n}\n", false, 0},
        {"gear_part {\n pos = [ 1 2 3 4 ]\n}\n", false, 0},
        {"gear_part {\n pos = [ 0 0 1 ]\n}\ngear_part {\n pos = [ 1 0 1 ]\n", true, 1},
        {"# no parts\nimpact_limit = 1000\n", true, 0},
    };
    for (const Case& c : cases) {
        GearSetFixture f;
        testing::internal::CaptureStderr();
        EXPECT_EQ(f.read(c.text), c.ok) << c.text;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.gear.parts.size(), c.parts) << c.text;
        if (!c.ok) {
            EXPECT_NE(log.find(f.path), std::string::npos) << log;
        }
    }
    VntLandingGear gear;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gear.readConfig("/nonexistent/gear.cfg", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open config file"), std::string::npos);
}

// At 1.0 m altitude Main, reaching down 1.05 m, is 0.05 m in the ground and pushes with 100000 *
// 0.05 = 5000 N. Tail reaches down only 0.2 m, so the total force is Main's alone.
TEST(LandingGear, RetractingTakesRetractablePartsOutOfContact)
{
    GearSetFixture f;
    ASSERT_TRUE(f.read("gear_part {\n name = Main\n pos = [ 0 0 1.05 ]\n c_comp = 100000\n max_comp = 0.5\n"
                       " retractable = true\n}\ngear_part {\n name = Tail\n pos = [ -4 0 0.2 ]\n}\n"));
    FlatTerrain flat;
    f.aircraft.setFrames(0, 0, 1.0, 0, 0, 0);
    f.gear.update(0.02, &f.aircraft, &flat);
    EXPECT_NEAR(f.gear.force.z, -5000, 0.1);
    f.gear.setRetracted(true);
    EXPECT_TRUE(f.gear.parts[0].retracted);
    EXPECT_FALSE(f.gear.parts[1].retracted);
    // Read before the next update, so setRetracted itself has to clear the compression left by the
    // contact.
    EXPECT_EQ(f.gear.parts[0].compression, 0.0);
    f.gear.update(0.02, &f.aircraft, &flat);
    EXPECT_EQ(f.gear.force, BtkVec3d());
    f.gear.setRetracted(false);
    f.gear.update(0.02, &f.aircraft, &flat);
    EXPECT_LT(f.gear.force.z, -4000);

    GearSetFixture fixed;
    ASSERT_TRUE(fixed.read("gear_part {\n pos = [ 0 0 1 ]\n}\n"));
    fixed.gear.setRetracted(true);
    EXPECT_FALSE(fixed.gear.parts[0].retracted);
}

// The spring force of 500000 * 0.2 = 100 kN lies above the limit of 1000 and below 1e9. A limit of
// 0 turns the test off instead of reporting every touch.
TEST(LandingGear, ImpactTestNeedsAPositiveLimit)
{
    struct Case
    {
        const char* limit;
        bool impact;
    };
    const Case cases[] = {{"0", false}, {"1000", true}, {"1e9", false}};
    for (const Case& c : cases) {
        GearSetFixture f;
        ASSERT_TRUE(f.read(std::string("impact_limit = ") + c.limit +
                           "\ngear_part {\n pos = [ 0 0 1.2 ]\n c_comp = 500000\n max_comp = 1\n}\n"));
        FlatTerrain flat;
        f.aircraft.setFrames(0, 0, 1.0, 0, 0, 0); // 0.2 m deep: 100 kN
        for (int i = 0; i < 50; ++i)
            f.gear.update(0.02, &f.aircraft, &flat);
        EXPECT_EQ(f.aircraft.impacts > 0, c.impact) << c.limit;
    }
}

// The digest depends on the order of the keys as well as their values. name, steer_angle and
// radius stand in the file but not in the expected bytes, so they don't affect it.
TEST(LandingGear, DigestGetsTheDigestedKeysInReadingOrder)
{
    GearSetFixture f;
    ASSERT_TRUE(f.read("aero_coordinate_system = false\nreference_position = [ 0 0 0.1 ]\n"
                       "gear_part {\n name = Main\n pos = [ 0 0 0.5 ]\n c_comp = 80000\n steer_angle = 20\n"
                       " radius = 0.2\n load_limit = 9000\n critical = true\n retractable = true\n}\n"
                       "impact_limit = 60000\n"));
    f.aircraft.digest.finalize();
    std::string bytes;
    // Appends a value's raw memory, eight bytes for a double and one for a flag. The whole list
    // comes to 1 + 24 + 24 + 8 + 8 + 1 + 1 + 8 = 75 bytes.
    auto add = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    const char no = 0, yes = 1;
    add(&no, 1);
    // pos holds the block's 0.5 plus the reference's 0.1; the digest takes it without the radius
    // of 0.2.
    const double reference[] = {0, 0, 0.1}, pos[] = {0, 0, 0.6}, cComp = 80000, limit = 9000, impact = 60000;
    add(reference, sizeof reference);
    add(pos, sizeof pos);
    add(&cComp, 8);
    add(&limit, 8);
    add(&yes, 1);
    add(&yes, 1);
    add(&impact, 8);
    MD5 expected;
    expected.update(bytes.data(), static_cast<uint32_t>(bytes.size()));
    expected.finalize();
    EXPECT_EQ(f.aircraft.digest.hexDigest(), expected.hexDigest());
}

TEST(LandingGear, ThreePointGearSettlesCarryingTheWeight)
{
    // A two-seat trainer: airframe, two pilots; nose skid, main wheel under the centre of
    // gravity, tail wheel.
    TempDir dir;
    const std::string massPath = dir.write("mass.cfg",
                                           "mass {\n mass = 380\n position = [ 0 0 0 ]\n inertia = [ 2000 1500 3300 ]\n}\n"
                                           "seat {\n name = Front\n mass = 90\n position = [ 1.6 0 0.1 ]\n}\n"
                                           "seat {\n name = Rear\n mass = 90\n position = [ 0.7 0 0 ]\n}\n");
    GearSetFixture f;
    VntAircraftMass mass;
    f.aircraft.massModel = &mass;
    ASSERT_TRUE(mass.initialize(massPath, &f.aircraft));
    // The bottoms of all three parts lie at z = 0.55 (0.37 + 0.18 for Main, 0.45 + 0.1 for Tail),
    // so a level aircraft loads them together.
    ASSERT_TRUE(f.read("gear_part {\n name = Nose\n pos = [ 2.5 0 0.55 ]\n c_comp = 40000\n c_damp = 3000\n"
                       " max_comp = 0.1\n r_static = 0.5\n r_kinetic = 0.3\n}\n"
                       "gear_part {\n name = Main\n pos = [ 0.3 0 0.37 ]\n radius = 0.18\n c_comp = 150000\n"
                       " c_damp = 8000\n max_comp = 0.15\n r_static = 0.8\n r_kinetic = 0.03\n r_brake = 0.6\n}\n"
                       "gear_part {\n name = Tail\n pos = [ -5 0 0.45 ]\n radius = 0.1\n c_comp = 30000\n"
                       " c_damp = 2000\n max_comp = 0.1\n}\n"));
    FlatTerrain flat(300.0);
    mass.update(0.02, &f.aircraft, nullptr);
    const double weight = mass.totalMass * 9.80665;

    // Dropped level from 0.3 m above touch-down; the test integrates the vertical motion only.
    double altitude = 300.0 - 0.55 + 0.3, climb = 0.0;
    // 1000 steps of 0.02 s make 20 s, which gives the dampers time to take out the bouncing.
    for (int i = 0; i < 50 * 20; ++i) {
        f.aircraft.setFrames(0.0, 0.0, altitude, 0.0, 0.0, 0.0);
        f.aircraft.bodyVelocity = {0, 0, -climb};
        f.gear.update(0.02, &f.aircraft, &flat);
        const double upward = -f.gear.force.z - weight;
        // The new climb already moves the altitude in this step. With the old climb instead, the
        // integration would feed energy into the stiff springs.
        climb += upward / mass.totalMass * 0.02;
        altitude += climb * 0.02;
    }
    EXPECT_NEAR(-f.gear.force.z, weight, weight * 1e-3);
    EXPECT_NEAR(climb, 0.0, 1e-3);
    EXPECT_NEAR(f.gear.force.x, 0.0, 1e-3);
    EXPECT_NEAR(f.gear.force.y, 0.0, 1e-3);
    // The right total could come from one or two parts, so each is checked for bearing on the
    // ground.
    for (const VntGearPart& part : f.gear.parts)
        EXPECT_GT(part.compression, 0.0) << part.name;
}
