/*
 * Tests how a glider writes its flight log, resumes a flight from it and exports it as an IGC
 * file. A test sets the simulated clock and the glider's position, writes records, and then reads
 * them back through the glider, through IGCLib or as raw file bytes. The log of one glider
 * outlives it on disk, so a second glider can open the same file for resume and take over the
 * flight. A resume has a fixed order: open the log with the resume flag, which reloads the track,
 * then call resumeFlight, then resumeTask. The fixture shares one clock and one flight object
 * between the gliders of a test, so state left by one case carries into the next unless it is
 * cleared.
 */
#include "AircraftFixture.h"

#include "aircraft/IGCLib.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntGearPart.h"
#include "navdata/VntTask.h"

#include <ctime>
#include <filesystem>

namespace {

// A simulation clock the test sets.
class ClockContext : public BtkNullSimContext
{
public:
    // Time stands still until a test changes ms, so two records written in a row carry the same
    // time.
    double simulationTimeMs() const override { return ms; }
    double ms = 0.0;
};

// Multiplying metres by this gives degrees: 10 m north is about 0.00009 degrees. It holds for
// latitude only, as a degree of longitude shrinks away from the equator.
constexpr double metre = 1.0 / 111195.0; // degrees of latitude

class AircraftFlightLogTest : public AircraftTest
{
protected:
    // The base set-up runs first because the log folder is made inside the user folder that the
    // base fixture provides.
    void SetUp() override
    {
        AircraftTest::SetUp();
        std::filesystem::create_directories(user.file("log"));
        BtkSimContext::install(&clock);
    }
    void TearDown() override
    {
        // The installed context is a member of this fixture, so it is taken out before the fixture
        // is destroyed and the pointer would dangle.
        BtkSimContext::install(nullptr);
        AircraftTest::TearDown();
    }

    // A loaded demo glider; the player's when player is set.
    std::unique_ptr<VntAircraft> glider(bool player, const std::string& competitionId = "VT")
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        // An ASSERT cannot be used here because it returns without a value, which only a void
        // function allows. A failed load is reported and the glider is still returned.
        EXPECT_TRUE(load(*aircraft));
        // Set after loading, so the test's id stands whatever the aircraft's own data holds.
        aircraft->competitionId = competitionId;
        if (player)
            flight.playerAircraft = aircraft.get();
        // The flight keeps a plain pointer while the caller owns the glider. A test that destroys
        // the glider and goes on using the flight has to clear playerAircraft first.
        return aircraft;
    }

    // Records flown north at 20 m/s, two per second, from 10:00:00.
    void flyNorth(VntAircraft& aircraft, int records)
    {
        // Counting starts at 0 on each call, so a second call jumps back to 10:00:00 at latitude
        // 47 and does not continue the first. One step is 10 m in 500 ms, which makes the 20 m/s.
        for (int i = 0; i < records; ++i) {
            clock.ms = 36000000.0 + 500.0 * i;
            aircraft.setPosition(47.0 + 10.0 * i * metre, 8.0, 1000.0);
            // A failure here leaves only this helper; the calling test runs on.
            ASSERT_TRUE(aircraft.writeFlightRecord(&flight));
        }
    }

    ClockContext clock;
};

} // namespace

TEST_F(AircraftFlightLogTest, PlayerAndOtherAircraftLogToTheirOwnFiles)
{
    // The player's log has a fixed name whatever its id. For the others spaces are dropped, so " D
    // 12" and "D12" collide and the one opened later gets _2; the empty and the blank id collide
    // in the same way. In "../../x" the six dots and slashes become underscores, which keeps the
    // file inside the log folder.
    auto player = glider(true, " D 12");
    auto other = glider(false, " D 12");
    auto twin = glider(false, "D12");
    auto noId = glider(false, "");
    auto noIdEither = glider(false, " ");
    auto hostile = glider(false, "../../x");
    for (VntAircraft* a : {player.get(), other.get(), twin.get(), noId.get(), noIdEither.get(), hostile.get()})
        ASSERT_TRUE(a->openFlightLog(false, &flight));
    for (const char* name : {"flight.log", "flight_D12.log", "flight_D12_2.log", "flight_.log", "flight__2.log",
                             "flight_______x.log"})
        EXPECT_TRUE(std::filesystem::exists(user.file("log/") + name)) << name;
    // The exports follow the same naming: a fixed name for the player, the cleaned id for the
    // other glider.
    player->saveIgcFile();
    other->saveIgcFile();
    EXPECT_TRUE(std::filesystem::exists(user.file("log/lastflight.igc")));
    EXPECT_TRUE(std::filesystem::exists(user.file("log/flight_D12.igc")));
    EXPECT_FALSE(player->flightLog.isOpen()) << "the export closes the log";
    EXPECT_TRUE(logText().find("Saving IGC File: " + user.file("log/lastflight.igc")) != std::string::npos);
    // Without an open log nothing is exported.
    player->saveIgcFile();
    VntAircraft closed("vt-trainer");
    closed.saveIgcFile();
    // The glider without an id was not exported above, so a file of this name could only come from
    // the call on the closed log.
    EXPECT_FALSE(std::filesystem::exists(user.file("log/flight_.igc")));
}

TEST_F(AircraftFlightLogTest, RecordTakesTheClockStateAndControls)
{
    auto aircraft = glider(true);
    ASSERT_TRUE(aircraft->openFlightLog(false, &flight));
    // This is 12:34:56.5 plus 0.7 ms. The record keeps seconds as a float, whose steps at this
    // size are about 4 ms, so the exact comparison with 45296.5 below holds.
    clock.ms = 45296500.7;
    aircraft->setPosition(47.5, 8.25, 1234.5);
    // Heading, pitch and roll are given in radians, while the record holds degrees: pi becomes
    // 180.
    aircraft->setAttitude(M_PI, 0.1, -0.2);
    VntAircraftControls& c = *aircraft->controls;
    c.flaps = 1.0;
    c.elevator = 0.8;
    c.trim = 0.5;
    c.waterValve = 0;
    flight.thermalVisuals = true;
    ASSERT_TRUE(aircraft->writeFlightRecord(&flight));
    VntFlightLogRecord r;
    ASSERT_TRUE(aircraft->getLastFlightRecord(r));
    EXPECT_EQ(r.time, 45296.5f);
    EXPECT_EQ(r.latitude, 47.5);
    EXPECT_EQ(r.longitude, 8.25);
    EXPECT_EQ(r.altitude, 1234.5);
    EXPECT_FLOAT_EQ(r.heading, 180.0f);
    EXPECT_FLOAT_EQ(r.pitch, static_cast<float>(0.1 * 57.29577951308232));
    EXPECT_FLOAT_EQ(r.roll, static_cast<float>(-0.2 * 57.29577951308232));
    EXPECT_EQ(r.flaps, 255);
    // Elevator 0.8 and trim 0.5 add up to 1.3, past full travel, and the record stops at 127. The
    // elevator alone would give about 102.
    EXPECT_EQ(r.elevator, 127);
    // The test never moves the gear, so GEAR_DOWN comes from the state the glider has after
    // loading.
    EXPECT_EQ(r.flags, VntFlightLogRecord::GEAR_DOWN | VntFlightLogRecord::THERMAL_VISUALS);
    EXPECT_EQ(r.checksum, 12345);
    // Without a flight the thermal-visuals flag stays clear.
    ASSERT_TRUE(aircraft->writeFlightRecord());
    ASSERT_TRUE(aircraft->getLastFlightRecord(r));
    EXPECT_EQ(r.flags, VntFlightLogRecord::GEAR_DOWN);
}

TEST_F(AircraftFlightLogTest, ResumeRestoresPositionSpeedAndControlsAndReloadsTheTrack)
{
    {
        auto first = glider(true);
        ASSERT_TRUE(first->openFlightLog(false, &flight));
        // These 59 records still have the gear down and the old controls. The resume must take its
        // state from the end of the log, not from here.
        flyNorth(*first, 59);
        VntAircraftControls& c = *first->controls;
        c.gearDown = false;
        c.setFlaps(0.5);
        c.throttle = 0.6;
        c.setAirbrakes(0.9);
        // The nose points east while the track runs north, so a heading worked out from the
        // positions would fail the check below.
        first->setAttitude(90.0 / 57.29577951308232, 0.05, 0.1);
        flyNorth(*first, 60); // the last record is the 60th: 10 m and 0.5 s after the 59th
        // The glider is destroyed at the end of this block, so the flight must let go of it first.
        flight.playerAircraft = nullptr;
    }
    auto resumed = glider(true);
    resumed->task = new VntTask;
    VntTaskPoint start(VntWaypoint(47.0, 8.0, "Start", 500));
    VntTaskPoint finish(VntWaypoint(47.5, 8.0, "Finish", 500));
    resumed->task->addTurnPoint(start);
    resumed->task->addTurnPoint(finish);
    // Opening for resume reads the old records into trackFixes: 59 from the first run and 60 from
    // the second, although the time jumps back between them.
    ASSERT_TRUE(resumed->openFlightLog(true, &flight));
    EXPECT_EQ(resumed->flightLog.getRecordCount(), 119);
    ASSERT_EQ(resumed->trackFixes.size(), 119u);
    EXPECT_EQ(resumed->trackFixes.back().time, 36000.0f + 29.5f);
    // The gear was up and the thermal visuals off in the last record, so no flag is left.
    EXPECT_EQ(resumed->trackFixes.back().flags, 0);
    ASSERT_TRUE(resumed->resumeFlight());

    // The 60th record of the second run has i = 59, which is 590 m north of the start.
    EXPECT_NEAR(resumed->latitude, 47.0 + 590.0 * metre, 1e-12);
    EXPECT_EQ(resumed->altitude, 1000.0);
    EXPECT_NEAR(resumed->heading, M_PI / 2, 1e-6);
    EXPECT_NEAR(resumed->pitch, 0.05, 1e-6);
    EXPECT_NEAR(resumed->speed, 20.0, 0.25);
    // The 20 m/s come from the last two positions, 10 m in 0.5 s, and are laid along the nose even
    // though it points east.
    EXPECT_NEAR(resumed->bodyVelocity.x, 20.0, 0.25);
    const VntAircraftControls& c = *resumed->controls;
    EXPECT_FALSE(c.gearDown);
    EXPECT_EQ(c.flapNotch, 1);
    // One byte cannot hold 0.5 exactly, since 127/255 is 0.498 and 128/255 is 0.502. The exact
    // value shows that the flaps are set back to their notch.
    EXPECT_DOUBLE_EQ(c.flaps, 0.5);
    EXPECT_DOUBLE_EQ(c.throttle, 153 / 255.0);
    // 0.9 of 255 is 229.5, stored as 229, so the lever comes back at about 0.898.
    EXPECT_DOUBLE_EQ(c.airbrakes, 229 / 255.0);
    // The wheel brake starts at 0.8 of the airbrake travel and is full at 1.0; 0.898 gives about
    // 0.49.
    EXPECT_NEAR(c.wheelbrakes, (229 / 255.0 - 0.8) * 5.0, 1e-12) << "coupled to the airbrakes";
    // The glider may have no sound object, so the gear state is checked only where there is one.
    if (resumed->sound) {
        EXPECT_FALSE(resumed->sound->gearDown);
    }

    VntFlightLogRecord last;
    ASSERT_TRUE(resumed->getLastFlightRecord(last));
    resumed->resumeTask(last.time);
    // An index counted from 0: the last of the 119 fixes.
    EXPECT_EQ(resumed->task->lastFixIndex, 118);
    EXPECT_GE(resumed->task->curr_tp, 1) << "the reloaded track left the start zone";

    // New records continue the same file.
    clock.ms = 36100000.0;
    ASSERT_TRUE(resumed->writeFlightRecord(&flight));
    // The 119 old records and the new one, at 52 bytes each, so the resume did not truncate the
    // file. The size is read while the log is open, which requires a record to reach the file as
    // soon as it is written.
    EXPECT_EQ(std::filesystem::file_size(user.file("log/flight.log")), 120u * 52u);
}

// Stopped flying north at 20 m/s over the ground into a 10 m/s north wind: the glider was
// flying at 30 m/s through the air, and it flies on at that airspeed when resumed.
TEST_F(AircraftFlightLogTest, ResumeInAHeadwindFliesOnAtTheAirspeedItHad)
{
    {
        auto first = glider(true);
        ASSERT_TRUE(first->openFlightLog(false, &flight));
        first->setAttitude(0.0, 0.0, 0.0);
        flyNorth(*first, 10);
        flight.playerAircraft = nullptr;
    }
    // The vector says where the air moves to, with north positive. It must be in place before
    // resumeFlight: 20 m/s north over the ground against air moving 10 m/s south gives 30 m/s of
    // airspeed.
    UniformWind wind({-10.0, 0.0, 0.0}); // blowing to the south
    auto resumed = glider(true);
    ASSERT_TRUE(resumed->openFlightLog(true, &flight));
    ASSERT_TRUE(resumed->resumeFlight());
    std::printf("resumed: airspeed %.2f m/s, ground speed %.2f m/s\n", resumed->trueAirspeed,
                std::hypot(resumed->localVelocity.x, resumed->localVelocity.y));
    EXPECT_NEAR(resumed->trueAirspeed, 30.0, 0.3);
    EXPECT_NEAR(std::hypot(resumed->localVelocity.x, resumed->localVelocity.y), 20.0, 0.3);
    resumed->getTerrainElevation(&ground);
    // Fifty steps of 0.02 s make one second. A glider resumed with its ground speed as airspeed
    // would be near 20 m/s here and fail.
    for (int i = 0; i < 50; ++i)
        resumed->update(0.02, &flight);
    std::printf("a second later: airspeed %.2f m/s\n", resumed->trueAirspeed);
    EXPECT_NEAR(resumed->trueAirspeed, 30.0, 1.0);
}

TEST_F(AircraftFlightLogTest, ResumeNeedsTwoGoodRecords)
{
    auto aircraft = glider(true);
    ASSERT_TRUE(aircraft->openFlightLog(false, &flight));
    VntFlightLogRecord r;
    EXPECT_FALSE(aircraft->getLastFlightRecord(r));
    EXPECT_NE(logText().find("VntAircraft::getLastFlightRecord() failed: no records!"), std::string::npos);
    flyNorth(*aircraft, 1);
    // Speed comes from the difference between two records, so a single one is not enough.
    EXPECT_FALSE(aircraft->resumeFlight());
    EXPECT_NE(logText().find("Resume flight failed: too few log records"), std::string::npos);

    // Two records at one time resume at rest instead of dividing by zero.
    ASSERT_TRUE(aircraft->writeFlightRecord(&flight));
    // Neither clock nor position has moved since flyNorth, so the two records are 0 m and 0 s
    // apart.
    ASSERT_TRUE(aircraft->resumeFlight());
    EXPECT_EQ(aircraft->speed, 0.0);

    // A record with a bad check value stops the reload.
    aircraft->flightLog.close();
    std::string bytes = TempDir::read(user.file("log/flight.log"));
    // Records are 52 bytes long, so byte 50 lies in the check value at the end of the first one.
    bytes[50] = 0;
    user.write("log/flight.log", bytes);
    auto again = glider(true);
    // Keeps the expected error message out of the test output. The capture has to be ended by
    // GetCapturedStderr, whose text is dropped because the check reads the log instead.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(again->openFlightLog(true, &flight));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(logText().find("Couldn't read flight log entry"), std::string::npos);
    // A resume without a log fails at the open.
    std::filesystem::remove(user.file("log/flight.log"));
    EXPECT_FALSE(again->openFlightLog(true, &flight));
}

// The dates other tools read are the flight's own: the situation's day, whatever the
// computer's date at the export, and the first date still after midnight.
TEST_F(AircraftFlightLogTest, IgcDatesAreTheFlightsDate)
{
    flight.flightDay = 21;
    flight.flightMonth = 6;
    flight.flightYear = 2025;
    struct Case { const char* name; double startSecond; const char* firstFix; const char* lastFix; };
    // Eighty records at half a second span 39.5 s, and the export keeps one fix every 4 s: 0 to 36
    // s, ten in all. From 86380 s the last is at 86416 s, which is 16 s past midnight.
    const Case cases[] = {
        {"in the afternoon", 14 * 3600.0, "B140000", "B140036"},
        {"through midnight", 86380.0, "B235940", "B000016"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto aircraft = glider(true, "TR");
        aircraft->task = new VntTask;
        for (int i = 0; i < 3; ++i)
            aircraft->task->addTurnPoint(VntTaskPoint(VntWaypoint(47.0 + 0.1 * i, 8.0, "P" + std::to_string(i), 500)));
        ASSERT_TRUE(aircraft->openFlightLog(false, &flight));
        for (int i = 0; i < 80; ++i) {
            clock.ms = (c.startSecond + 0.5 * i) * 1000.0;
            aircraft->setPosition(47.0 + 10.0 * i * metre, 8.0, 1000.0);
            ASSERT_TRUE(aircraft->writeFlightRecord(&flight));
        }
        aircraft->saveIgcFile(&flight);
        const std::string text = TempDir::read(user.file("log/lastflight.igc"));
        EXPECT_NE(text.find("\r\nHFDTE210625\r\n"), std::string::npos) << text;
        // After the two dates come the task number 0001 and the count of turn points between start
        // and finish, here 01 for three points.
        EXPECT_NE(text.find("\r\nC210625000000210625000101\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n" + std::string(c.firstFix)), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n" + std::string(c.lastFix)), std::string::npos) << text;
        IGCLib igc;
        ASSERT_TRUE(igc.readFile(user.file("log/lastflight.igc")));
        EXPECT_EQ(igc.fixes.size(), 10u);
        EXPECT_EQ(igc.task.flightDay, 21);
        EXPECT_EQ(igc.task.flightMonth, 6);
        // The file holds two digits for the year, and the reader does not add the century.
        EXPECT_EQ(igc.task.flightYear, 25);
        flight.playerAircraft = nullptr;
    }
    // Without a flight date (a tool's own log) the computer's date stands in.
    auto aircraft = glider(true, "TR");
    ASSERT_TRUE(aircraft->openFlightLog(false, &flight));
    flyNorth(*aircraft, 2);
    aircraft->saveIgcFile();
    IGCLib igc;
    ASSERT_TRUE(igc.readFile(user.file("log/lastflight.igc")));
    time_t now = ::time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(igc.date.day, local.tm_mday);
    // tm_mon counts from 0 for January.
    EXPECT_EQ(igc.date.month, local.tm_mon + 1);
}

TEST_F(AircraftFlightLogTest, IgcFileCarriesTheAircraftAndItsDeclaredTask)
{
    struct Case { int points; bool declared; const char* taskLine; };
    // A task needs a start and a finish, so none is declared for 0 or 1 points. The last two
    // digits leave those two out: 00 for two points, 02 for four.
    const Case cases[] = {{0, false, ""}, {1, false, ""}, {2, true, "210625000000210625000100\r\n"},
                          {4, true, "210625000000210625000102\r\n"}};
    flight.flightDay = 21;
    flight.flightMonth = 6;
    flight.flightYear = 2025;
    for (const Case& k : cases) {
        auto aircraft = glider(true, "TR");
        aircraft->pilotName = "Jo Bloggs";
        aircraft->registration = "D-VTTR";
        aircraft->task = new VntTask;
        for (int i = 0; i < k.points; ++i)
            aircraft->task->addTurnPoint(VntTaskPoint(VntWaypoint(47.0 + 0.1 * i, 8.0, "P" + std::to_string(i), 500)));
        ASSERT_TRUE(aircraft->openFlightLog(false, &flight));
        flyNorth(*aircraft, 20);
        aircraft->saveIgcFile(&flight);
        IGCLib igc;
        ASSERT_TRUE(igc.readFile(user.file("log/lastflight.igc")));
        EXPECT_EQ(igc.pilot, "Jo Bloggs");
        EXPECT_EQ(igc.gliderType, aircraft->aircraftType);
        EXPECT_EQ(igc.gliderId, "D-VTTR");
        EXPECT_EQ(igc.competitionId, "TR");
        EXPECT_EQ(igc.frType, "Ventora");
        EXPECT_EQ(igc.fixes.size(), 3u); // 10 s of records: 0, 4 and 8 s
        EXPECT_EQ(igc.hasTask, k.declared) << k.points;
        std::string text = TempDir::read(user.file("log/lastflight.igc"));
        if (k.declared) {
            EXPECT_NE(text.find("\r\nC" + std::string(k.taskLine)), std::string::npos) << text;
            EXPECT_EQ(igc.task.start.name, "P0");
            EXPECT_EQ(igc.task.finish.name, "P" + std::to_string(k.points - 1));
            EXPECT_EQ(static_cast<int>(igc.task.turnpoints.size()), k.points - 2);
        } else {
            // The line break before the C ties the search to the start of a line, as the letter
            // may occur elsewhere in the text.
            EXPECT_EQ(text.find("\r\nC"), std::string::npos);
        }
        flight.playerAircraft = nullptr;
    }
}

// A flight log that cannot be written loses the flight: the player is told on the HUD's
// message line once, not twice a second; an AI aircraft's log fails quietly into the log.
TEST_F(AircraftFlightLogTest, AFlightLogThatCannotBeWrittenIsSaidOnTheHudOnce)
{
    struct Case
    {
        const char* what;
        bool player;
        bool logFolderIsAFile;
        const char* shown; // "" for nothing
    } cases[] = {
        {"written", true, false, ""},
        {"disk full", true, false, "Flight log not written: No space left on device - this flight will not be saved"},
        {"no log folder", true, true,
         "Flight log not written: the log folder cannot be made - this flight will not be saved"},
        {"disk full, AI", false, false, ""},
    };
    for (const Case& c : cases) {
        // Clears what the case before left in place of the folder, be it a plain file or a link;
        // removing a link leaves its target alone.
        std::filesystem::remove_all(user.file("log"));
        if (c.logFolderIsAFile)
            user.write("log", "a file where the folder should be");
        else
            std::filesystem::create_directories(user.file("log"));
        // The player logs to flight.log, the AI glider of competition id VT to flight_VT.log.
        if (std::string(c.what).find("disk full") == 0)
            std::filesystem::create_symlink("/dev/full", user.file(c.player ? "log/flight.log" : "log/flight_VT.log"));
        // The recorder belongs to the flight that the cases share, so old messages would be
        // counted again.
        flight.recorder.shown.clear();
        auto aircraft = glider(c.player);
        // The result is not checked, because the open is meant to fail when the folder cannot be
        // made.
        aircraft->openFlightLog(false, &flight);
        place(*aircraft, 1000.0, 25.0);
        ASSERT_TRUE(fly(*aircraft, 3.0)) << c.what; // six records due
        const std::vector<std::string> expected =
            *c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{};
        // Comparing the whole list catches a repeated message as well as a missing one.
        EXPECT_EQ(flight.recorder.shown, expected) << c.what;
        // The AI glider shows nothing on the HUD but still keeps the problem text.
        EXPECT_EQ(aircraft->flightLogProblem.empty(), std::string(c.what) == "written") << c.what;
        if (*c.shown) {
            EXPECT_EQ(flight.recorder.lastSeconds, 15.0);
            EXPECT_GT(flight.recorder.lastPriority, 0);
            EXPECT_NE(logText().find("flight log " + user.file("log/") + "flight.log not written"), std::string::npos);
        }
        flight.playerAircraft = nullptr;
    }
}

// The IGC export that fails (here: a folder in the file's place) is reported, so that the
// flight screen can keep the launcher from analysing the older file.
TEST_F(AircraftFlightLogTest, SaveIgcFileSaysWhetherTheFileWasWritten)
{
    auto aircraft = glider(true);
    ASSERT_TRUE(aircraft->openFlightLog(false, &flight));
    flyNorth(*aircraft, 10);
    std::filesystem::create_directory(user.file("log/lastflight.igc"));
    EXPECT_FALSE(aircraft->saveIgcFile(&flight));
    EXPECT_EQ(aircraft->flightLogProblem, "the IGC file " + user.file("log/lastflight.igc") + " cannot be written");
    std::filesystem::remove(user.file("log/lastflight.igc"));
    // Opened for resume so that the ten records are kept for the second export. Opening also
    // clears the problem left by the failed one.
    ASSERT_TRUE(aircraft->openFlightLog(true, &flight));
    EXPECT_TRUE(aircraft->flightLogProblem.empty());
    EXPECT_TRUE(aircraft->saveIgcFile(&flight));
    // A plain check for existence would also pass for a folder of that name.
    EXPECT_TRUE(std::filesystem::is_regular_file(user.file("log/lastflight.igc")));
}
