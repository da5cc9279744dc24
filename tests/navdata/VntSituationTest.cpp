/*
 * Exercises the reader of situation files: text written to a temporary folder goes through
 * VntSituation::read(), and the tests compare the fields that come out and, in places, the
 * messages on stderr or in the log. Several tests run a table of small files, each into a fresh
 * VntSituation, because a line that is absent leaves its field as it was. The password tests share
 * a fixture that redirects the global user folder and the logger, and they use the writer and the
 * password protector to make what is read back.
 */
#include "navdata/VntSituation.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "navdata/VntPasswordProtector.h"
#include "navdata/VntSituationWriter.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One situation with the odd forms the parser has to take: a brace on the line after its block
// name, repeated blocks, lists in brackets and a last flight block that is never closed. The order
// counts too, since "traffic = 2" stands between the first flight and the second.
const char* const fullSituation = R"(# every block
aircraftId = glider-x
terrainId  = demo
towplaneId = tug-x
pilot_name = Ada
latitude = 47.25
longitude = 8.75
altitude = 650
altitudeRef = msl
speed = 25
yaw = 270
aerotow = TRUE
date = 01072005
time = 1430
start_gate_open_time = 10:30:00
start_gate_altitude_ref = QNH
mp_allow_thermal_cheat = false
mp_daylight_effects = false
ai_glider_types = [ vt-trainer "Open Class" ]
flight {
   type = AI
   traffic_level = 1
   comp_id = A1
}
traffic = 2
flight
{
   type = AI
   igc_file = replay.igc
   traffic_level = 2
   reg_color = [ 0.1 0.2 0.3 0.9 ]
   comp_color = [ 0.5 ]
   task {
      turnpoint {
         name = Flight TP
         lat = 47.1
         scan {
            scan_lines = 4
         }
      }
   }
}
flight {
   traffic_level = 3
}
airport {
   name = Valley Field
   lat = 47.5
   lon = 8.5
   runway = 27
}
weather {
   thermal_strength = 3.5
   simple {
      wind_str = 50
      wind_dir = 240
      gen_layers = false
   }
   wind_layer {
      altitude = 1000
      direction = 270
      strength = 5
   }
   wind_layer {
      altitude = 2000
      direction = 280
   }
}
task_id = 7
task {
   turnpoint {
      name = Start Line
      lat = 47.5
      lon = 8.5
      oz = 2
      radius = 1000
      angle1 = 90
      scan {
         scan_lines = 4
      }
      scan {
         scan_width = 80
         scan_length = 2000
         scan_direction = 45
         scan_altitude = 300
         scan_speed = 30
         scan_lines = 6
      }
   }
   turnpoint {
      name = Ridge North
      lat = 47.7
      lon = 8.6
      elev = 1200
   }
}
research {
   fixed_altitude = 1500
   thermal_radius = 800
}
flight {
   aircraft_id = never-finished
)";

} // namespace

TEST(Situation, FixtureWithEveryBlockParses)
{
    TempDir dir;
    VntSituation s;
    // Incomplete blocks are reported on stderr while the file is parsed, so the capture has to
    // start before read().
    testing::internal::CaptureStderr();
    ASSERT_TRUE(s.read(dir.write("full.stn", fullSituation)));
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(s.aircraftId, "glider-x");
    EXPECT_EQ(s.towplaneId, "tug-x");
    EXPECT_EQ(s.pilot_name, "Ada");
    EXPECT_DOUBLE_EQ(s.latitude, 47.25);
    EXPECT_EQ(s.altitudeRef, VntSituation::AGL); // only upper-case QNH or MSL mean sea level
    EXPECT_TRUE(s.aerotow);
    // The date is day, month and year without separators: 01072005 is 1 July 2005.
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.month, 7);
    EXPECT_EQ(s.year, 2005);
    EXPECT_EQ(s.hour, 14);
    EXPECT_EQ(s.minute, 30);
    EXPECT_EQ(s.second, 0);
    // The gate time is held as seconds since midnight: 10 * 3600 + 30 * 60 = 37800.
    EXPECT_EQ(s.start_gate_open_time, 37800);
    EXPECT_EQ(s.start_gate_altitude_ref, VntSituation::MSL);
    // The two options set to false in the fixture clear bits 1 and 32 of 255, which leaves 222.
    EXPECT_EQ(s.mp_server_flags, 255 & ~1 & ~32);
    // The quotes keep "Open Class" together as one entry although blanks separate the entries of a
    // list.
    ASSERT_EQ(s.ai_glider_types.size(), 2u);
    EXPECT_EQ(s.ai_glider_types[1], "Open Class");

    // The first block comes before "traffic = 2" and is dropped; the third has level 3.
    ASSERT_EQ(s.flights.size(), 1u);
    // The unclosed block at the end of the fixture adds no entry either.
    const VntFlightEntry& f = s.flights[0];
    EXPECT_EQ(f.type, VntFlightEntry::IGC); // AI, then igc_file
    EXPECT_EQ(f.igc_file, "replay.igc");
    EXPECT_FLOAT_EQ(f.reg_color[2], 0.3f);
    // Only red, green and blue come from the list: the 0.9 given as the fourth number leaves this
    // at 1.
    EXPECT_FLOAT_EQ(f.reg_color[3], 1.0f);
    EXPECT_FLOAT_EQ(f.comp_color[0], 0.3f); // too short: default kept
    ASSERT_EQ(f.task.size(), 1u);
    EXPECT_EQ(f.task[0].name, "Flight TP");
    EXPECT_TRUE(f.task[0].actions.empty()); // no scans in a flight's task
    // A turn point without a lon line keeps -999, which no real longitude can be. Leaving the line
    // out does not cost the flight its task.
    EXPECT_DOUBLE_EQ(f.task[0].lon, -999);

    EXPECT_EQ(s.airport.name, "Valley Field");
    EXPECT_DOUBLE_EQ(s.airport.lat, 47.5);
    EXPECT_EQ(s.airport.runway, "27");
    // The missing elevation is reported, yet the airport keeps the name, position and runway it
    // was given.
    EXPECT_NE(err.find("airport block without elev"), std::string::npos);

    // The strength stands directly in the weather block and the wind values in its inner "simple"
    // block; both end up as plain fields of the situation.
    EXPECT_DOUBLE_EQ(s.thermal_strength, 3.5);
    EXPECT_EQ(s.wind_str, 50);
    EXPECT_EQ(s.wind_dir, 240);
    EXPECT_FALSE(s.gen_layers);
    ASSERT_EQ(s.windLayers.size(), 2u);
    EXPECT_DOUBLE_EQ(s.windLayers[0].direction, 270);
    EXPECT_DOUBLE_EQ(s.windLayers[1].altitude, 2000);
    // A layer without strength is kept with 0 and reported, not dropped.
    EXPECT_DOUBLE_EQ(s.windLayers[1].strength, 0);
    EXPECT_NE(err.find("wind layer 0: \n"), std::string::npos);
    EXPECT_NE(err.find("wind layer 1: \n"), std::string::npos);
    EXPECT_NE(err.find("wind layer without strength"), std::string::npos);

    EXPECT_EQ(s.task_id, 7);
    ASSERT_EQ(s.task.size(), 2u);
    const VntTaskPoint& start = s.task[0];
    EXPECT_EQ(start.name, "Start Line");
    EXPECT_EQ(start.oz, 2);
    EXPECT_DOUBLE_EQ(start.radius, 1000);
    EXPECT_DOUBLE_EQ(start.angle2, 180);
    EXPECT_DOUBLE_EQ(start.maxAltitude, 99999);
    ASSERT_EQ(start.actions.size(), 2u);
    // The actions are held through a base type, so the cast also checks that a scan block made a
    // scan action. The pointer is borrowed: it is valid only while the situation's task lives.
    auto* scan = dynamic_cast<VntWaypointActionScanArea*>(start.actions[0].get());
    ASSERT_NE(scan, nullptr);
    // The first scan block gives only scan_lines, so the other values are the defaults. The speed
    // is in metres per second: 100 km/h / 3.6 = 27.78.
    EXPECT_DOUBLE_EQ(scan->width, 50);
    EXPECT_DOUBLE_EQ(scan->length, 1000);
    EXPECT_DOUBLE_EQ(scan->direction, 0);
    EXPECT_DOUBLE_EQ(scan->altitude, 200);
    EXPECT_NEAR(scan->speed, 27.7777778, 1e-6);
    EXPECT_EQ(scan->lines, 4);
    scan = dynamic_cast<VntWaypointActionScanArea*>(start.actions[1].get());
    ASSERT_NE(scan, nullptr);
    EXPECT_DOUBLE_EQ(scan->width, 80);
    EXPECT_EQ(scan->lines, 6);
    EXPECT_DOUBLE_EQ(s.task[1].elevation, 1200);

    // The research block itself switches research on, and the fixed_altitude line in it sets
    // fixedAltitude.
    EXPECT_TRUE(s.research);
    EXPECT_TRUE(s.fixedAltitude);
    EXPECT_DOUBLE_EQ(s.researchSettings.thermal_radius, 800);
    EXPECT_DOUBLE_EQ(s.thermal_radius, 300); // the weather's own is apart
}

// Looks at what read() alone stores for a time line, before any clock is consulted. Digits set
// hour, minute and second. The words set timeMode, 1 for local and 2 for UTC or GMT, and leave the
// time at 12:00:00. A signed number after the word replaces utcOffset, while a bare UTC keeps the
// 5 that was there.
TEST(Situation, TimeAndDateForms)
{
    struct Case
    {
        const char* lines;
        int hour, minute, second, mode, offset;
    };
    // Each case starts from 12:00:00, mode 0, offset 5.
    const Case cases[] = {
        {"time = 1430\n", 14, 30, 0, 0, 5},
        {"time = 14:30\n", 14, 30, 0, 0, 5},
        {"time = 091505\n", 9, 15, 5, 0, 5},
        {"time = local\n", 12, 0, 0, 1, 5},
        {"time = UTC+2\n", 12, 0, 0, 2, 2},
        {"time = GMT-3\n", 12, 0, 0, 2, -3},
        {"time = UTC\n", 12, 0, 0, 2, 5},
        {"time = utc+1\n", 12, 0, 0, 2, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        VntSituation s;
        // No case writes 5, so an offset left alone can be told from one that was read.
        s.utcOffset = 5;
        ASSERT_TRUE(s.read(dir.write("t.stn", c.lines)));
        EXPECT_EQ(s.hour, c.hour);
        EXPECT_EQ(s.minute, c.minute);
        EXPECT_EQ(s.second, c.second);
        EXPECT_EQ(s.timeMode, c.mode);
        EXPECT_EQ(s.utcOffset, c.offset);
    }
    VntSituation s;
    // date_str runs year, month, day, the reverse of date, and the gate time may also be given
    // directly as seconds since midnight.
    ASSERT_TRUE(s.read(dir.write("d.stn", "date_str = 20050701\nstart_gate_open_time = 37800\n")));
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.month, 7);
    EXPECT_EQ(s.year, 2005);
    EXPECT_EQ(s.start_gate_open_time, 37800);
}

// A turn point off the globe reaches no IGC declaration or task geometry: its task goes,
// the rest of the file stays.
// What each form of the time word makes of the flight's start and of its offset from UTC,
// with the computer's clock at 12:00:00 UTC (or 23:30:00) and its zone 5.5 h ahead. A given
// time keeps its time; with no offset written, the zone of the start longitude serves.
TEST(Situation, ClockModesGiveTheStartAndItsOffsetFromUtc)
{
    const long long noon = 1750507200;        // 2025-06-21 12:00:00 UTC
    const long long lateEvening = noon + 41400; // 23:30:00 UTC
    const int localOffset = 5 * 3600 + 1800;
    struct Case
    {
        const char* lines;
        long long now;
        int hour, minute, second, offsetSeconds;
    };
    // Where only a time is given, the expected offsets fit the longitude divided by 15 degrees an
    // hour and rounded to the nearest hour: 10.3 / 15 = 0.69 gives 1, -100 / 15 = -6.67 gives -7
    // and -7.6 / 15 = -0.51 gives -1. With a word, the offset is added to the clock and wrapped at
    // midnight: 23:30 + 5:30 = 05:00.
    const Case cases[] = {
        {"time = 140000\n", noon, 14, 0, 0, 3600},                         // 10.3 E: one hour ahead
        {"longitude = -100\ntime = 0930\n", noon, 9, 30, 0, -7 * 3600},
        {"longitude = -7.6\ntime = 0930\n", noon, 9, 30, 0, -3600},
        {"time = UTC+2\ntime = 140000\n", noon, 14, 0, 0, 7200},           // the offset a word gave
        {"time = UTC+2\n", noon, 14, 0, 0, 7200},
        {"time = UTC+2\n", lateEvening, 1, 30, 0, 7200},                    // past local midnight
        {"time = GMT-3\n", noon + 5, 9, 0, 5, -3 * 3600},
        {"time = UTC\n", noon, 12, 0, 0, 0},
        {"time = local\n", noon, 17, 30, 0, localOffset},
        {"time = local\n", lateEvening, 5, 0, 0, localOffset},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        VntSituation s;
        ASSERT_TRUE(s.read(dir.write("t.stn", c.lines)));
        // Clock and zone are passed in, so the result does not depend on the machine that runs the
        // test.
        const VntStartTime start = startTimeOf(s, c.now, localOffset);
        EXPECT_EQ(start.hour, c.hour);
        EXPECT_EQ(start.minute, c.minute);
        EXPECT_EQ(start.second, c.second);
        EXPECT_EQ(start.utcOffsetSeconds, c.offsetSeconds);
    }
}

// One bad point empties the whole task, the good point A before it included: 0 points are
// expected, not 1. The value 1e400 is too large for a double, 1e300 is finite but far out of
// range, and -180.5 lies just past the edge.
TEST(Situation, TaskWithAPointOffTheGlobeIsDropped)
{
    struct Case { const char* lat; const char* lon; size_t points; };
    const Case cases[] = {{"47.5", "8.5", 2}, {"91", "8.5", 0}, {"47.5", "1e300", 0}, {"1e400", "8", 0}, {"47.5", "-180.5", 0}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " " + c.lon);
        // The pilot's name follows the task, so finding it shows that reading went on after the
        // task was dropped.
        std::string text = std::string("task {\n turnpoint {\n  name = A\n  lat = 47\n  lon = 8\n }\n turnpoint {\n  name = B\n  lat = ") +
                           c.lat + "\n  lon = " + c.lon + "\n }\n}\npilot_name = Jo\n";
        VntSituation s;
        LogCapture log;
        ASSERT_TRUE(s.read(dir.write("t.stn", text)));
        EXPECT_EQ(s.task.size(), c.points);
        EXPECT_EQ(s.pilot_name, "Jo");
        EXPECT_EQ(log.contains("off the globe"), c.points == 0);
    }
}

// A flight is kept when its level is not above the traffic setting: level 2 goes at traffic 1 and
// stays at 2 and 3. The traffic line has to come before the block, because the filter uses the
// value known at that point.
TEST(Situation, TrafficLevelFilter)
{
    struct Case
    {
        int traffic;
        bool kept;
    };
    const Case cases[] = {{1, false}, {2, true}, {3, true}};
    TempDir dir;
    for (const Case& c : cases) {
        VntSituation s;
        std::string text = "traffic = " + std::to_string(c.traffic) + "\nflight {\n traffic_level = 2\n}\n";
        ASSERT_TRUE(s.read(dir.write("f.stn", text)));
        EXPECT_EQ(s.flights.size(), c.kept ? 1u : 0u) << c.traffic;
    }
}

// A situation shared between pilots may come from an editor that saves Latin-1: its names
// are read as Latin-1, while names in UTF-8 stay as they are.
TEST(Situation, NamesThatAreNotUtf8AreReadAsLatin1)
{
    TempDir dir;
    VntSituation s;
    // The choice is made for each name, not for the file: mp_nick is valid UTF-8 and stays, while
    // its neighbours hold single Latin-1 bytes and are converted, 0xFC becoming C3 BC. The names
    // sit in different blocks so that each place that reads one is covered.
    ASSERT_TRUE(s.read(dir.write("latin1.stn", "pilot_name = J\xfcrgen\n"
                                               "mp_nick = Zo\xc3\xab\n"
                                               "airport {\n name = K\xf6ln\n lat = 50.9\n lon = 7.1\n elev = 90\n}\n"
                                               "flight {\n type = AI\n pilot_name = Bj\xf6rn\n glider_type = Gr\xfcnau\n"
                                               " registration = D-\xff\n comp_id = \xd6K\n"
                                               " task {\n  turnpoint {\n   name = S\xfc" "d\n   lat = 47.1\n  }\n }\n}\n"
                                               "task {\n turnpoint {\n  name = N\xf6rd\n  lat = 47.2\n }\n}\n")));
    EXPECT_EQ(s.pilot_name, "J\xc3\xbcrgen");
    EXPECT_EQ(s.mp_nick, "Zo\xc3\xab");
    EXPECT_EQ(s.airport.name, "K\xc3\xb6ln");
    ASSERT_EQ(s.flights.size(), 1u);
    const VntFlightEntry& ai = s.flights[0];
    EXPECT_EQ(ai.pilot_name, "Bj\xc3\xb6rn");
    EXPECT_EQ(ai.glider_type, "Gr\xc3\xbcnau");
    EXPECT_EQ(ai.registration, "D-\xc3\xbf");
    EXPECT_EQ(ai.comp_id, "\xc3\x96K");
    ASSERT_EQ(ai.task.size(), 1u);
    // The literal is split because "d" is a hex digit and would otherwise be taken into the escape
    // before it.
    EXPECT_EQ(ai.task[0].name, "S\xc3\xbc" "d");
    ASSERT_EQ(s.task.size(), 1u);
    EXPECT_EQ(s.task[0].name, "N\xc3\xb6rd");
}

TEST(Situation, EmptyAndMissingFiles)
{
    TempDir dir;
    VntSituation s;
    // An empty file is a valid situation: read() succeeds and the defaults stay.
    ASSERT_TRUE(s.read(dir.write("empty.stn", "")));
    EXPECT_EQ(s.aircraftId, "vt-trainer");
    EXPECT_EQ(s.towplaneId, "vt-tug");
    EXPECT_TRUE(s.flights.empty());
    EXPECT_TRUE(s.airport.name.empty());
    EXPECT_FALSE(s.read(dir.file("missing.stn")));
    // A folder, or a file that opens and then fails to read, is no empty situation.
    EXPECT_FALSE(s.read(dir.path()));
    // On Linux this file opens, but address 0 is not mapped, so the first read fails.
    EXPECT_FALSE(s.read("/proc/self/mem"));
}

// A shared situation that includes a device, itself or a chain too deep is refused as a
// whole, with a line naming both files, and is not read on as if it had ended.
TEST(Situation, HostileIncludesFailTheRead)
{
    TempDir dir;
    // The included name is taken relative to the folder of the including file, which is why the
    // log is expected to hold the full path.
    dir.write("self.stn", "aircraft_id = x\ninclude = self.stn\n");
    // Nine files, c0 to c8, each but the last including the next. Seven nested includes pass and
    // the eighth, of c8 from c7, is refused.
    for (int i = 0; i < 9; ++i)
        dir.write("c" + std::to_string(i) + ".stn", i < 8 ? "include = c" + std::to_string(i + 1) + ".stn\n" : "");
    struct Case { std::string path; std::string included; };
    // /dev/zero has no end, so a reader that tried to load it whole would never return.
    const Case cases[] = {{dir.write("zero.stn", "include = /dev/zero\naircraft_id = y\n"), "/dev/zero"},
                          {dir.file("self.stn"), dir.file("self.stn")},
                          {dir.file("c0.stn"), dir.file("c8.stn")}};
    for (const Case& c : cases) {
        VntSituation s;
        LogCapture log;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.read(c.path)) << c.path;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(log.contains("include of " + c.included + " in ")) << log.text();
        EXPECT_TRUE(log.contains("Couldn't read situation file")) << log.text();
    }
}

// Gives each password test its own key file and log by pointing the global user folder and the
// shared logger into a temporary folder.
class SituationPassword : public testing::Test
{
protected:
    // The old user folder is saved before the assertion, because TearDown() runs even when SetUp()
    // fails and would otherwise restore an empty path.
    void SetUp() override
    {
        savedUserDir_ = Btk::userDir;
        Btk::userDir = dir_.path();
        logPath_ = dir_.file("test.log");
        ASSERT_TRUE(BtkLogger::instance().open(logPath_.c_str(), LOG_DEBUG, false));
    }
    // Runs before dir_ is destroyed, so the globals stop pointing at the folder before it goes.
    void TearDown() override
    {
        BtkLogger::instance().open("", LOG_DEBUG, false);
        Btk::userDir = savedUserDir_;
    }
    TempDir dir_;
    std::string savedUserDir_;
    std::string logPath_;
};

TEST_F(SituationPassword, WrittenProtectedReadBackAndNeverLogged)
{
    const std::string password = "Glide#Ratio-42 secret";
    VntSituation s;
    s.terrainId = "demo";
    s.vpos_user = "ada";
    s.vpos_pass = password;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(VntSituationWriter::writeFlightFile(s, dir_.file("flight.stn")));
    std::string file = TempDir::read(dir_.file("flight.stn"));
    // A fragment is searched for as well as the whole password, so that a partly readable value
    // would also be noticed.
    EXPECT_EQ(file.find("Glide"), std::string::npos);
    EXPECT_NE(file.find(std::string("vpos_pass   = ") + VntPasswordProtector::prefix), std::string::npos);

    struct stat info {};
    ASSERT_EQ(stat(dir_.file(VntPasswordProtector::keyFileName).c_str(), &info), 0);
    // Only the owner may read or write the key file; the mask drops the file type bits from
    // st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    VntSituation back;
    ASSERT_TRUE(back.read(dir_.file("flight.stn")));
    EXPECT_EQ(back.vpos_pass, password);
    EXPECT_EQ(back.vpos_user, "ada");

    // Another user's key cannot open it: the password is dropped with a message.
    ASSERT_EQ(::remove(dir_.file(VntPasswordProtector::keyFileName).c_str()), 0);
    // Protecting any text with no key file present creates a new key at the same path, which
    // stands in for another user's.
    VntPasswordProtector other(dir_.file(VntPasswordProtector::keyFileName));
    std::string ignored;
    ASSERT_TRUE(other.protect("something else", ignored));
    VntSituation foreign;
    ASSERT_TRUE(foreign.read(dir_.file("flight.stn")));
    EXPECT_TRUE(foreign.vpos_pass.empty());

    std::string err = testing::internal::GetCapturedStderr();
    std::string log = TempDir::read(logPath_);
    EXPECT_NE(log.find("not usable"), std::string::npos);
    for (const std::string& text : {err, log}) {
        EXPECT_EQ(text.find(password), std::string::npos);
        EXPECT_EQ(text.find("Glide"), std::string::npos);
    }
}

// A value without the protector's prefix is taken as plain text, so older files still work, but it
// must not reach the log.
TEST_F(SituationPassword, LegacyPlainValueReadsAsItStands)
{
    VntSituation s;
    ASSERT_TRUE(s.read(dir_.write("old.stn", "vpos_pass = plain-old-pw\n")));
    EXPECT_EQ(s.vpos_pass, "plain-old-pw");
    EXPECT_EQ(TempDir::read(logPath_).find("plain-old-pw"), std::string::npos);
}

TEST_F(SituationPassword, DamagedProtectedValueIsRefused)
{
    VntPasswordProtector protector;
    // Filled beforehand to show that a failed call empties the output instead of leaving the old
    // text in it.
    std::string out = "x";
    EXPECT_FALSE(protector.unprotect(std::string(VntPasswordProtector::prefix) + "!!notbase64", out));
    EXPECT_TRUE(out.empty());
    // Characters that are proper base64 are not enough: a value this short is refused, and so is
    // the bare prefix below.
    EXPECT_FALSE(protector.unprotect(std::string(VntPasswordProtector::prefix) + "AAAA", out));
    EXPECT_FALSE(protector.unprotect(VntPasswordProtector::prefix, out));
}
