/*
 * Checks the writer of situation files mainly by round trip: sampleSituation() builds a record,
 * VntSituationWriter writes it, and VntSituation::read() loads it into a second record that is
 * compared with the first. Exact text is searched only where layout, number format or the absence
 * of a line matters. Other tests cover refused writes, the comparison of task points that the
 * round trip relies on, and the cleaning of names, which keeps a name from adding lines or closing
 * blocks.
 */
#include "navdata/VntSituationWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Returns a fresh record by value, so a test can change its copy without touching another's. Most
// values are set apart from each other so that two swapped fields would show up.
VntSituation sampleSituation()
{
    VntSituation s;
    s.aircraftId = "vt-trainer";
    s.terrainId = "demo";
    s.pilot_name = "Ada Lovelace";
    s.speed = 100.0 / 3.6;
    s.altitude = 1000;
    s.yaw = 265;
    s.latitude = 47.123456789;
    s.longitude = 8.5;
    s.day = 3;
    s.month = 8;
    s.year = 2021;
    s.hour = 13;
    s.minute = 5;
    s.second = 9;
    s.regatta_start = true;
    s.start_gate_altitude = 1800;
    // -1 is not a time of day; it has to survive the round trip as it is and not turn into a clock
    // time.
    s.start_gate_open_time = -1;
    s.airport = VntAirport{"Valley Field", 47.5, 8.25, 450, "27"};
    s.winchlaunch = true;
    s.winch_cable_length = 900;
    s.multiplayer = true;
    s.mp_server = "127.0.0.1";
    s.mp_nick = "ada";
    s.mp_port = 1611;
    s.mp_player_id = 4;
    VntFlightEntry ai;
    ai.type = VntFlightEntry::AI;
    ai.aircraft_id = "vt-trainer";
    ai.comp_id = "AL";
    ai.reg_color[0] = 1;
    VntFlightEntry igc;
    // This flight carries a task id and a task of its own, apart from those of the situation, so a
    // reader or writer that mixed the two would be caught.
    igc.type = VntFlightEntry::IGC;
    igc.aircraft_id = "vt-trainer";
    igc.igc_file = "flights/one.igc";
    igc.start_time = 3600;
    igc.task_id = 3;
    VntTaskPoint flightPoint;
    flightPoint.name = "Flight TP";
    flightPoint.lat = 47.2;
    flightPoint.lon = 8.3;
    igc.task.push_back(flightPoint);
    s.flights = {ai, igc};
    s.wind_str = 40;
    s.wind_dir = 250;
    s.gen_layers = false;
    s.max_num_thermals = 7;
    s.max_num_sink = 1;
    s.cumulus_prob = 0.25;
    s.windLayers = {{500, 240, 3}, {1500, 260, 6.5}};
    s.task_id = 12;
    // Gives the points TP 0 to TP 2 different positions, zones and radii, for example 47.2, 8.1
    // and 1002 for the last, so that a changed order is noticed.
    for (int i = 0; i < 3; ++i) {
        VntTaskPoint p;
        p.name = "TP " + std::to_string(i);
        p.lat = 47 + i * 0.1;
        p.lon = 8 + i * 0.05;
        p.elevation = 400 + i;
        p.oz = i;
        p.radius = 1000 + i;
        p.angle1 = 10 * i;
        p.angle2 = 45;
        s.task.push_back(p);
    }
    return s;
}

} // namespace

TEST(SituationWriter, FlightFileReadsBackToTheSameRecord)
{
    TempDir dir;
    VntSituation s = sampleSituation();
    ASSERT_TRUE(VntSituationWriter::writeFlightFile(s, dir.file("flight.stn")));
    std::string text = TempDir::read(dir.file("flight.stn"));
    EXPECT_EQ(text.rfind("# Program generated flight.\n\naircraftId\t = vt-trainer\n", 0), 0u);
    // 100 / 3.6 is written with ten significant digits, which is why the speed is compared below
    // with a margin of 1e-8 and not exactly.
    EXPECT_NE(text.find("speed\t\t = 27.77777778\n"), std::string::npos);
    // The default reference goes out as QFE and comes back as AGL, since the reader takes only QNH
    // or MSL for mean sea level.
    EXPECT_NE(text.find("altitudeRef\t = QFE\n"), std::string::npos);
    // Day and month are padded to two digits, as are minute and second; without the zeros the
    // reader could not split the digits again.
    EXPECT_NE(text.find("date = 03082021\ntime = 130509\n"), std::string::npos);
    EXPECT_NE(text.find("winch_cable_length = 900\n"), std::string::npos);
    // The sample is launched by winch, so no aerotow line is written.
    EXPECT_EQ(text.find("aerotow"), std::string::npos);

    VntSituation back;
    back.traffic = 5; // flight blocks are kept only up to the traffic level
    ASSERT_TRUE(back.read(dir.file("flight.stn")));
    EXPECT_EQ(back.pilot_name, s.pilot_name);
    EXPECT_NEAR(back.speed, s.speed, 1e-8);
    EXPECT_NEAR(back.latitude, s.latitude, 1e-9);
    EXPECT_DOUBLE_EQ(back.yaw, 265);
    EXPECT_EQ(back.altitudeRef, VntSituation::AGL);
    EXPECT_EQ(back.day, 3);
    EXPECT_EQ(back.month, 8);
    EXPECT_EQ(back.year, 2021);
    EXPECT_EQ(back.hour, 13);
    EXPECT_EQ(back.minute, 5);
    EXPECT_EQ(back.second, 9);
    EXPECT_TRUE(back.competition_mode);
    EXPECT_TRUE(back.regatta_start);
    EXPECT_EQ(back.start_gate_open_time, -1);
    EXPECT_EQ(back.airport.name, "Valley Field");
    EXPECT_DOUBLE_EQ(back.airport.elev, 450);
    EXPECT_EQ(back.airport.runway, "27");
    EXPECT_TRUE(back.winchlaunch);
    EXPECT_DOUBLE_EQ(back.winch_cable_length, 900);
    EXPECT_TRUE(back.multiplayer);
    EXPECT_EQ(back.mp_server, "127.0.0.1");
    EXPECT_EQ(back.mp_nick, "ada");
    EXPECT_EQ(back.mp_port, 1611);
    EXPECT_EQ(back.mp_player_id, 4);
    ASSERT_EQ(back.flights.size(), 2u);
    EXPECT_EQ(back.flights[0].type, VntFlightEntry::AI);
    EXPECT_EQ(back.flights[0].mode, VntFlightEntry::FOLLOW);
    EXPECT_EQ(back.flights[0].comp_id, "AL");
    EXPECT_FLOAT_EQ(back.flights[0].reg_color[0], 1);
    // Only reg_color was changed in the sample, so the competition colour still has its default.
    EXPECT_FLOAT_EQ(back.flights[0].comp_color[0], 0.3f);
    EXPECT_EQ(back.flights[1].type, VntFlightEntry::IGC);
    EXPECT_EQ(back.flights[1].igc_file, "flights/one.igc");
    EXPECT_DOUBLE_EQ(back.flights[1].start_time, 3600);
    EXPECT_EQ(back.flights[1].task_id, 3);
    ASSERT_EQ(back.flights[1].task.size(), 1u);
    EXPECT_TRUE(back.flights[1].task[0].equals(s.flights[1].task[0]));
    EXPECT_EQ(back.wind_str, 40);
    EXPECT_EQ(back.wind_dir, 250);
    EXPECT_FALSE(back.gen_layers);
    EXPECT_EQ(back.max_num_thermals, 7);
    EXPECT_EQ(back.max_num_sink, 1);
    EXPECT_DOUBLE_EQ(back.cumulus_prob, 0.25);
    ASSERT_EQ(back.windLayers.size(), 2u);
    EXPECT_DOUBLE_EQ(back.windLayers[1].strength, 6.5);
    EXPECT_EQ(back.task_id, 12);
    ASSERT_EQ(back.task.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        VntTaskPoint expected = s.task[i];
        EXPECT_TRUE(back.task[i].equals(expected)) << i;
        EXPECT_EQ(back.task[i].oz, expected.oz);
        // Compared on its own because equals() skips angle1 for points that orient themselves.
        EXPECT_DOUBLE_EQ(back.task[i].angle1, expected.angle1);
    }
}

// A record without an aircraft or a scenery is turned down before the target is touched, so the
// file that was there keeps its content. The server file needs the scenery as well.
TEST(SituationWriter, RefusesWithoutAircraftOrSceneryAndKeepsTheOldFile)
{
    TempDir dir;
    std::string path = dir.write("flight.stn", "aircraftId = old\n");
    VntSituation s = sampleSituation();
    s.aircraftId.clear();
    EXPECT_FALSE(VntSituationWriter::writeFlightFile(s, path));
    s = sampleSituation();
    s.terrainId.clear();
    EXPECT_FALSE(VntSituationWriter::writeFlightFile(s, path));
    EXPECT_FALSE(VntSituationWriter::writeServerFile(s, path, true));
    EXPECT_EQ(TempDir::read(path), "aircraftId = old\n");
    // The writer does not create missing folders: it reports failure.
    EXPECT_FALSE(VntSituationWriter::writeFlightFile(sampleSituation(), dir.file("no/such/folder.stn")));
}

// The server file describes the contest and not a pilot: aircraft and other flights are left out.
// Without the task, the competition_mode line goes too.
TEST(SituationWriter, ServerFileWithAndWithoutTask)
{
    TempDir dir;
    VntSituation s = sampleSituation();
    s.mp_server_name = "Ridge Race";
    s.mp_server_flags = 27;
    s.mp_max_players = 12;
    ASSERT_TRUE(VntSituationWriter::writeServerFile(s, dir.file("server.stn"), true));
    std::string text = TempDir::read(dir.file("server.stn"));
    EXPECT_EQ(text.find("aircraftId"), std::string::npos);
    EXPECT_EQ(text.find("flight {"), std::string::npos);
    EXPECT_NE(text.find("}\n\n\nweather {"), std::string::npos);
    VntSituation back;
    ASSERT_TRUE(back.read(dir.file("server.stn")));
    EXPECT_EQ(back.mp_server_name, "Ridge Race");
    EXPECT_EQ(back.mp_server_flags, 27);
    EXPECT_EQ(back.mp_max_players, 12);
    EXPECT_TRUE(back.competition_mode);
    EXPECT_EQ(back.task.size(), 3u);

    ASSERT_TRUE(VntSituationWriter::writeServerFile(s, dir.file("notask.stn"), false));
    text = TempDir::read(dir.file("notask.stn"));
    EXPECT_EQ(text.find("competition_mode"), std::string::npos);
    EXPECT_EQ(text.find("task {"), std::string::npos);
}

// The two flags, not the record, decide what is written: the first case has three points and a
// player id in the record, yet neither reaches the file.
TEST(SituationWriter, CallerDecidesThePlayerIdAndTheTaskBlock)
{
    struct Case
    {
        // The first three values are the input, the two below are what the file must contain.
        bool withPlayerId, withTask, emptyTask;
        bool playerLine, taskBlock;
    };
    const Case cases[] = {
        {false, false, false, false, false},
        {true, true, false, true, true},
        // A task shown with no points still writes its id and an empty block.
        {false, true, true, false, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.withPlayerId) + std::to_string(c.withTask) + std::to_string(c.emptyTask));
        VntSituation s = sampleSituation();
        if (c.emptyTask) {
            s.task.clear();
            s.task_id = 0;
        }
        ASSERT_TRUE(VntSituationWriter::writeFlightFile(s, dir.file("f.stn"), c.withPlayerId, c.withTask));
        const std::string text = TempDir::read(dir.file("f.stn"));
        EXPECT_EQ(text.find("mp_player_id = 4\n") != std::string::npos, c.playerLine);
        // The text before task_id is part of the search because the second flight has a task_id
        // too, and a search for the bare name would find that one.
        EXPECT_EQ(text.find("}\n\n   task_id = ") != std::string::npos, c.taskBlock); // after the weather
        if (c.emptyTask) {
            EXPECT_NE(text.find("   task_id = 0\n   task {\n   }\n\n"), std::string::npos) << text;
        }
    }
}

// Each case changes one field of a copy and says whether the copy still counts as equal. A
// latitude shift of 5e-6 degrees is within the tolerance and 2e-5 is not. The default point
// orients itself, so angle1 counts only after autoOrient is set to 0.
TEST(TaskPoint, EqualsComparesPlaceNameAndZone)
{
    VntTaskPoint a;
    a.lat = 47;
    a.lon = 8;
    a.name = "A";
    struct Case
    {
        const char* name;
        // A lambda that captures nothing converts to a plain function pointer, so the table can
        // hold the changes themselves.
        void (*change)(VntTaskPoint&);
        bool equal;
    };
    const Case cases[] = {
        {"same", [](VntTaskPoint&) {}, true},
        {"tiny latitude change", [](VntTaskPoint& p) { p.lat += 5e-6; }, true},
        {"latitude", [](VntTaskPoint& p) { p.lat += 2e-5; }, false},
        {"name", [](VntTaskPoint& p) { p.name = "B"; }, false},
        {"description ignored", [](VntTaskPoint& p) { p.description = "x"; }, true},
        {"radius", [](VntTaskPoint& p) { p.radius = 501; }, false},
        {"angle1 of auto-oriented points ignored", [](VntTaskPoint& p) { p.angle1 = 33; }, true},
        {"angle1 of a fixed point", [](VntTaskPoint& p) { p.angle1 = 33; p.autoOrient = 0; }, false},
        {"zone type", [](VntTaskPoint& p) { p.oz = 1; }, false},
        {"ceiling", [](VntTaskPoint& p) { p.maxAltitude = 2000; }, false},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        VntTaskPoint b = a;
        c.change(b);
        EXPECT_EQ(a.equals(b), c.equal) << c.name;
    }
    std::string err = testing::internal::GetCapturedStderr();
    // equals() traces its steps on stderr; this is the whole trace of a comparison that ends in
    // equality.
    EXPECT_NE(err.find("tp1\nwp1\n47 - 47 = 0\nwp2\nwp3\nwp4\nwp ok\ntp2\ntp4\ntp5\ntp6\ntp7\nok\n"), std::string::npos);
}

TEST(SituationWriter, CleanTextBlanksLineEndsBracesAndHashes)
{
    struct Case
    {
        std::string in, out;
    };
    // Each unwanted character becomes one blank, so the length stays the same: "\r\n" gives two
    // blanks. With its line end gone, "terrainId = evil" remains part of the name and is not read
    // as a setting.
    const Case cases[] = {
        {"Valley Field", "Valley Field"},
        {"A\nterrainId = evil", "A terrainId = evil"},
        {"A\r\nB", "A  B"},
        {"end}", "end "},
        {"Rwy #2", "Rwy  2"},
        {"tab\there\x01\x7f", "tab here  "},
        {"Zürich {Nord}", "Zürich {Nord "}, // UTF-8 bytes pass, only "}" goes
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VntSituationWriter::cleanText(c.in), c.out) << c.in;
}

// Puts line ends, closing braces and hashes into names in four different places, then reads the
// file back to show that the other fields and the number of blocks are unchanged.
TEST(SituationWriter, HostileNamesCannotChangeTheFile)
{
    TempDir dir;
    VntSituation s = sampleSituation();
    s.pilot_name = "Eve\n}\n# x";
    s.airport.name = "Field}\naircraftId = glider2";
    s.task[1].name = "TP #1 }\n}";
    s.flights[0].pilot_name = "Mallory\n}\nflight {";
    ASSERT_TRUE(VntSituationWriter::writeFlightFile(s, dir.file("flight.stn")));
    const std::string text = TempDir::read(dir.file("flight.stn"));
    // Five characters lie between "Eve" and "x", namely line end, brace, line end, hash and blank,
    // and they give five blanks.
    EXPECT_NE(text.find("pilot_name = Eve     x\n"), std::string::npos);
    EXPECT_NE(text.find("      name = TP  1    \n"), std::string::npos);

    VntSituation back;
    back.traffic = 5;
    ASSERT_TRUE(back.read(dir.file("flight.stn")));
    EXPECT_EQ(back.terrainId, "demo");
    EXPECT_EQ(back.aircraftId, "vt-trainer");
    EXPECT_EQ(back.pilot_name, "Eve     x");
    // The text that looks like a setting stays inside the airport's name, which is why aircraftId
    // above is still the sample's.
    EXPECT_EQ(back.airport.name, "Field  aircraftId = glider2");
    ASSERT_EQ(back.task.size(), 3u);
    // The file holds four blanks after the 1; the reader trims them, while the two inside the name
    // stay.
    EXPECT_EQ(back.task[1].name, "TP  1");
    EXPECT_NEAR(back.task[1].lat, 47.1, 1e-9);
    // Still two flights: the "flight {" in the first pilot's name opens no block, because it is no
    // longer on a line of its own.
    ASSERT_EQ(back.flights.size(), 2u);
    EXPECT_EQ(back.flights[0].pilot_name, "Mallory   flight {");
}
