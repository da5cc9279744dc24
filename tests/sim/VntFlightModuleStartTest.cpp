// The flight screen's start-up steps on the demo scenery and the demo glider: scenery
// blocks, the start placement, other aircraft, the multiplayer connection and clean-up.
#include "FlightModuleFakes.h"
#include "InstalledSimContext.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkMachineId.h"
#include "base/BtkRandom.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntTowHook.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypointList.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightModule.h"
#include "sim/VntNMEA.h"
#include "sim/VntSimContext.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <dirent.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace {

// Strings at namespace scope are initialised in the order they are written, so demoData has to
// stay above demoScenery, which is built from it.
const std::string demoData = std::string(VT_BINARY_DIR) + "/data";
const std::string demoScenery = demoData + "/scenery/demo";
// On the floor of the demo valley, by its airfield.
constexpr double demoLatitude = 47.0898, demoLongitude = 10.1649;

// Threads of this process by name, Qt's pool apart.
std::multiset<std::string> threadNames()
{
    // A multiset, because several threads may share a name: with a plain set, one leftover thread
    // beside a namesake would go unnoticed when two listings are compared.
    std::multiset<std::string> names;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.insert(TempDir::read(std::string("/proc/self/task/") + entry->d_name + "/comm"));
    // A comm file ends in a newline, so the key needs one too. Erasing by key removes all entries
    // of that name at once, however many pool threads are running.
    names.erase("Thread (pooled)\n"); // Qt's image conversions; they expire by themselves
        closedir(dir);
    }
    return names;
}

// A flight screen whose terrain areas are recorded, answering as the test says.
class BlockRecorder : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    // Replaces the real method without calling it, so initScenery can run on folders that hold no
    // terrain files. What is recorded is the path and key it worked out from the folder names.
    bool addTerrain(const std::string& baseName, int latitude, int longitude, int block) override
    {
        calls.push_back({baseName, latitude, longitude, block});
        return succeeds;
    }
    struct Call
    {
        std::string baseName;
        int latitude, longitude, block;
        // EXPECT_EQ on two vectors of calls needs this. It compares order as well as content, so a
        // block opened twice or out of turn fails the test.
        bool operator==(const Call& o) const
        {
            return baseName == o.baseName && latitude == o.latitude && longitude == o.longitude && block == o.block;
        }
    };
    std::vector<Call> calls;
    bool succeeds = true;
};

// Each test gets its own GL context, user folder, fake services and a situation with the demo
// glider in the air over the demo airfield. A test changes the situation or options first, then
// builds the flight screen with make() or startDemo(). The data folder, user folder and options
// are globals, so SetUp sets them and TearDown puts them back.
class FlightStart : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        // Back to the defaults first, so that a test doesn't depend on what ran before it in the
        // same process; then sound and TrackIR are switched off for the test run.
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        savedDataDir = Btk::dataDir;
        savedUserDir = Btk::userDir;
        Btk::dataDir = demoData;
        Btk::userDir = user.path();
        // The flight record goes to log/lastflight.igc below the user folder, so the log folder is
        // made here, before a flight can write to it.
        std::filesystem::create_directories(user.file("log"));
        situation.aircraftId = "vt-trainer";
        situation.terrainId = "demo";
        situation.latitude = demoLatitude;
        situation.longitude = demoLongitude;
        // With altitudeRef AGL this is an air start 500 m above the valley floor at 25 m/s. Tests
        // that need the glider on the airfield set the altitude to 0 before startDemo().
        situation.altitude = 500;
        situation.altitudeRef = VntSituation::AGL;
        situation.yaw = 0;
        situation.speed = 25;
    }
    void TearDown() override
    {
        // The flight screen goes first, while the data and user folders still point at the test's
        // own: closing it can write files, and they belong in the temporary folder.
        flight.reset();
        Btk::dataDir = savedDataDir;
        Btk::userDir = savedUserDir;
        theOptions = VntOptions();
    }
    // Builds a flight screen of the wanted class and keeps it in flight, while the returned
    // reference has the derived type, so that a test can reach the members its subclass adds. The
    // reference is valid until flight is reset or make() runs again.
    template <class T = VntFlightModule>
    T& make()
    {
        auto made = std::make_unique<T>(nullptr, &services);
        // Taken before the move, since made is empty afterwards. The object itself stays where it
        // is, so the reference holds.
        T& ref = *made;
        flight = std::move(made);
        return ref;
    }
    // init, the demo scenery, weather and the player's aircraft.
    bool startDemo()
    {
        // Uses the screen a test has already made, such as a subclass from make<T>(), and builds a
        // plain one otherwise. A loop that wants a new start must therefore reset flight first, or
        // the old screen would be set up a second time.
        VntFlightModule& f = flight ? *flight : make();
        // The order matters: the weather fails without scenery, and placing the aircraft needs the
        // ground below it. The chain stops at the first step that fails.
        return f.init() && f.initScenery(demoScenery) && f.initWeather(situation) &&
               f.initPlayerAircraft(situation, false);
    }
    double heightAboveGround(VntAircraft* aircraft)
    {
        // Measures from the aircraft's reference point, not from its wheels: standing on the
        // ground it gives the gear height, not 0. The aircraft must be over the loaded terrain.
        return aircraft->altitude - flight->terrainGroup->getElevation(aircraft->latitude, aircraft->longitude, 0.0f);
    }

    GlTestContext gl;
    TempDir user;
    std::string savedDataDir, savedUserDir;
    // Declared before flight because the flight screen is given a pointer to it: members are
    // destroyed in reverse order, so the services outlive the screen.
    FakeServices services;
    VntSituation situation;
    std::unique_ptr<VntFlightModule> flight;
};

// ---- scenery

TEST_F(FlightStart, BlockNamesGiveTheAreaKeys)
{
    struct Case
    {
        std::vector<std::string> folders;
        std::vector<BlockRecorder::Call> expected;
    };
    TempDir scenery;
    const std::string s = scenery.path();
    // The letters set the signs and the last two digits are the block: BLK045S007W01 gives -45,
    // -7, 1. A name that has the prefix but no numbers is passed over, and with no usable block
    // the plain terrain in the scenery folder is opened under the key 0, 0, 0.
    const Case cases[] = {
        {{"BLK045N007E01"}, {{s + "/BLK045N007E01/terrain", 45, 7, 1}}},
        {{"BLK045S007W01"}, {{s + "/BLK045S007W01/terrain", -45, -7, 1}}},
        {{"BLKfoo"}, {{s + "/terrain", 0, 0, 0}}},
        {{}, {{s + "/terrain", 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        // This removes the folder itself along with the blocks of the case before, so it has to be
        // created again before the new ones go in.
        std::filesystem::remove_all(s);
        std::filesystem::create_directories(s);
        for (const std::string& folder : c.folders)
            std::filesystem::create_directories(s + "/" + folder);
        // A new recorder for each case, so that calls holds this case's areas alone.
        BlockRecorder& f = make<BlockRecorder>();
        ASSERT_TRUE(f.init());
        EXPECT_TRUE(f.initScenery(s));
        EXPECT_EQ(f.calls, c.expected) << (c.folders.empty() ? "no blocks" : c.folders[0]);
        flight.reset();
    }
}

// One block's grid file starts with the wrong bytes and the other ends after three, so both get as
// far as the header. The plain terrain file doesn't exist at all, which gives a different message,
// and only after that does the scenery as a whole fail.
TEST_F(FlightStart, SceneryWithoutAnyTerrainFails)
{
    TempDir scenery;
    scenery.write("BLK045N007E01/terrain.grd", "XXXXnot a grid header at all, far too short");
    scenery.write("BLK046N007E02/terrain.grd", "GGF");
    LogCapture log;
    VntFlightModule& f = make();
    ASSERT_TRUE(f.init());
    EXPECT_FALSE(f.initScenery(scenery.path()));
    // Each bad block fails alone, the others are still tried, then the plain terrain.
    for (const char* block : {"BLK045N007E01", "BLK046N007E02"})
        EXPECT_TRUE(log.contains("VntFlightModule: Read terrain header failed: " + scenery.path() + "/" + block +
                                 "/terrain.grd"))
            << block;
    EXPECT_TRUE(log.contains("VntFlightModule: couldn't open Grid file: " + scenery.path() + "/terrain.grd"));
    EXPECT_TRUE(log.contains("Couldn't open any of the terrains in " + scenery.path()));
}

TEST_F(FlightStart, DemoSceneryOneAreaWithTheSharedSettings)
{
    // Both differ from 1 and from each other, so a setting that is not handed on, or handed to the
    // wrong field, shows up below.
    theOptions.terrain_pix_scale = 1.5;
    theOptions.terrain_tex_scale = 0.5;
    VntFlightModule& f = make();
    ASSERT_TRUE(f.init());
    ASSERT_TRUE(f.initScenery(demoScenery));
    // Must be an ASSERT: the next line takes the first area, which would be out of bounds if none
    // had been loaded.
    ASSERT_EQ(f.terrainGroup->areas.size(), 1u);
    const auto& area = f.terrainGroup->areas[0];
    EXPECT_TRUE(area->tileModelFactory);
    EXPECT_FALSE(area->lodInDraw);
    EXPECT_FALSE(area->shadowsInDraw);
    EXPECT_FALSE(f.terrainGroup->lodInDraw);
    EXPECT_DOUBLE_EQ(area->pixScale, 1.5);
    EXPECT_DOUBLE_EQ(area->texScale, 0.5);
    // DBL_MAX would mean that no ground was found at the point. The placement tests rely on there
    // being an elevation here.
    EXPECT_NE(f.terrainGroup->getElevation(demoLatitude, demoLongitude, 0.0f), DBL_MAX);
}

// QNH and MSL both mean above sea level. Another word, or the same one in lower case, is no read
// error: the file still loads and the altitude counts as above ground, so the spelling decides
// where a flight starts.
TEST_F(FlightStart, AltitudeReferenceWordsAreExact)
{
    struct Case
    {
        const char* word;
        int reference;
    } cases[] = {{"QNH", VntSituation::MSL}, {"MSL", VntSituation::MSL}, {"msl", VntSituation::AGL},
                 {"QFE", VntSituation::AGL}};
    for (const Case& c : cases) {
        TempDir dir;
        // A new situation for each word, so that the reference read for the one before can't pass
        // for this one's.
        VntSituation read;
        ASSERT_TRUE(read.read(dir.write("a.stn", std::string("altitudeRef = ") + c.word + "\n")));
        EXPECT_EQ(read.altitudeRef, c.reference) << c.word;
    }
}

TEST_F(FlightStart, DemoSceneryHasItsAirspaceAndWaypoints)
{
    VntFlightModule& f = make();
    // Neither init nor initScenery has run: the airspace is read from the scenery folder alone and
    // needs no terrain.
    EXPECT_TRUE(f.initAirspace(demoScenery));
    ASSERT_TRUE(f.airspace);
    EXPECT_EQ(f.airspace->items().size(), 2u);
    EXPECT_TRUE(f.airspace->contains(demoLatitude, demoLongitude)); // the airfield's zone
    VntWaypointList waypoints;
    EXPECT_EQ(waypoints.readScenery(demoScenery), 5);
    EXPECT_EQ(waypoints[0].name, "Demo Field");
    EXPECT_NEAR(waypoints[0].lat, demoLatitude, 1e-4);
    EXPECT_NEAR(waypoints[0].lon, demoLongitude, 1e-4);
    // A scenery without an airspace folder is no error, but reads nothing.
    TempDir bare;
    // The second read on the same flight screen returns false and also drops the two zones of the
    // first, so a scenery without airspace doesn't keep those of the one before.
    EXPECT_FALSE(f.initAirspace(bare.path()));
    EXPECT_TRUE(f.airspace->items().empty());
}

// ---- the player's aircraft

TEST_F(FlightStart, PlayerStartsAtTheSituationsPointAndIsViewed)
{
    ASSERT_TRUE(startDemo());
    VntAircraft* player = flight->playerAircraft;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(flight->aircraftList.front(), player);
    EXPECT_EQ(flight->viewAircraft, player);
    EXPECT_EQ(flight->flightContext.playerAircraft, player);
    // An exact comparison: the situation's coordinates are taken over as they are, while the
    // height is worked out from the ground and so gets a tolerance.
    EXPECT_DOUBLE_EQ(player->latitude, demoLatitude);
    EXPECT_DOUBLE_EQ(player->longitude, demoLongitude);
    // The altitude asked for is that of the wheels. The aircraft's reference point sits gearHeight
    // above them, so the start adds it: 500 m becomes 500 m plus the gear height.
    EXPECT_NEAR(heightAboveGround(player), 500.0 + player->landingGear.gearHeight, 1e-6);
    // The HUD's first frame, before any step, reads the ground under the start from here.
    EXPECT_NEAR(player->altitude - player->terrainQuery.elevation, heightAboveGround(player), 0.5);
    // A normal start waits for the player, so a test that wants the simulation to move has to end
    // the pause first. Connecting to a multiplayer server ends it too.
    EXPECT_TRUE(flight->paused);
}

// An air start flies the situation's speed through the air, into the wind or with it: the
// wind carries it along over the ground.
TEST_F(FlightStart, AirStartFliesTheSituationsSpeedThroughTheWind)
{
    // Wind from the west blows eastwards at 15 m/s. At 25 m/s through the air, heading 270 leaves
    // 25 - 15 = 10 over the ground, heading 90 gives 25 + 15 = 40, and heading 0 has the wind
    // square to it: hypot(25, 15), about 29.2.
    situation.windLayers = {{0.0, 270.0, 15.0}}; // m/s from the west
    struct Case
    {
        double heading, groundSpeed; // deg, m/s
    } cases[] = {{270.0, 10.0}, {90.0, 40.0}, {0.0, std::hypot(25.0, 15.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        situation.yaw = c.heading;
        // Without this, startDemo() would go on with the screen of the previous heading.
        flight.reset();
        ASSERT_TRUE(startDemo());
        VntAircraft& player = *flight->playerAircraft;
        // localVelocity is the speed over the ground, so the wind is taken off to get the motion
        // through the air. Turned into body axes it must point straight along x: the glider starts
        // without sideslip or angle of attack.
        const BtkVec3d air = player.localVelocity - flight->atmosphere->getWinds(player);
        const BtkVec3d throughTheAir = transformVector(player.localToBody, air);
        EXPECT_NEAR(throughTheAir.x, situation.speed, 1e-6); // along the nose
        EXPECT_NEAR(throughTheAir.y, 0.0, 1e-6);
        EXPECT_NEAR(throughTheAir.z, 0.0, 1e-6);
        EXPECT_NEAR(std::hypot(player.localVelocity.x, player.localVelocity.y), c.groundSpeed, 0.01);
    }
}

TEST_F(FlightStart, GearIsDownWithinAHundredMetresOfTheGround)
{
    // The limit itself counts as near the ground: at 100 m the gear is down, at 150 m it is up.
    // The first case comes out up and the second down, so each call must set the gear afresh.
    struct Case
    {
        double height; // m above ground, gear height apart
        bool gearDown;
    } cases[] = {{150, false}, {100, true}, {20, true}};
    ASSERT_TRUE(startDemo());
    const double gearHeight = flight->playerAircraft->landingGear.gearHeight;
    for (const Case& c : cases) {
        // setInitialPosition adds the gear height, so it is taken off here. That makes c.height
        // the height of the reference point, which is what the limit is compared with.
        ASSERT_TRUE(flight->setInitialPosition(demoLatitude, demoLongitude, c.height - gearHeight, VntSituation::AGL));
        ASSERT_NE(flight->playerAircraft->controls, nullptr);
        EXPECT_EQ(flight->playerAircraft->controls->gearDown, c.gearDown) << c.height;
    }
}

TEST_F(FlightStart, StartBelowGroundOrOffTheTerrainIsTakenAboveGround)
{
    ASSERT_TRUE(startDemo());
    VntAircraft* player = flight->playerAircraft;
    const double ground = flight->terrainGroup->getElevation(demoLatitude, demoLongitude, 0.0f);
    const double gearHeight = player->landingGear.gearHeight;
    {
        LogCapture log;
        // The valley floor lies higher than 200 m above sea level, so this point would be
        // underground. The same 200 is then read as a height above ground, and the glider ends up
        // at ground + 200 + gear height.
        ASSERT_TRUE(flight->setInitialPosition(demoLatitude, demoLongitude, 200, VntSituation::MSL));
        EXPECT_TRUE(log.contains("Warning: Initial position below ground! Assuming altitude QFE!"));
        EXPECT_NEAR(player->altitude, ground + 200 + gearHeight, 1e-6);
    }
    {
        LogCapture log;
        // Above the ground, so the altitude stands as given, and no warning may appear. The gear
        // height is added for an MSL altitude as well.
        ASSERT_TRUE(flight->setInitialPosition(demoLatitude, demoLongitude, ground + 300, VntSituation::MSL));
        EXPECT_FALSE(log.contains("below ground"));
        EXPECT_NEAR(player->altitude, ground + 300 + gearHeight, 1e-6);
    }
    {
        LogCapture log;
        // There is no terrain here, so the ground counts as 0 and the 700 m above ground become
        // 700 m above sea level. The placement still succeeds, with a warning.
        ASSERT_TRUE(flight->setInitialPosition(10.0, 10.0, 700, VntSituation::AGL)); // far off the scenery
        EXPECT_TRUE(log.contains("Warning: couldn't calculate ground elevation, assuming zero elevation!"));
        EXPECT_NEAR(player->altitude, 700 + gearHeight, 1e-6);
    }
}

// The player's IGC file, written when the flight screen closes, carries the situation's
// date in its header and declaration, whatever day it is, and keeps it past midnight.
TEST_F(FlightStart, IgcFileCarriesTheSituationsDatePastMidnight)
{
    VntSimContext context;
    BtkSimContext::install(&context);
    ASSERT_TRUE(startDemo());
    // setDateTime takes month, day and time but no year, so the year is set on its own beforehand.
    flight->year = 2025;
    flight->setDateTime(6, 21, 23, 59, 40);
    VntAircraft* player = flight->playerAircraft;
    player->task = new VntTask;
    // Three points make a start, one turn point and a finish. That is the 01 at the end of the C
    // record checked below.
    for (int i = 0; i < 3; ++i)
        player->task->addTurnPoint(VntTaskPoint(VntWaypoint(47.09 + 0.01 * i, 10.16, "P" + std::to_string(i), 500)));
    for (int i = 0; i < 80; ++i) {
        // 86380 s is 23:59:40. Midnight comes at i = 40, and the last record, i = 79, falls on
        // 86419.5 s, that is 00:00:19.5. The value runs on past 86400 instead of starting again at
        // 0, and the writer has to turn it into a time of day.
        timeOfDayMs = uint32_t((86380 + 0.5 * i) * 1000);
        ASSERT_TRUE(player->writeFlightRecord(&flight->flightContext));
    }
    // The file is written here, so this has to come before the text is read, and while the context
    // is still installed.
    flight->cleanup();
    // The context lives on this test's stack, so it must be taken out before the test returns;
    // otherwise the global pointer would outlive it.
    BtkSimContext::install(nullptr);
    const std::string text = TempDir::read(user.file("log/lastflight.igc"));
    EXPECT_NE(text.find("\r\nHFDTE210625\r\n"), std::string::npos) << text;
    // The C record holds the declaration's date and time, 210625 and 000000, the flight date
    // 210625, the task number 0001 and 01 for the number of turn points.
    EXPECT_NE(text.find("\r\nC210625000000210625000101\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nB235940"), std::string::npos) << text;
    // This is i = 72: 86380 + 36 = 86416 s, 16 s after midnight. The hours have started again at
    // 00 while the date in the header stays the day of the start.
    EXPECT_NE(text.find("\r\nB000016"), std::string::npos) << text;
}

// The flight screen is built before options.dat is read: the tracker the flight uses must
// listen on the port the options give, not on the default.
TEST_F(FlightStart, HeadTrackerListensOnThePortOfTheOptionsReadAfterTheScreenWasBuilt)
{
    // Stands for the value in force while the screen is being built. It must differ from the later
    // one, or the test couldn't tell which of them was used.
    theOptions.head_tracker_port = 4242;
    make();
    theOptions.head_tracker_port = 5151; // options.dat read
    ASSERT_TRUE(flight->init());
    ASSERT_FALSE(services.headTrackerPorts.empty());
    // The last port asked for is the one the flight uses, whatever was opened before init.
    EXPECT_EQ(services.headTrackerPorts.back(), 5151);
}

// The flight screen with its GPS set in reach.
class NmeaFlight : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    using VntFlightModule::nmeaInput;
};

// A flight on the UTC clock two hours ahead: at 14:00 local its IGC fixes and its RMC
// sentence say 12:00 UTC; started at 01:30 local on the 22nd, both carry 23:30 UTC on the
// 21st, the UTC date of the first fix in the header and the declaration.
TEST_F(FlightStart, IgcAndNmeaCarryUtcFromTheSituationsClock)
{
    const long long noon = 1750507200; // 2025-06-21 12:00:00 UTC
    struct Case
    {
        const char* date;
        long long now;
        double localStart; // s of the day
        const char* igcDate;
        const char* firstFix;
        const char* rmc;
    };
    // 41400 s is 11.5 hours, so the second flight starts at 23:30 UTC on the 21st, which is 01:30
    // on the 22nd two hours further east. The file gives the local date and the expected strings
    // give the UTC one.
    const Case cases[] = {
        {"21062025", noon, 14 * 3600, "210625", "B120000", "GPRMC,120000,A,"},
        {"22062025", noon + 41400, 1.5 * 3600, "210625", "B233000", "GPRMC,233000,A,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        VntSimContext context;
        BtkSimContext::install(&context);
        // The file names just the clock and the date; the aircraft, scenery and position from
        // SetUp must survive the read, since startDemo() uses them next.
        ASSERT_TRUE(situation.read(user.write("utc.stn", std::string("time = UTC+2\ndate = ") + c.date + "\n")));
        // Made before startDemo(), which then sets up this object instead of a plain flight
        // screen.
        NmeaFlight& f = make<NmeaFlight>();
        ASSERT_TRUE(startDemo());
        f.year = situation.year;
        // The present moment is passed in, so the result doesn't depend on the computer's clock or
        // time zone.
        f.startClock(situation, c.now);
        EXPECT_DOUBLE_EQ(f.simClock.total, c.localStart);
        VntAircraft* player = f.playerAircraft;
        player->task = new VntTask;
        for (int i = 0; i < 2; ++i)
            player->task->addTurnPoint(VntTaskPoint(VntWaypoint(47.09 + 0.01 * i, 10.16, "P" + std::to_string(i), 500)));
        for (int i = 0; i < 20; ++i) {
            // timeOfDayMs is local time, like the simulation clock: 50400 s for the first case.
            // The two hours come off when a fix or a sentence is written.
            timeOfDayMs = uint32_t((c.localStart + 0.5 * i) * 1000);
            ASSERT_TRUE(player->writeFlightRecord(&f.flightContext));
        }
        const std::string rmc = VntNMEA::gpsSentences(f.nmeaInput());
        EXPECT_NE(rmc.find(std::string("$") + c.rmc), std::string::npos) << rmc;
        // The date of an RMC sentence stands just before the magnetic variation, here 000.0,E, and
        // the star begins the checksum. Matching them together makes sure that the six digits
        // found are the date field.
        EXPECT_NE(rmc.find(std::string(",") + c.igcDate + ",000.0,E*"), std::string::npos) << rmc;
        f.cleanup();
        BtkSimContext::install(nullptr);
        const std::string text = TempDir::read(user.file("log/lastflight.igc"));
        EXPECT_NE(text.find(std::string("\r\nHFDTE") + c.igcDate + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\r\nC") + c.igcDate + "000000" + c.igcDate), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\r\n") + c.firstFix), std::string::npos) << text;
        flight.reset();
    }
}

TEST_F(FlightStart, FlightScreenEndsItsThreadsAndFreesItsAircraft)
{
    // Taken before the flight screen exists but after the GL context was set up, so the context's
    // own threads are in both lists and don't count as leftovers.
    const auto before = threadNames();
    ASSERT_TRUE(startDemo());
    flight.reset();
    EXPECT_EQ(threadNames(), before);
}

// ---- other aircraft

VntFlightEntry aiEntry()
{
    // Latitude, longitude and altitude are left unset on purpose: such an entry is scattered
    // around the situation's position. A test that wants a fixed place fills them in.
    VntFlightEntry entry;
    entry.type = VntFlightEntry::AI;
    entry.aircraft_id = "vt-trainer";
    return entry;
}

TEST_F(FlightStart, ScatteredAiGlidersStartAtLeast800MetresAboveGround)
{
    struct Case
    {
        double altitude;        // m, the situation's
        double lowest, highest; // m above ground
    } cases[] = {{300, 800, 800}, {1500, 1400, 1600}};
    // The scatter is 100 m either way around the situation's altitude. From 300 m that gives 200
    // to 400, all under the floor, so all three stand at exactly 800; from 1500 m it stays between
    // 1400 and 1600 and the floor doesn't come into play.
    for (const Case& c : cases) {
        situation.altitude = c.altitude;
        situation.flights.assign(3, aiEntry());
        ASSERT_TRUE(startDemo());
        // A fixed seed makes the scatter the same on each run, so a failure can be repeated.
        Btk::srand(4711);
        ASSERT_TRUE(flight->initOtherAircraft(situation, false));
        ASSERT_EQ(flight->aircraftList.size(), 4u);
        for (VntAircraft* aircraft : flight->aircraftList) {
            if (aircraft == flight->playerAircraft)
                continue;
            const double height = heightAboveGround(aircraft);
            EXPECT_GE(height, c.lowest - 1e-6) << c.altitude;
            EXPECT_LE(height, c.highest + 1e-6) << c.altitude;
        }
        EXPECT_EQ(flight->viewAircraft, flight->playerAircraft);
        flight.reset();
    }
}

TEST_F(FlightStart, ScatterDrawsLatitudeLongitudeHeightInThatOrder)
{
    situation.altitude = 1500;
    VntFlightEntry entry = aiEntry();
    entry.latitude = 47.1; // without a longitude the entry's own position does not count
    situation.flights = {entry};
    ASSERT_TRUE(startDemo());
    Btk::srand(99);
    ASSERT_TRUE(flight->initOtherAircraft(situation, false));
    VntAircraft* ai = flight->aircraftList.back();
    // Loading the aircraft draws from the source too: find where in the sequence the three
    // values of the scatter stand, one after the other.
    Btk::srand(99);
    // Seeding again with 99 replays the sequence the flight drew from. The low 15 bits of a draw
    // are mapped to -1..1: 0 gives -1 and 32767 gives 1. The list has to be long enough to hold
    // what loading the aircraft draws plus the three values of the scatter.
    std::vector<double> u;
    for (int i = 0; i < 20000; ++i)
        u.push_back((Btk::rand() & 0x7fff) / 32767.0 * 2.0 - 1.0);
    // 5000 m expressed in degrees of latitude on a sphere of 6378 km radius, about 0.045.
    const double spread = 5000.0 * 360.0 / (2.0 * M_PI * 6378000.0);
    bool found = false;
    // Tries each place in the sequence as the start of the three values: u[i] for latitude, u[i +
    // 1] for longitude, u[i + 2] for height. With tolerances this tight a chance match is very
    // unlikely, so changing the order of the draws fails the test.
    for (size_t i = 0; i + 2 < u.size() && !found; ++i) {
        const double latitude = demoLatitude + u[i] * spread;
        const double longitude = demoLongitude + std::cos(latitude * M_PI / 180.0) * spread * u[i + 1];
        found = std::fabs(ai->latitude - latitude) < 1e-12 && std::fabs(ai->longitude - longitude) < 1e-12 &&
                std::fabs(heightAboveGround(ai) - (1500 + 100 * u[i + 2])) < 1e-6;
    }
    EXPECT_TRUE(found) << ai->latitude << " " << ai->longitude;
}

TEST_F(FlightStart, EntryWithItsOwnPositionStartsThere)
{
    VntFlightEntry entry = aiEntry();
    entry.latitude = 47.12;
    entry.longitude = 10.2;
    entry.altitude = 1234;
    entry.heading = 90;
    entry.comp_id = "X1";
    entry.pilot_name = "Ada";
    situation.flights = {entry};
    ASSERT_TRUE(startDemo());
    ASSERT_TRUE(flight->initOtherAircraft(situation, false));
    VntAircraft* ai = flight->aircraftList.back();
    ASSERT_NE(ai, flight->playerAircraft);
    EXPECT_DOUBLE_EQ(ai->latitude, 47.12);
    EXPECT_DOUBLE_EQ(ai->longitude, 10.2);
    // The entry's altitude is above sea level and is taken as it is; unlike the player's start, no
    // gear height is added.
    EXPECT_NEAR(ai->altitude, 1234, 1e-6);
    EXPECT_EQ(ai->competitionId, "X1");
    EXPECT_EQ(ai->pilotName, "Ada");
    EXPECT_EQ(ai->aircraftType, "VT Trainer"); // empty names keep the aircraft's own
}

TEST_F(FlightStart, UnusableEntriesAreSkippedAndTheFlightGoesOn)
{
    struct Case
    {
        VntFlightEntry entry;
        const char* error;
    };
    VntFlightEntry noType = aiEntry();
    // An entry without a type is refused by its type alone, although its aircraft could be loaded.
    noType.type = VntFlightEntry::NONE;
    VntFlightEntry missing = aiEntry();
    missing.aircraft_id = "no-such-glider";
    const Case cases[] = {
        {noType, "Unknown flight type!"},
        {missing, "aircraft initialization failed ("},
    };
    ASSERT_TRUE(startDemo());
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(flight->initFlight(c.entry, situation, false));
        EXPECT_TRUE(log.contains(c.error)) << c.error;
        // The player alone: a failed entry must not leave a half-built aircraft in the list.
        EXPECT_EQ(flight->aircraftList.size(), 1u);
    }
    // The bad entry comes first, so the good one is reached only if the loop goes on after a
    // failure. The return value stays true, since a skipped entry doesn't end the flight.
    situation.flights = {noType, aiEntry()};
    EXPECT_TRUE(flight->initOtherAircraft(situation, false));
    EXPECT_EQ(flight->aircraftList.size(), 2u);
}

TEST_F(FlightStart, RemovingTheViewedAircraftViewsTheFirstAgain)
{
    situation.flights = {aiEntry()};
    ASSERT_TRUE(startDemo());
    ASSERT_TRUE(flight->initOtherAircraft(situation, false));
    VntAircraft* ai = flight->aircraftList.back();
    // Counted with both aircraft present, so one shadow less is expected once the glider has been
    // removed.
    const size_t shadows = flight->terrainGroup->shadowObjects.size();
    flight->setViewAircraft(ai);
    EXPECT_EQ(flight->viewAircraft, ai);
    VntAircraft stranger("vt-trainer"); // not listed: the view stays
    flight->setViewAircraft(&stranger);
    EXPECT_EQ(flight->viewAircraft, ai);

    struct StoppedSound : VntNullAircraftSound
    {
        void stop() override { ++stops; }
        int stops = 0;
    };
    auto* sound = new StoppedSound;
    // The pointer is a plain one that the aircraft owns, so the sound it came with has to be
    // deleted before another takes its place.
    delete ai->sound;
    ai->sound = sound; // the aircraft deletes it

    flight->removeAircraft(ai);
    // Read before ai is deleted: the aircraft owns the sound, and the pointer is dead after that.
    EXPECT_EQ(sound->stops, 1); // its sounds fall silent as it leaves
    EXPECT_EQ(flight->aircraftList.size(), 1u);
    EXPECT_EQ(flight->viewAircraft, flight->playerAircraft);
    EXPECT_EQ(flight->terrainGroup->shadowObjects.size(), shadows - 1);
    // Only the player's model may remain in the scene: the removed glider is about to be deleted,
    // and the group must not go on drawing it.
    EXPECT_EQ(flight->aircraftGroup->childCount(), 1u);
    delete ai; // the caller's, once removed
}

// ---- launch and multiplayer

TEST_F(FlightStart, ReleaseDetachesEveryHookAndCalmsTheVario)
{
    ASSERT_TRUE(startDemo());
    VntAircraft* glider = flight->playerAircraft;
    ASSERT_NE(glider->towHook, nullptr);
    ASSERT_NE(glider->winchHook, nullptr);
    // Both hooks are closed by hand, without a towplane or winch, so releaseLaunch has to open
    // them even if no launch was set up. The 3.0 is the filter time an aerotow sets, and the
    // release brings it back to 1.0.
    glider->towHook->engaged = true;
    glider->winchHook->engaged = true;
    glider->varioFilter.tau = 3.0;
    flight->releaseLaunch();
    EXPECT_FALSE(glider->towHook->engaged);
    EXPECT_FALSE(glider->winchHook->engaged);
    EXPECT_DOUBLE_EQ(glider->varioFilter.tau, 1.0);
}

// Takes ints so that shifted and masked expressions can be listed without casts; the low eight
// bits of each value are kept.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// Texts in the messages end with a zero byte and carry no length in front.
void appendText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

TEST_F(FlightStart, ConnectSendsTheConnectMessageAndStartsTheFlight)
{
    situation.multiplayer = true;
    situation.mp_player_id = 5;
    situation.mp_nick = "ace";
    situation.selflaunch = true;
    ASSERT_TRUE(startDemo());
    ASSERT_TRUE(flight->connectMultiplayer(situation));
    // The client is kept by the fake services, so what the flight screen sent can be looked at
    // from here.
    FakeClient& client = *services.client;
    EXPECT_TRUE(client.started);
    EXPECT_EQ(client.connectTimeoutMs, 5000);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_TRUE(client.sent[0].reliable);
    const uint32_t id = Btk::machineId();
    // The message begins with its type, 1, then the machine id with the lowest byte first, then
    // the player id. An id of 0x12345678 would go out as 78 56 34 12.
    std::vector<uint8_t> expected = bytesOf({1, int(id & 0xff), int(id >> 8 & 0xff), int(id >> 16 & 0xff),
                                             int(id >> 24), 5});
    appendText(expected, "vt-trainer");
    appendText(expected, "D-VTTR");
    appendText(expected, "VT");
    expected.push_back(3); // self launch, no data
    expected.push_back(0); // no task
    EXPECT_EQ(client.sent[0].bytes, expected);
    // Joining a server ends the pause, since the others don't wait, and the hint that says how to
    // continue is taken off the HUD, as the last check shows.
    EXPECT_FALSE(flight->paused);
    EXPECT_TRUE(flight->connected);
    EXPECT_EQ(flight->playerAircraft->pilotName, "ace");
    EXPECT_EQ(flight->quitMessage->text, "Really quit? [Y/N]");
    EXPECT_EQ(flight->remoteAircraft.size(), 32u);
    EXPECT_EQ(services.hud->removed, (std::vector<std::string>{"Paused, press 'p' to continue"}));
}

TEST_F(FlightStart, ConnectFailuresAreRefused)
{
    // The first two cases fail before the client's thread starts. A player id of 255 is looked at
    // only once the connection stands, so there the thread is already running and has to be
    // stopped in the clean-up. In none of them may the connect message have gone out.
    struct Case
    {
        bool hostOk, connects;
        int playerId;
        const char* error;
        bool threadStarted;
    } cases[] = {
        {false, true, 5, "Init MP client failed!", false},
        {true, false, 5, "Connection failed!", false},
        {true, true, 255, "Invalid player id: 255", true}, // refused once connected
    };
    for (const Case& c : cases) {
        situation.mp_player_id = c.playerId;
        ASSERT_TRUE(startDemo());
        services.client->hostOk = c.hostOk;
        services.client->connects = c.connects;
        LogCapture log;
        EXPECT_FALSE(flight->connectMultiplayer(situation));
        EXPECT_TRUE(log.contains(c.error)) << c.error;
        EXPECT_EQ(services.client->started, c.threadStarted) << c.error;
        EXPECT_TRUE(services.client->sent.empty());
        EXPECT_FALSE(flight->connected);
        flight.reset();
    }
}

// The options keep the limits in bytes per second (as the launcher writes them); the host
// is made with bits per second and divides by 8 again for ENet.
TEST_F(FlightStart, BandwidthOptionsReachTheHostInBitsPerSecond)
{
    const int savedIn = theOptions.bandwidth_in, savedOut = theOptions.bandwidth_out;
    // 7200 bytes per second are 57600 bits and 1800 are 14400. The two differ so that swapping the
    // directions would show.
    theOptions.bandwidth_in = 7200;
    theOptions.bandwidth_out = 1800;
    situation.mp_player_id = 7;
    ASSERT_TRUE(startDemo());
    EXPECT_TRUE(flight->connectMultiplayer(situation));
    EXPECT_EQ(services.client->bitsIn, 57600);
    EXPECT_EQ(services.client->bitsOut, 14400);
    theOptions.bandwidth_in = savedIn;
    theOptions.bandwidth_out = savedOut;
}

TEST_F(FlightStart, CleanupLogsOutOnceAndLetsTheMessageLeave)
{
    situation.mp_player_id = 7;
    ASSERT_TRUE(startDemo());
    ASSERT_TRUE(flight->connectMultiplayer(situation));
    // Set by hand, as there is no server behind the fake client to answer. The flag marks that
    // there is a login to end.
    flight->connectOk = true; // the server's confirmation
    FakeClient& client = *services.client;
    // Drops the connect message, so that the count below covers what the clean-up sends.
    client.sent.clear();
    flight->cleanup();
    ASSERT_EQ(client.sent.size(), 1u);
    // Type 4 is the logout, followed by the player id alone.
    EXPECT_EQ(client.sent[0].bytes, bytesOf({4, 7}));
    EXPECT_TRUE(client.sent[0].reliable);
    // Sending only queues the message. The clean-up has to go on flushing for a while before it
    // stops the client, or the logout would be lost with the connection.
    EXPECT_EQ(client.flushes, 101);
    EXPECT_TRUE(client.stopped);
    EXPECT_TRUE(client.disconnected);
    EXPECT_FALSE(flight->connectOk);
    // cleanup() may run more than once, for instance by hand and again when the screen closes. The
    // first run clears connectOk, so the second finds nothing to log out from.
    flight->cleanup(); // a second run sends nothing
    EXPECT_EQ(client.sent.size(), 1u);
}

TEST_F(FlightStart, TrackingModeWordsAreExact)
{
    struct Case
    {
        const char* word;
        bool ok;
        int mode;
    } cases[] = {{"PILOT", true, 0}, {"VIEWER", true, 1}, {"COMPETITION", true, 2}, {"pilot", false, 0}};
    theOptions.vpos_data_interval = 42;
    for (const Case& c : cases) {
        situation.vpos_mode = c.word;
        VntFlightModule& f = make();
        LogCapture log;
        EXPECT_EQ(f.initTracking(situation), c.ok) << c.word;
        // The client is there even after a wrong word, with its mode left at 0. That is also the
        // value for PILOT, so the return value and the log have to tell the two apart.
        ASSERT_TRUE(f.trackingClient);
        EXPECT_EQ(f.trackingClient->mode, c.mode);
        EXPECT_EQ(log.contains(std::string("error: Illegal tracking mode: ") + c.word), !c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(f.trackingClient->dataInterval, 42);
        }
        flight.reset();
    }
}

// ---- launches

// A data folder that is the demo one plus a copy of the demo glider under the id, which
// the edit changes (it is given the folder and the copy's path below it).
struct DataWithGlider
{
    TempDir root;
    DataWithGlider(const std::string& id, const std::function<void(TempDir&, const std::string&)>& edit)
    {
        namespace fs = std::filesystem;
        // The aircraft folder is left out of the links because the new root needs a real one, into
        // which the changed glider can be put. Everything else is shared with the demo data
        // instead of copied.
        for (const auto& entry : fs::directory_iterator(demoData))
            if (entry.path().filename() != "aircraft")
                fs::create_directory_symlink(entry.path(), root.file(entry.path().filename().string()));
        fs::create_directories(root.file("aircraft"));
        for (const char* demo : {"vt-trainer", "vt-tug"})
            fs::create_directory_symlink(demoData + "/aircraft/" + demo, root.file(std::string("aircraft/") + demo));
        // A real copy, not a link: the edit writes into this folder, and through a link it would
        // change the demo glider for the other tests.
        fs::copy(demoData + "/aircraft/vt-trainer", root.file("aircraft/" + id), fs::copy_options::recursive);
        edit(root, "aircraft/" + id + "/");
    }
};

// The demo glider without a tow hook.
struct DataWithHooklessGlider : DataWithGlider
{
    DataWithHooklessGlider()
        : DataWithGlider("vt-nohook", [](TempDir& root, const std::string& folder) {
              std::string config = TempDir::read(root.file(folder + "config.dat"));
              const size_t hook = config.find("tow_hook_pos");
              // Cuts from the key up to and including the end of its line, so no empty line stays
              // behind. The key has to be in the config: if find returned npos, erase would throw
              // out_of_range and the test would stop here.
              config.erase(hook, config.find('\n', hook) + 1 - hook);
              root.write(folder + "config.dat", config);
          })
    {
    }
};

TEST_F(FlightStart, TowplaneStandsRopeLengthAheadOnTheGlidersAxis)
{
    situation.altitude = 0; // on the airfield
    struct Case
    {
        double heading; // degrees
    } cases[] = {{0}, {90}, {225}};
    theOptions.tow_rope_length = 40;
    for (const Case& c : cases) {
        situation.yaw = c.heading;
        ASSERT_TRUE(startDemo());
        LogCapture log;
        // The LogCapture has to exist before this call, since the distance is logged while the
        // towplane is being placed.
        ASSERT_TRUE(flight->initTowplane("vt-tug", c.heading));
        VntAircraft* glider = flight->playerAircraft;
        VntAircraft* tug = flight->towplane;
        ASSERT_NE(tug, nullptr);
        // Rope + glider hook (2.9 m) - towplane hook (-5.0 m) - 0.5 m.
        const double d = 40 + 2.9 + 5.0 - 0.5;
        const double h = c.heading * M_PI / 180.0;
        const double lat = glider->latitude * M_PI / 180.0;
        // The distance is split along the heading and turned into angles on the earth's sphere. At
        // heading 90 the cosine is 0, so the latitude stays and the whole 47.4 m go into the
        // longitude, divided by cos(lat) because the meridians lie closer together there: at 47.09
        // degrees that's the angle of about 69.6 m at the equator.
        EXPECT_NEAR(tug->latitude, glider->latitude + std::atan2(d * std::cos(h), 6378000.0) * 180 / M_PI, 1e-9);
        EXPECT_NEAR(tug->longitude,
                    glider->longitude + std::atan2(d * std::sin(h) / std::cos(lat), 6378000.0) * 180 / M_PI, 1e-9);
        // Placed by the ground under the tug itself, not at the glider's altitude, so it stands on
        // its wheels on sloping ground too.
        EXPECT_NEAR(heightAboveGround(tug), tug->landingGear.gearHeight, 1e-6);
        EXPECT_EQ(tug->pilotName, "Ben Towline");
        EXPECT_EQ(flight->aircraftList.back(), tug);
        EXPECT_TRUE(tug->towHook->engaged);
        EXPECT_TRUE(glider->towHook->engaged);
        EXPECT_DOUBLE_EQ(glider->varioFilter.tau, 3.0);
        ASSERT_TRUE(flight->towRope);
        EXPECT_DOUBLE_EQ(flight->towRope->length, 40);
        // The glider's weak link, not the options' much stronger rope.
        EXPECT_GT(glider->config->towWeakLink, 0.0);
        EXPECT_DOUBLE_EQ(flight->towRope->maxForce, glider->config->towWeakLink);
        EXPECT_NE(flight->aerotowLaunch, nullptr);
        EXPECT_TRUE(log.contains("dist = 47.400000"));
        EXPECT_EQ(services.hud->messages.back(), "Press Space Bar to start aerotow");
        flight->releaseLaunch();
        EXPECT_FALSE(tug->towHook->engaged);
        // The release ends the launch as well as opening the hooks: the pointer must be cleared,
        // since it is what tells the rest of the flight that a tow is going on.
        EXPECT_EQ(flight->aerotowLaunch, nullptr);
        flight.reset();
    }
}

// The General page's "Tug descent": after the release the tug banks away to that side.
TEST_F(FlightStart, TugTurnsAwayAfterTheReleaseToTheSideTheOptionsGive)
{
    situation.altitude = 0; // on the airfield
    struct Case
    {
        bool releaseLeft;
        int direction; // +1 right
    } cases[] = {{false, 1}, {true, -1}};
    for (const Case& c : cases) {
        theOptions.tow_release_left = c.releaseLeft;
        ASSERT_TRUE(startDemo());
        ASSERT_TRUE(flight->initTowplane("vt-tug", 0));
        VntAircraft* tug = flight->towplane;
        auto* pilot = dynamic_cast<VntTowPilot*>(tug->pilot);
        ASSERT_NE(pilot, nullptr);
        EXPECT_EQ(pilot->releaseTurnDirection, c.direction) << c.releaseLeft;
        // The tow, climbing 300 m over the field when the glider lets go.
        int64_t now = 1'000'000'000;
        // The clock reads this variable in nanoseconds instead of real time, so the steps don't
        // depend on the speed of the computer. The lambda holds a reference to it, so the flight
        // has to be reset before it goes out of scope.
        flight->simClock.setTimeSource([&now] { return now; });
        tug->setPosition(tug->latitude, tug->longitude, tug->altitude + 300.0);
        tug->setAttitude(0, 0, 0);
        tug->setAirspeed(35);
        // The tug has just been lifted 300 m by hand, so its pilot is told that the take-off is
        // over before it takes control; otherwise it would still be flying the ground run.
        pilot->takeoffPhase = false;
        pilot->activate();
        flight->setPaused(false);
        flight->releaseLaunch();
        double bank = 0; // rad, right positive, the most either way
        for (int i = 0; i < 80; ++i) { // 2 s
            // 25 ms for each step, so 80 steps make the 2 s.
            now += 25'000'000;
            flight->step();
            if (std::fabs(tug->roll) > std::fabs(bank))
                bank = tug->roll;
        }
        // Multiplying by the direction makes one check serve both sides: a left bank of -50
        // degrees times -1 is 50. A bank to the wrong side comes out negative and fails.
        EXPECT_GT(bank * c.direction * 180.0 / M_PI, 45.0) << c.releaseLeft;
        flight.reset();
    }
}

// A flight screen that notes when it ends the flight, instead of ending the program.
class EndRecordingFlight : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    int ends = 0;
    double endedAfter = -1; // s of physics at the first end

protected:
    void endFlight() override
    {
        // Later calls are counted but keep the time of the first, which is the one compared with
        // the end time. As nothing ends here, the flight can go on stepping and may call this
        // again.
        if (ends++ == 0)
            endedAfter = simulatedTime;
    }
};

// The demo glider flown by the research pilot of these keys.
struct DataWithResearchGlider : DataWithGlider
{
    explicit DataWithResearchGlider(const std::string& keys)
        : DataWithGlider("vt-research", [&keys](TempDir& root, const std::string& folder) {
              // The copy's config gets one line more that names the research file, and the file
              // itself is the glider's autopilot settings with the test's keys at the end. The
              // base class runs the edit inside its constructor, so capturing keys by reference is
              // enough.
              root.write(folder + "aircraft.cfg",
                         TempDir::read(root.file(folder + "aircraft.cfg")) + "research_pilot_file = research.dat\n");
              root.write(folder + "research.dat", TempDir::read(root.file(folder + "autopilot.dat")) + "\n" + keys);
          })
    {
    }
};

// A research flight speeds the simulation up once and ends the flight by itself at its
// end time, after the step that passed it.
TEST_F(FlightStart, ResearchFlightRunsAtItsTimeFactorAndEndsAtItsEndTime)
{
    InstalledSimContext context;
    DataWithResearchGlider data("research_log_filename = research.txt\nresearch_speed = 25\n"
                                "research_flap_setting = 0\nresearch_end_time = 15\n"
                                "research_time_scale_multiplier = 4\n");
    // Set before startDemo(), which looks up the aircraft below this folder. The scenery still
    // comes from demoScenery, a full path of its own.
    Btk::dataDir = data.root.path();
    situation.aircraftId = "vt-research";
    situation.research = true;
    EndRecordingFlight& f = make<EndRecordingFlight>();
    int64_t now = 1'000'000'000;
    f.simClock.setTimeSource([&now] { return now; });
    ASSERT_TRUE(startDemo());
    ASSERT_FALSE(f.paused) << "a research flight starts at once";
    // simulatedTime is a global, so the flight is measured as a difference from here and not from
    // 0.
    const double physicsBefore = simulatedTime;
    int frames = 0, fastFrom = -1; // the frame whose step first ran the research pilot
    // Stops at the first end, and after 2000 frames at the latest, so a flight that doesn't end
    // fails the check below instead of hanging the test.
    for (; frames < 2000 && f.ends == 0; ++frames) {
        now += 1'000'000'000 / 60;
        f.step();
        // The first frames may run no physics at all. Counting starts at the first one with a
        // sub-step, so the 225 frames below cover flying time alone: 15 s divided by 4/60 s.
        if (fastFrom < 0 && f.lastSubSteps > 0)
            fastFrom = frames;
    }
    EXPECT_DOUBLE_EQ(timeScale, 4.0);
    EXPECT_EQ(services.hud->messages.back(), "Time speedup: x4.0");
    ASSERT_EQ(f.ends, 1) << "ended once, after the step that passed the end time";
    // 15 s of flight and the sub-step that passed it, within one frame of 4/60 s.
    EXPECT_GT(f.endedAfter - physicsBefore, 15.0);
    EXPECT_LT(f.endedAfter - physicsBefore, 15.0 + 4.0 / 60 + 0.02);
    // At four times real time from its first step: 15 s of flight in 225 frames of 1/60 s.
    EXPECT_NEAR(frames - fastFrom, 225, 2);
    // The screen keeps being stepped after the end, as the recorder doesn't stop it; this has to
    // go through without a crash.
    for (int i = 0; i < 5; ++i) {
        now += 1'000'000'000 / 60;
        f.step();
    }
    EXPECT_GE(f.ends, 1);
}

TEST_F(FlightStart, TowplaneFailuresNameTheFolder)
{
    DataWithHooklessGlider data;
    Btk::dataDir = data.root.path();
    // The three checks come one after the other: the folder, the tow pilot, then the glider's
    // hook. The first two leave the list as it was. By the time the hook is checked the towplane
    // has already been added, so the third case ends with two aircraft.
    struct Case
    {
        const char* glider;
        const char* towplane;
        const char* error;
        size_t listed; // aircraft in the list afterwards
    } cases[] = {
        {"vt-trainer", "no-such-tug", "Towplane initialization failed (%s)", 1},
        {"vt-trainer", "vt-trainer", "Towplane initialization failed (%s) - missing auto pilot!", 1},
        {"vt-nohook", "vt-tug", "Towplane initialization failed (%s) - Glider missing tow hook!", 2},
    };
    for (const Case& c : cases) {
        situation.aircraftId = c.glider;
        situation.altitude = 0;
        ASSERT_TRUE(startDemo()) << c.glider;
        LogCapture log;
        EXPECT_FALSE(flight->initTowplane(c.towplane, 0));
        std::string text = c.error;
        // The message names the towplane's full folder below the changed data folder, even when
        // it's the glider that lacks something.
        text.replace(text.find("%s"), 2, data.root.path() + "/aircraft/" + c.towplane);
        EXPECT_TRUE(log.contains(text)) << text;
        EXPECT_EQ(flight->aircraftList.size(), c.listed) << c.error;
        flight.reset();
    }
}

TEST_F(FlightStart, WinchStandsCableLengthAhead)
{
    situation.altitude = 0;
    situation.yaw = 90;
    ASSERT_TRUE(startDemo());
    ASSERT_TRUE(flight->initWinchLaunch(90, 800));
    ASSERT_TRUE(flight->winch);
    EXPECT_NE(flight->winchLaunch, nullptr);
    EXPECT_TRUE(flight->playerAircraft->winchHook->engaged);
    EXPECT_DOUBLE_EQ(flight->winch->direction, 90);
    // The cable leaves the winch model a little above the ground, 800 m east of the glider.
    const BtkVec3d winch = flight->winch->position;
    // The glider's latitude and longitude are taken at the winch's own distance from the earth's
    // centre, so a difference in height drops out and the length left is the one along the ground.
    const BtkVec3d glider = VntAircraftState::earthCentredOf(
        flight->playerAircraft->latitude, flight->playerAircraft->longitude, winch.length() - 6378000.0);
    const double groundDistance = (winch - glider).length();
    // The tolerance leaves room for the point where the cable leaves the model, which is not quite
    // the point the winch was placed at.
    EXPECT_NEAR(groundDistance, 800, 25);
    EXPECT_EQ(services.hud->messages.back(), "Press Space Bar to start winch launch");
}

TEST_F(FlightStart, ConnectAnnouncesTheLaunch)
{
    situation.altitude = 0;
    situation.mp_player_id = 2;
    situation.towplaneId = "vt-tug";
    theOptions.tow_rope_length = 40.7;
    theOptions.winch_cable_length = 900;
    theOptions.winch_model = "vt-winch";
    struct Case
    {
        // With both set up the aerotow is the one announced: the third case expects method 1 and
        // the tug's data, without a word about the winch.
        bool aerotow, winch;
        int method;
    } cases[] = {{true, false, 1}, {false, true, 2}, {true, true, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(startDemo());
        if (c.aerotow) {
            ASSERT_TRUE(flight->initTowplane("vt-tug", 0));
        }
        if (c.winch) {
            ASSERT_TRUE(flight->initWinchLaunch(0, 900));
        }
        ASSERT_TRUE(flight->connectMultiplayer(situation));
        const std::vector<uint8_t>& sent = services.client->sent.at(0).bytes;
        const uint32_t id = Btk::machineId();
        std::vector<uint8_t> expected = bytesOf({1, int(id & 0xff), int(id >> 8 & 0xff), int(id >> 16 & 0xff),
                                                 int(id >> 24), 2});
        appendText(expected, "vt-trainer");
        appendText(expected, "D-VTTR");
        appendText(expected, "VT");
        expected.push_back(uint8_t(c.method));
        if (c.method == 1) {
            // The length is sent as a whole number of metres in two bytes, low byte first: 40.7
            // becomes 40, that is 40, 0.
            expected.insert(expected.end(), {40, 0}); // rope length, truncated
            appendText(expected, "vt-tug");
        } else {
            // 900 is 0x0384, so 0x84 goes first and 0x03 after it.
            expected.insert(expected.end(), {0x84, 0x03}); // 900 m
            appendText(expected, "vt-winch");
            // The position is encoded with the message class itself, as single-precision floats,
            // so the bytes match without spelling out the float format here. Aerotow sends no
            // position.
            VntNetMessage place;
            place.writeFloat(float(flight->winch->latitude));
            place.writeFloat(float(flight->winch->longitude));
            place.writeFloat(float(flight->winch->altitude));
            place.writeUInt16(0); // heading
            expected.insert(expected.end(), place.bytes().begin(), place.bytes().end());
        }
        expected.push_back(0); // no task
        EXPECT_EQ(sent, expected) << c.method;
        flight.reset();
    }
}

TEST_F(FlightStart, TrackingEntriesShareOneClient)
{
    VntFlightEntry tracked = aiEntry();
    tracked.type = VntFlightEntry::VPOS;
    tracked.tracker_id = "T1";
    tracked.delay = -1;
    tracked.start_time = 36000;
    // A copy that differs in the tracker id alone, so both entries ask for the same service and
    // the second must find the client of the first.
    VntFlightEntry second = tracked;
    second.tracker_id = "T2";
    situation.flights = {tracked, second};
    situation.vpos_mode = "VIEWER";
    ASSERT_TRUE(startDemo());
    ASSERT_TRUE(flight->initOtherAircraft(situation, false));
    EXPECT_EQ(services.trackingClients, 1);
    EXPECT_EQ(services.tracking->starts, 1);
    // The player and one aircraft for each tracked entry: sharing the client must not merge the
    // aircraft.
    EXPECT_EQ(flight->aircraftList.size(), 3u);
    EXPECT_EQ(flight->viewAircraft, flight->playerAircraft);
    flight->cleanup();
    EXPECT_FALSE(flight->trackingClient);
}

TEST_F(FlightStart, UnreadableIgcFileSkipsTheReplay)
{
    VntFlightEntry replay = aiEntry();
    // The type alone changes the way the entry is handled: it still names an aircraft that could
    // be loaded, but without a readable file there is nothing for it to fly.
    replay.type = VntFlightEntry::IGC;
    replay.igc_file = user.write("broken.igc", "not an igc file\n");
    ASSERT_TRUE(startDemo());
    LogCapture log;
    EXPECT_FALSE(flight->initFlight(replay, situation, false));
    EXPECT_TRUE(log.contains("Load IGC File: " + replay.igc_file + " failed!"));
    EXPECT_TRUE(log.contains("Load IGC File failed!"));
    EXPECT_EQ(flight->aircraftList.size(), 1u);
}

// ---- failing steps end the program through the shell; what was built must go cleanly

TEST_F(FlightStart, CleanupAfterAnyFailingStepNeitherCrashesNorLeaks)
{
    // A folder without blocks or plain terrain, for the scenery step to fail on.
    TempDir empty;
    struct Case
    {
        const char* name;
        std::function<bool(VntFlightModule&)> steps;
    };
    // Each entry runs the start-up up to one step that must return false. The lambdas change the
    // fixture's situation and options by reference, and those changes last into the later rounds,
    // so the order of the entries matters.
    const Case cases[] = {
        {"udp output", [&](VntFlightModule& f) {
             theOptions.use_output_udp = true;
             services.output->opens = false;
             return f.init();
         }},
        {"scenery", [&](VntFlightModule& f) { return f.init() && f.initScenery(empty.path()); }},
        {"weather before scenery", [&](VntFlightModule& f) { return f.initWeather(situation); }},
        {"aircraft", [&](VntFlightModule& f) {
             situation.aircraftId = "no-such-glider";
             return f.init() && f.initScenery(demoScenery) && f.initWeather(situation) &&
                    f.initPlayerAircraft(situation, false);
         }},
        {"uav", [&](VntFlightModule& f) {
             // Puts the glider back after the case before named one that doesn't exist. The
             // multiplayer case relies on this as well.
             situation.aircraftId = "vt-trainer";
             return f.init() && f.initScenery(demoScenery) && f.initWeather(situation) &&
                    f.initPlayerAircraft(situation, false) && f.initUAV(2000, 140);
         }},
        {"multiplayer", [&](VntFlightModule& f) {
             situation.mp_player_id = 255;
             return f.init() && f.initScenery(demoScenery) && f.initWeather(situation) &&
                    f.initPlayerAircraft(situation, false) && f.connectMultiplayer(situation);
         }},
    };
    for (const Case& c : cases) {
        services.outputOpens = true;
        // Takes back what the first case set; otherwise the rounds after it would already stop in
        // init and not reach the step they are meant for.
        theOptions.use_output_udp = false;
        VntFlightModule& f = make();
        EXPECT_FALSE(c.steps(f)) << c.name;
        // Run on a screen that is only partly built, so cleanup() has to cope with parts that were
        // not made yet, down to the weather case, where not even init has run. The screen is
        // destroyed right after it.
        f.cleanup();
        flight.reset();
    }
}

} // namespace
