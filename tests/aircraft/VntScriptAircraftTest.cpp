/*
 * Loads IGC flight logs into the replay aircraft and checks what becomes of their header, fixes
 * and declared task. The tests write a log into a temporary folder, from evenly spaced eastward
 * fixes or fixes of their own, and load it over a chosen terrain while standard error is captured.
 * Loading filters the fixes, may shift their altitudes to meet the ground at both ends, and leaves
 * the replay inactive; rewind() then puts the aircraft at its start, from where update() steps it.
 */
#include "aircraft/VntScriptAircraft.h"

#include "AircraftFixture.h"
#include "ReplayFixtures.h"
#include "aircraft/VntAircraftLabel.h"
#include "navdata/VntTask.h"

#include <gtest/gtest.h>

namespace {

class ScriptAircraftTest : public AircraftTest
{
protected:
    // Loads an IGC file written by the test; standard error is kept in `errors`.
    bool loadIgc(VntScriptAircraft& aircraft, const std::string& path, VntTerrainSurface* terrain, bool adjust = true)
    {
        // The capture ends before the result is returned, so a failing ASSERT in a test can't
        // leave it open. Each load replaces the text of the one before; `adjust` switches the
        // shift at the start and at the end together.
        testing::internal::CaptureStderr();
        const bool ok = aircraft.loadIgcFlight(path, terrain, adjust, adjust);
        errors = testing::internal::GetCapturedStderr();
        return ok;
    }
    TempDir igcDir;
    std::string errors;
};

TEST_F(ScriptAircraftTest, OwnLogsKeepTheirAltitudes)
{
    // Ground 200 m above the logged 300 m: a foreign log is lifted to 500 m at both ends and so at
    // every fix, while an own log stays at 300 m.
    FlatTerrain high(500.0);
    struct Case
    {
        // The name counts as own when it begins with "Ventora" in this spelling: a suffix is
        // allowed, a prefix or a small first letter is not.
        const char* frType;
        bool own;
        float altitude; // m of every fix after loading
    } cases[] = {{"Ventora", true, 300.0f}, {"Ventora 0.9 flight log", true, 300.0f}, {"LX Ventora", false, 500.0f},
                 {"ventora", false, 500.0f}, {"Other", false, 500.0f}};
    for (const Case& c : cases) {
        VntScriptAircraft aircraft("vt-trainer");
        ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, eastwardFixes(5, 4, 300), c.frType), &high)) << c.frType;
        EXPECT_EQ(aircraft.ownLog, c.own) << c.frType;
        // Compares two truths, so the message must be there for an own log and must be absent for
        // a foreign one.
        EXPECT_EQ(errors.find("IGC Log was created with Ventora") != std::string::npos, c.own) << c.frType;
        for (const VntRawFix& fix : aircraft.rawFixes)
            EXPECT_FLOAT_EQ(fix.alt, c.altitude) << c.frType;
    }
}

TEST_F(ScriptAircraftTest, HeaderDateAndIntervalAreTakenOver)
{
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, eastwardFixes(6, 4)), &ground));
    // One more than the interval in seconds: 4 s give 5 points per fix.
    EXPECT_EQ(aircraft.subdivisions, 5);
    EXPECT_NE(logText().find("IGC File: interval = 4 s."), std::string::npos);
    EXPECT_EQ(aircraft.pilotName, "Jo Bloggs");
    EXPECT_EQ(aircraft.aircraftType, "VT Trainer");
    EXPECT_EQ(aircraft.registration, "D-9999");
    EXPECT_EQ(aircraft.competitionId, "JB");
    EXPECT_EQ(aircraft.dateText, "17/6 26");
    EXPECT_EQ(aircraft.day, 17);
    EXPECT_EQ(aircraft.month, 6);
    // The first fix at 10:00:00, in seconds of the day.
    EXPECT_DOUBLE_EQ(aircraft.replayTime, 36000.0);
    // Loading doesn't start the replay; rewind() does.
    EXPECT_FALSE(aircraft.active);
    EXPECT_NE(errors.find("Pilot    = Jo Bloggs"), std::string::npos);
    EXPECT_NE(errors.find("Start elevation = 0"), std::string::npos);

    // Without a pilot in the header (the player's own logs): the file's name, not the
    // player's empty one.
    VntScriptAircraft unnamed("vt-trainer");
    // The lambda changes the header before it is written, here to a log without a pilot.
    ASSERT_TRUE(loadIgc(unnamed, writeIgc(igcDir, eastwardFixes(6, 4), "LX", [](IGCLib& igc) { igc.pilot.clear(); }),
                        &ground));
    EXPECT_EQ(unnamed.pilotName, "flight");
}

// A recorder of the 8-bit era writes its header in a code page: the names are read as
// Latin-1, never handed on as bytes that are not UTF-8 (the label's font would crash on them).
TEST_F(ScriptAircraftTest, HeaderNamesThatAreNotUtf8AreReadAsLatin1)
{
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    const std::string path = writeIgc(igcDir, eastwardFixes(4, 4), "LX", [](IGCLib& igc) {
        // Each byte from C0 to FF becomes two in UTF-8, C3 and the byte less 40 hex: FC turns into
        // C3 BC. Any byte is valid Latin-1, so this reading can't fail, though a name from another
        // code page comes out in the wrong letters.
        igc.pilot = "\xC8\xEB\xFC\xFF"; // a Windows-1251 name
        igc.gliderType = "Gr\xFCnau Baby";
        igc.gliderId = "D-\xC4\xD6";
        // The literal is split because a hex escape takes in all hex digits that follow: "\xDC1"
        // would be read as one number too big for a char.
        igc.competitionId = "\xDC" "1";
        igc.hasTask = true;
        igc.task.start = IgcPoint(46.0, 8.0, "K\xF6ln");
        igc.task.finish = IgcPoint(46.0, 8.01, "M\xFCnchen");
    });
    ASSERT_TRUE(loadIgc(aircraft, path, &ground));
    EXPECT_EQ(aircraft.pilotName, "\xC3\x88\xC3\xAB\xC3\xBC\xC3\xBF");
    EXPECT_EQ(aircraft.aircraftType, "Gr\xC3\xBCnau Baby");
    EXPECT_EQ(aircraft.registration, "D-\xC3\x84\xC3\x96");
    EXPECT_EQ(aircraft.competitionId, "\xC3\x9C" "1");
    ASSERT_NE(aircraft.task, nullptr);
    // A declaration without turnpoints still yields a task, of start and finish.
    ASSERT_EQ(aircraft.task->points.size(), 2u);
    EXPECT_EQ(aircraft.task->points[0].name, "K\xC3\xB6ln");
    EXPECT_EQ(aircraft.task->points[1].name, "M\xC3\xBCnchen");
    aircraft.updateLabel();
    ASSERT_TRUE(aircraft.label);
    EXPECT_EQ(aircraft.label->text, "\xC3\x88\xC3\xAB\xC3\xBC\xC3\xBF (\xC3\x9C" "1)");
}

// The first interval sets the smoothing; one of an hour would make 3605 track points per
// fix for the whole file.
TEST_F(ScriptAircraftTest, LongFirstIntervalIsSmoothedWithBoundedPoints)
{
    // All fixes but the first move by an hour, so the first interval is 3604 s and the others stay
    // at 4 s.
    std::vector<IgcFixSpec> fixes = eastwardFixes(200, 4);
    for (size_t i = 1; i < fixes.size(); ++i)
        fixes[i].secondOfDay += 3600;
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, fixes), &ground, false));
    EXPECT_EQ(aircraft.subdivisions, 61);
    // Smoothing yields three spans fewer than there are fixes: 200 fixes give 197 spans of 61
    // points, 12017 in all.
    EXPECT_EQ(aircraft.trackFixes.size(), 61u * (200u - 3u));
    EXPECT_NE(logText().find("interval 3604 s, smoothed with 61 points per fix only"), std::string::npos);
}

TEST_F(ScriptAircraftTest, FixesAreImportedInTimeOrderOnce)
{
    struct Case
    {
        const char* name;
        std::vector<IgcFixSpec> fixes;
        // Counted on past midnight: a B record holds just the time of day, so the fix at 86402 s
        // is 00:00:02 in the file and must come back a day later. The duplicate goes although its
        // time is new, because it repeats the place and altitude of the fix before it.
        std::vector<float> times; // of the raw fixes
        // The fix 6008 s back is dropped with this message, giving its own time and that of the
        // last fix kept.
        const char* message;      // on standard error, "" for none
    } cases[] = {
        {"midnight",
         {{86390, 46.0, 8.0, 800}, {86394, 46.0, 8.001, 800}, {86402, 46.0, 8.002, 800}, {86406, 46.0, 8.003, 800}},
         {86390, 86394, 86402, 86406},
         ""},
        {"duplicate",
         {{36000, 46.0, 8.0, 800}, {36004, 46.0, 8.0, 800}, {36008, 46.0, 8.001, 800}},
         {36000, 36008},
         ""},
        {"void fix",
         {{36000, 46.0, 8.0, 800}, {36004, 46.0, 8.001, 800, 'V'}, {36008, 46.0, 8.002, 800}},
         {36000, 36008},
         ""},
        {"earlier fix",
         {{36000, 46.0, 8.0, 800}, {36008, 46.0, 8.001, 800}, {30000, 46.0, 8.002, 800}, {36012, 46.0, 8.003, 800}},
         {36000, 36008, 36012},
         "t = 30000 <= 36008"},
        // 18 s out of order: the reader drops it, and no later fix moves by a day.
        {"fix out of order",
         {{36000, 46.0, 8.0, 800}, {36020, 46.0, 8.001, 800}, {36002, 46.0, 8.002, 800}, {36024, 46.0, 8.003, 800}},
         {36000, 36020, 36024},
         ""},
    };
    for (const Case& c : cases) {
        VntScriptAircraft aircraft("vt-trainer");
        ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, c.fixes), &ground)) << c.name;
        // Stops here on a wrong count, as the loop below indexes the fixes by the expected times.
        ASSERT_EQ(aircraft.rawFixes.size(), c.times.size()) << c.name;
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_FLOAT_EQ(aircraft.rawFixes[i].time, c.times[i]) << c.name << " fix " << i;
        if (*c.message) {
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << ": " << errors;
        }
    }
}

TEST_F(ScriptAircraftTest, AdjustmentsSpreadFromFirstToLastFix)
{
    // The first fix over 120 m of ground, the last over 90 m: +20 m at the start, -10 m at
    // the end, 11 fixes at 100 m.
    SteppedTerrain terrain(120.0, 90.0, 8.005);
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, eastwardFixes(11, 4, 100)), &terrain));
    ASSERT_EQ(aircraft.rawFixes.size(), 11u);
    // The shift falls evenly from +20 to -10 m over ten intervals, 3 m each: fix 5 gets +5 m and
    // stands at 105 m.
    const float expected[] = {120, 117, 114, 111, 108, 105, 102, 99, 96, 93, 90};
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(aircraft.rawFixes[i].alt, expected[i], 1e-3) << i;
    EXPECT_NE(errors.find("start adj = 20"), std::string::npos) << errors;
    EXPECT_NE(errors.find("end adj = -10"), std::string::npos) << errors;

    // The same log with the adjustment off: the middle fix stays at 100 m instead of 105 m, over
    // the same terrain.
    VntScriptAircraft plain("vt-trainer");
    ASSERT_TRUE(loadIgc(plain, writeIgc(igcDir, eastwardFixes(11, 4, 100)), &terrain, false));
    EXPECT_FLOAT_EQ(plain.rawFixes[5].alt, 100.0f);
}

TEST_F(ScriptAircraftTest, NoTerrainLeavesTheAdjustmentAtZero)
{
    VntScriptAircraft aircraft("vt-trainer");
    // Without a terrain the elevation can't be found; that is reported, but the load still
    // succeeds with the logged altitudes.
    ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, eastwardFixes(4, 4, 700)), nullptr));
    EXPECT_NE(errors.find("calcElevation(46, 8) failed!"), std::string::npos) << errors;
    EXPECT_NE(errors.find("start adj = 0"), std::string::npos);
    EXPECT_FLOAT_EQ(aircraft.rawFixes[0].alt, 700.0f);
}

TEST_F(ScriptAircraftTest, DeclaredTaskBecomesFourCylinders)
{
    VntScriptAircraft aircraft("vt-trainer");
    const std::string path = writeIgc(igcDir, eastwardFixes(4, 4), "LX", [](IGCLib& igc) {
        igc.hasTask = true;
        // Takeoff and landing are declared too, but don't become task points: start, two
        // turnpoints and finish make the four.
        igc.task.takeoff = IgcPoint(45.5, 7.5, "Takeoff");
        igc.task.start = IgcPoint(46.0, 8.0, "Start");
        igc.task.turnpoints = {IgcPoint(46.25, 8.5, "North"), IgcPoint(45.75, 8.25, "South")};
        // The count is a field of its own and has to agree with the list.
        igc.task.turnpointCount = 2;
        igc.task.finish = IgcPoint(46.0, 8.01, "Finish");
        igc.task.landing = IgcPoint(45.5, 7.5, "Landing");
    });
    ASSERT_TRUE(loadIgc(aircraft, path, &ground));
    ASSERT_NE(aircraft.task, nullptr);
    const VntTask& task = *aircraft.task;
    ASSERT_EQ(task.points.size(), 4u);
    const struct
    {
        const char* name;
        double lat, lon;
    } expected[] = {{"Start", 46.0, 8.0}, {"North", 46.25, 8.5}, {"South", 45.75, 8.25}, {"Finish", 46.0, 8.01}};
    for (int i = 0; i < 4; ++i) {
        const VntTaskPoint& p = task.points[i];
        EXPECT_EQ(p.name, expected[i].name);
        // IGC files give coordinates in thousandths of a minute, about 1.7e-5 degrees, so a point
        // can't be expected back more exactly.
        EXPECT_NEAR(p.lat, expected[i].lat, 2e-5);
        EXPECT_NEAR(p.lon, expected[i].lon, 2e-5);
        EXPECT_EQ(p.radius, 500.0);
        EXPECT_EQ(p.angle2, 180.0);
        EXPECT_EQ(p.oz, 0);
    }
    EXPECT_EQ(task.length, -1.0);
}

TEST_F(ScriptAircraftTest, UnreadableOrEmptyFilesFail)
{
    VntScriptAircraft missing("vt-trainer");
    EXPECT_FALSE(loadIgc(missing, igcDir.file("none.igc"), &ground));
    EXPECT_NE(errors.find("read IGC Log failed"), std::string::npos);
    VntScriptAircraft empty("vt-trainer");
    // A file that can be read but holds no fix fails as well, with a message different from that
    // of a missing file.
    EXPECT_FALSE(loadIgc(empty, writeIgc(igcDir, {}), &ground));
    EXPECT_NE(errors.find("IGC Log contains no data!"), std::string::npos);
}

// A fix that is no place on the earth (the B record allows 99 degrees of latitude) is
// dropped with a log line before it reaches the terrain or the replay.
TEST_F(ScriptAircraftTest, FixesOffTheEarthAreDropped)
{
    std::vector<IgcFixSpec> fixes = eastwardFixes(5, 4);
    // The very first fix is among the bad ones, so the start of the replay must move on to the
    // second, at 36004 s.
    fixes[0].lat = 95.0;
    fixes[3].lat = 97.5;
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, fixes), &ground));
    ASSERT_EQ(aircraft.rawFixes.size(), 3u);
    for (const VntRawFix& fix : aircraft.rawFixes)
        EXPECT_FLOAT_EQ(fix.lat, 46.0f);
    EXPECT_FLOAT_EQ(aircraft.rawFixes[0].time, 36004.0f);
    // The log counts fixes from 1: indices 0 and 3 are reported as 1 and 4.
    EXPECT_NE(logText().find("fix 1 at 95.000000, 8.000000 skipped"), std::string::npos);
    EXPECT_NE(logText().find("fix 4 at 97.500000"), std::string::npos);

    // With its one fix dropped the log is as good as empty, and loading fails.
    VntScriptAircraft none("vt-trainer");
    EXPECT_FALSE(loadIgc(none, writeIgc(igcDir, {{36000, 95.0, 8.0, 800}}), &ground));
}

// One fix: no segment, no interval; the replay shows the aircraft standing at that fix.
TEST_F(ScriptAircraftTest, OneFixShowsTheAircraftThere)
{
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, {{36000, 46.5, 8.25, 600}}), &ground, false));
    // No second fix means no interval to derive the smoothing from, so there are no points between
    // fixes; rewind() and update() must cope with that.
    EXPECT_EQ(aircraft.subdivisions, 0);
    aircraft.rewind();
    // 2 s of replay, well past the only fix: the aircraft must neither move on nor become
    // inactive.
    for (int i = 0; i < 100; ++i)
        aircraft.update(0.02, &flight);
    EXPECT_NEAR(aircraft.latitude, 46.5, 1e-5);
    EXPECT_NEAR(aircraft.longitude, 8.25, 1e-5);
    // The logged altitude is taken as that of the wheels, so the aircraft's own stands higher by
    // the height of the gear.
    EXPECT_NEAR(aircraft.altitude, 600.0 + aircraft.landingGear.gearHeight, 1e-3);
    EXPECT_EQ(aircraft.speed, 0.0);
    EXPECT_TRUE(aircraft.active);
}

TEST_F(ScriptAircraftTest, RewindStartsAtTheOffset)
{
    struct Case
    {
        double offset;
        // Fixes lie 4 s apart: 600 s is fix 150, and 602 s, between 150 and 151, takes the earlier
        // one. The 200 fixes span 796 s, so 99999 s lies beyond the end and the cursor goes back
        // to 0.
        int cursor;
    } cases[] = {{0.0, 0}, {600.0, 150}, {602.0, 150}, {99999.0, 0}};
    for (const Case& c : cases) {
        VntScriptAircraft aircraft("vt-trainer");
        ASSERT_TRUE(loadIgc(aircraft, writeIgc(igcDir, eastwardFixes(200, 4)), &ground, false));
        // To be set before rewind(), which reads it.
        aircraft.startOffset = c.offset;
        aircraft.rewind();
        EXPECT_TRUE(aircraft.active);
        // The replay time takes the offset as given, even one beyond the end that leaves the
        // cursor at 0.
        EXPECT_DOUBLE_EQ(aircraft.replayTime, 36000.0 + c.offset);
        EXPECT_EQ(aircraft.cursor, c.cursor) << c.offset;
        // rewind() puts the aircraft on the cursor's fix itself: at 602 s it stands at fix 150,
        // not halfway to the next.
        EXPECT_NEAR(aircraft.longitude, aircraft.rawFixes[c.cursor].lon, 1e-6);
        EXPECT_EQ(aircraft.roll, 0.0);
    }
}

TEST_F(ScriptAircraftTest, LabelNamesThePilot)
{
    VntScriptAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    ASSERT_TRUE(aircraft.label);
    aircraft.pilotName = "Jo Bloggs";
    // Without a competition number the brackets are left out as well, not shown empty.
    aircraft.competitionId = "";
    aircraft.updateLabel();
    EXPECT_EQ(aircraft.label->text, "Jo Bloggs");
    aircraft.competitionId = "JB";
    aircraft.updateLabel();
    EXPECT_EQ(aircraft.label->text, "Jo Bloggs (JB)");
}

} // namespace
