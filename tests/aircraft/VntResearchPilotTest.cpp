/*
 * Drives the research pilot both inside a loaded demo glider and by itself, and checks the record
 * it writes, the exit it asks for, its steering round a circle and the keys it needs. The fixture
 * appends keys to a copy of autopilot.dat, names that copy in the aircraft definition, then loads
 * the aircraft and places it in flight, in that order. Calls to the flight screen end up in a
 * shared recorder. The record is read back from the user's log folder after the pilot has been
 * deleted.
 */
#include "aircraft/VntResearchPilot.h"

#include "AircraftFixture.h"
#include "base/BtkGeodesy.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/WeatherTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The flight screen's part the research pilot uses: records what it is asked.
class RecordingFlight : public TestFlightContext
{
public:
    void setTimeScale(double factor) override { timeScales.push_back(factor); }
    void requestExit() override { ++exits; }
    // A list instead of the last value, so that a factor set again by a later update shows up as a
    // second entry.
    std::vector<double> timeScales;
    int exits = 0;
};

// A newline at the end of the text adds no empty line: "a\nb\n" gives two lines, so the sizes
// checked below are header plus rows.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int tabsIn(const std::string& line)
{
    return int(std::count(line.begin(), line.end(), '\t'));
}

class ResearchPilotTest : public AircraftTest
{
protected:
    // The newline between the copy and the keys keeps the first key from joining the last line of
    // autopilot.dat. The returned path goes straight to initialize() in the tests without an
    // aircraft.
    std::string pilotFile(const std::string& keys)
    {
        return folder.write("research.dat", TempDir::read(folder.file("autopilot.dat")) + "\n" + keys);
    }
    // The demo glider with the research pilot of these keys, placed at 1000 m at 25 m/s.
    bool loadWith(VntAircraft& aircraft, const std::string& keys)
    {
        // File and definition must both be in place before load(), which reads them; placing the
        // aircraft comes last, as it needs a loaded one.
        pilotFile(keys);
        editDefinition("", "research_pilot_file = research.dat");
        if (!load(aircraft))
            return false;
        place(aircraft, 1000.0, 25.0);
        return true;
    }
    std::string record() const { return TempDir::read(user.file("log/flight.txt")); }

    // The three keys initialize() insists on; MissingKeysFailInitialize leaves out one at a time.
    const std::string keys = "research_log_filename = flight.txt\nresearch_speed = 25\nresearch_flap_setting = 0.5\n";
    RecordingFlight recording;
};

TEST_F(ResearchPilotTest, RecordsOneSecondApartFromZero)
{
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadWith(aircraft, keys + "research_time_scale_multiplier = 4\n"));
    // The cast also proves that the definition's research_pilot_file made the aircraft create this
    // type of pilot.
    auto* pilot = dynamic_cast<VntResearchPilot*>(aircraft.pilot);
    ASSERT_NE(pilot, nullptr);
    // 160 steps of 0.02 s make 3.2 s: past the row at 3 s and well short of one at 4 s, so
    // rounding in the summed time can't change the number of rows.
    for (int i = 0; i < 160; ++i)
        aircraft.update(0.02, &recording);
    delete aircraft.pilot; // closes the record
    // The aircraft lives on to the end of the test and must not keep a pointer to the deleted
    // pilot.
    aircraft.pilot = nullptr;
    const std::vector<std::string> lines = linesOf(record());
    ASSERT_EQ(lines.size(), 5u); // header, then 0, 1, 2 and 3 s
    // rfind() with position 0 looks at the start of the line alone, so a result of 0 means "begins
    // with".
    EXPECT_EQ(lines[0].rfind("Time [s]\tLat\tLon\tAlt QNH [m]\tdX (east) [m]", 0), 0u);
    EXPECT_NE(lines[0].find("Flaps\tSpoilers\tP0 "), std::string::npos); // the demo's panel model
    const char* times[] = {"0.000\t", "1.000\t", "2.000\t", "3.000\t"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i + 1].rfind(times[i], 0), 0u) << lines[i + 1];
        EXPECT_EQ(tabsIn(lines[i + 1]), tabsIn(lines[0])) << i;
    }
    // One entry after 160 updates: the factor is asked for once, not on each step.
    EXPECT_EQ(recording.timeScales, std::vector<double>{4.0});
    EXPECT_DOUBLE_EQ(aircraft.controls->flaps, 0.5);
}

TEST_F(ResearchPilotTest, LinearModelWritesNoPanelColumns)
{
    folder.write("linear.dat", "wing_span = 17\n");
    // The definition must name the linear model before loadWith() loads the aircraft.
    editDefinition("aero_model = pm\naero_file = aero.dat", "aero_model = linear\naero_file = linear.dat");
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadWith(aircraft, keys));
    // A single update is enough for the row at 0 s, hence two lines with the header.
    aircraft.update(0.02, &recording);
    delete aircraft.pilot;
    aircraft.pilot = nullptr;
    const std::vector<std::string> lines = linesOf(record());
    ASSERT_EQ(lines.size(), 2u);
    // The distance from the last "Spoilers\t" to the end equals its own length, so no column
    // follows it.
    EXPECT_EQ(lines[0].size() - lines[0].rfind("Spoilers\t"), std::string("Spoilers\t").size());
    EXPECT_EQ(tabsIn(lines[0]), 22);
    EXPECT_EQ(tabsIn(lines[1]), 22);
}

// The pilot alone, stepped without physics: the end time counts its own sub-steps.
TEST_F(ResearchPilotTest, EndTimeExitsInTheFirstSubStepAfterIt)
{
    struct Case
    {
        const char* line;
        int exitStep; // first update (from 1) that asks for the exit, 0 for none
    } cases[] = {{"research_end_time = 600\n", 30001}, {"research_end_time = -1\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the definition, because loadWith() edits it on
        // each pass.
        VntAircraft aircraft("vt-trainer");
        folder.write("aircraft.cfg", TempDir::read(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-trainer/aircraft.cfg"));
        dropVisualBlocks();
        ASSERT_TRUE(loadWith(aircraft, keys + c.line)) << c.line;
        int exitStep = 0;
        // 600 s are 30000 steps of 0.02 s, so the exit is due in step 30001. The 100 steps up to
        // the limit leave room for a late one, and let the cases without an end run just as long.
        for (int i = 1; i <= 30100 && exitStep == 0; ++i) {
            aircraft.pilot->update(0.02, &aircraft, &recording);
            if (recording.exits > 0)
                exitStep = i;
        }
        // The recorder is shared by all cases; a count left over would end the next one at its
        // first step.
        recording.exits = 0;
        // One step of slack for rounding in the summed time, but none where no exit is expected:
        // there a slack of 1 would accept an exit in step 1.
        EXPECT_NEAR(exitStep, c.exitStep, c.exitStep ? 1 : 0) << c.line;
    }
}

TEST_F(ResearchPilotTest, CirclesTheThermalClockwise)
{
    VntResearchPilot pilot;
    pilot.circleRadius = 100.0;
    // Far away: the tangent that passes the circle with the centre on the right.
    pilot.steerToCircle(1000.0, 50.0, 0.02);
    // asin(100 / 1000) is about 5.74 degrees, so the heading is about 44.26, left of the bearing
    // of 50.
    EXPECT_NEAR(pilot.targetHeading, 50.0 - std::asin(0.1) * 180.0 / M_PI, 1e-9);
    EXPECT_FALSE(pilot.circleReached);
    // With a radius of 100 m the approach gives way to circling somewhere between 106 and 104 m,
    // slightly outside the circle.
    pilot.steerToCircle(106.0, 50.0, 0.02);
    EXPECT_FALSE(pilot.circleReached);
    pilot.steerToCircle(104.0, 50.0, 0.02);
    EXPECT_TRUE(pilot.circleReached);

    // On the circle the correction toward it is held to 30 degrees within 100 m, 0.3 of the
    // distance up to 300 m and 90 degrees beyond.
    struct Case
    {
        double distance; // m from the centre
        // 50 - 90 is the clockwise tangent and the last term the correction: 300 m out, the error
        // of 200 m gives 0.3 * 200 = 60 and a heading of 20. In the centre the error is -100 m and
        // the correction turns outward, to -70; headings are compared without wrapping.
        double heading;  // deg wanted, centre at bearing 50
    } cases[] = {{180.0, 50.0 - 90.0 + 30.0}, {300.0, 50.0 - 90.0 + 60.0}, {600.0, 50.0},
                 {1100.0, 50.0},              {0.0, 50.0 - 90.0 - 30.0}};
    for (const Case& c : cases) {
        VntResearchPilot circling;
        circling.circleRadius = 100.0;
        // Set by hand to skip the approach, so that each distance meets the circling rule
        // directly.
        circling.circleReached = true;
        circling.steerToCircle(c.distance, 50.0, 0.02);
        EXPECT_NEAR(circling.targetHeading, c.heading, 1e-9) << c.distance;
        EXPECT_DOUBLE_EQ(circling.trackError, c.distance - 100.0);
        EXPECT_EQ(circling.pitchController.outputMax, 0.7);
    }
}

// The pilot needs a record name, a speed and a flap setting; missing any, it refuses.
TEST_F(ResearchPilotTest, MissingKeysFailInitialize)
{
    struct Case
    {
        std::string keys;
        bool ok;
    } cases[] = {{keys, true},
                 {"research_speed = 25\nresearch_flap_setting = 0.5\n", false},
                 {"research_log_filename = a.txt\nresearch_flap_setting = 0.5\n", false},
                 {"research_log_filename = a.txt\nresearch_speed = 25\n", false}};
    for (const Case& c : cases) {
        VntResearchPilot pilot;
        // The capture has to be closed again within the pass, as googletest allows one at a time
        // on a stream.
        testing::internal::CaptureStderr();
        EXPECT_EQ(pilot.initialize(pilotFile(c.keys)), c.ok) << c.keys;
        const std::string errors = testing::internal::GetCapturedStderr();
        if (!c.ok) {
            EXPECT_NE(errors.find("is missing in"), std::string::npos) << errors;
        }
    }
    VntResearchPilot none;
    EXPECT_FALSE(none.initialize(folder.file("none.dat")));
}

// In flight by a research thermal: the glider heads for the circle, then circles it
// clockwise about its radius.
TEST_F(ResearchPilotTest, FliesRoundTheResearchThermal)
{
    PlaneTerrain air(latitude - 0.2, longitude - 0.2, latitude + 0.2, longitude + 0.2);
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(&air);
    VntSituation situation;
    // No random thermals, so the fixed one is what the glider finds.
    situation.max_num_thermals = 0;
    situation.research = true;
    situation.researchSettings.use_fixed_thermal = true;
    situation.researchSettings.thermal_latitude = latitude;
    // 400 m east of the fixture's position: a degree of longitude is 111195 m times the cosine of
    // the latitude.
    situation.researchSettings.thermal_longitude = longitude + 400.0 / (111195.0 * std::cos(latitude * M_PI / 180.0));
    situation.researchSettings.thermal_max_lift = 1.0;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(atmosphere->initialize(situation, &air));
    testing::internal::GetCapturedStderr();
    recording.atmosphere = atmosphere.get();
    recording.terrain = &ground;
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadWith(aircraft, keys + "research_circle_in_thermal = true\nresearch_circle_radius = 150\n"));
    auto* pilot = dynamic_cast<VntResearchPilot*>(aircraft.pilot);
    ASSERT_NE(pilot, nullptr);
    const double centreLat = situation.researchSettings.thermal_latitude;
    const double centreLon = situation.researchSettings.thermal_longitude;
    double turned = 0.0, nearest = 1e9, farthest = 0.0;
    double previousHeading = aircraft.noseHeading;
    // 9000 steps are 180 s; the first 4500 are left for reaching the circle, and the distances are
    // measured over the other 90 s.
    for (int i = 0; i < 9000; ++i) {
        aircraft.update(0.02, &recording);
        ASSERT_TRUE(std::isfinite(aircraft.latitude));
        if (i < 4500)
            continue;
        const double d = surfaceDistance(aircraft.latitude, aircraft.longitude, centreLat, centreLon);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        // remainder() takes the short way across north: from 359 to 1 degree counts as +2, not
        // -358.
        turned += std::remainder(aircraft.noseHeading - previousHeading, 360.0);
        previousHeading = aircraft.noseHeading;
    }
    EXPECT_TRUE(pilot->circleReached);
    // The track may stray 50 m to either side of the 150 m radius.
    EXPECT_GT(nearest, 100.0);
    EXPECT_LT(farthest, 200.0);
    EXPECT_GT(turned, 360.0); // 90 s of clockwise circling: more than one turn
    // The recorder belongs to the fixture and outlives the local atmosphere it points to.
    recording.atmosphere = nullptr;
}

// A record name from the pilot file never leaves the user's log folder.
TEST_F(ResearchPilotTest, RecordStaysInTheLogFolder)
{
    const char* names[] = {"../../escape.txt", "/tmp/escape.txt", "sub/dir/escape.txt"};
    for (const char* name : names) {
        VntResearchPilot pilot;
        // Such names are accepted, not refused; the file is created by initialize() itself, as no
        // update follows before the check.
        ASSERT_TRUE(pilot.initialize(pilotFile(std::string("research_log_filename = ") + name +
                                               "\nresearch_speed = 25\nresearch_flap_setting = 0\n")))
            << name;
        const std::filesystem::path path(pilot.logPath);
        EXPECT_EQ(path.parent_path(), std::filesystem::path(user.file("log"))) << name;
        EXPECT_TRUE(std::filesystem::exists(path)) << name;
    }
    // Taken literally from the log folder, "../../escape.txt" would land beside the user folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user.path()).parent_path() / "escape.txt"));
}

TEST_F(ResearchPilotTest, SwitchingTheHoldsOffKeepsHeadingAndRoll)
{
    VntResearchPilot pilot;
    ASSERT_TRUE(pilot.initialize(pilotFile(keys)));
    EXPECT_TRUE(pilot.speedByPitch && pilot.pitchHold && pilot.rollHold && pilot.headingByRoll);
    EXPECT_DOUBLE_EQ(pilot.targetSpeed, 25.0);
    pilot.setActive(false);
    EXPECT_FALSE(pilot.speedByPitch || pilot.pitchHold || pilot.rollHold || pilot.headingByRoll);
    // Changed while the holds are off: switching on again must start the limited heading at this
    // value instead of an older one.
    pilot.targetHeading = 120.0;
    pilot.setActive(true);
    EXPECT_TRUE(pilot.speedByPitch && pilot.speedByPitchEngage && pilot.pitchHoldEngage && pilot.rollHoldEngage);
    EXPECT_DOUBLE_EQ(pilot.limitedHeading, 120.0);
    EXPECT_FALSE(pilot.groundHeadingSet);
}

} // namespace
