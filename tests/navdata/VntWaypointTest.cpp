/*
 * Checks the geometry and copying of a single waypoint, and how a waypoint list is read from cup
 * and dat files and sorted. The reader tests write a short text into a temporary directory and
 * pass its path to the reader. The result is the size of the whole list afterwards, or -1 when a
 * dat line is broken. Readers append to what the list already holds, so the table-driven tests
 * build a new list for each case.
 */
#include "navdata/VntWaypointList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(Waypoint, BearingFromTheFourQuarters)
{
    VntWaypoint wp(47.0, 8.0, "Centre", 0);
    struct Case
    {
        double lat, lon, bearing;
    };
    // From the position to the waypoint: south of it the waypoint lies north, and so on.
    const Case cases[] = {{46.9, 8.0, 0}, {47.0, 7.9, 90}, {47.1, 8.0, 180}, {47.0, 8.1, 270}};
    for (const Case& c : cases) {
        double distance = 0, bearing = 0;
        double result = wp.bearingFrom(c.lat, c.lon, distance, bearing);
        // The tolerance leaves room for the great circle: between two points on the 47th parallel
        // 0.1 degrees apart, the course starts about 0.04 degrees off due east or west.
        EXPECT_NEAR(bearing, c.bearing, 0.05) << c.lat << " " << c.lon;
        EXPECT_DOUBLE_EQ(result, bearing);
        // The shortest distances are the east and west ones: 6 arc minutes * 1852 m * cos(47) is
        // about 7580 m. North and south give 11112 m.
        EXPECT_GT(distance, 7000);
    }
    // Standing on the waypoint gives 360, whereas a waypoint due north gives 0 in the table above.
    // The distance starts at -1 so that the 0 must have been written by the call.
    double distance = -1, bearing = 0;
    EXPECT_DOUBLE_EQ(wp.bearingFrom(47.0, 8.0, distance, bearing), 360);
    EXPECT_DOUBLE_EQ(distance, 0);
}

TEST(Waypoint, OneArcMinuteOfMeridianIs1852m)
{
    VntWaypoint wp(47.0, 8.0, "", 0);
    // The tight tolerance ties the distance to a sphere with 1852 m per arc minute; a mean earth
    // radius of 6371 km would give about 1853.2 m.
    EXPECT_NEAR(wp.distanceFrom(47.0 + 1.0 / 60, 8.0), 1852.0, 1e-6);
}

TEST(Waypoint, CopiesShareActionsAndMovesEmptyTheSource)
{
    VntWaypoint a(1, 2, "A", 3);
    // The list element takes over the new action and counts its references, so nothing here
    // deletes it.
    a.actions.push_back(new VntWaypointActionScanArea(50, 1000, 0, 200, 27.8, 10));
    VntWaypoint b = a;
    EXPECT_EQ(b.actions[0].get(), a.actions[0].get());
    EXPECT_EQ(a.actions[0]->refCount(), 2);
    VntWaypoint c = std::move(b);
    // The standard leaves a moved-from string unspecified, so the empty name is a promise of the
    // waypoint's own move. The count staying at 2 shows that c took over b's reference and added
    // none.
    EXPECT_TRUE(b.actions.empty());
    EXPECT_TRUE(b.name.empty());
    EXPECT_EQ(c.name, "A");
    EXPECT_EQ(a.actions[0]->refCount(), 2);
}

TEST(WaypointList, CupLinesReproduceCoordinatesAndElevations)
{
    struct Case
    {
        const char* line;
        bool read;
        double lat, lon, elevation;
        int flags;
        const char* name;
    };
    // Coordinates are degrees and minutes: 4730.500N is 47 + 30.5 / 60 = 47.50833. Lower-case s
    // and w leave a cup value positive, unlike in dat files. 1500ft becomes 1500 * 0.3048 = 457.2
    // m, and an empty elevation becomes 0. Of the refused rows, "Short" ends before the style
    // field and "Tiny" has coordinates without decimals.
    const Case cases[] = {
        {"\"Home\",HOME,CH,4730.500N,00830.250E,450.0m,2,,,,", true, 47.5083333333, 8.5041666667, 450, 1, "Home"},
        {"\"South\",S,XX,4730.500S,00830.250W,10m,3,,,,", true, -47.5083333333, -8.5041666667, 10, 2, "South"},
        {"\"Low s\",S,XX,4730.500s,00830.250w,10m,1,,,,", true, 47.5083333333, 8.5041666667, 10, 0, "Low s"},
        {"\"Feet\",F,XX,4700.000N,00800.000E,1500ft,6,,,,", true, 47, 8, 457.2, 9, "Feet"},
        {"\"Metres\",M,XX,4700.000N,00800.000E,1500m,14,,,,", true, 47, 8, 1500, 3, "Metres"},
        {"\"No elevation\",M,XX,4700.000N,00800.000E,,5,,,,", true, 47, 8, 0, 1, "No elevation"},
        // A comma inside the quoted name stays in the name.
        {"\"Hill, North\",HN,CH,4630.000N,00915.000E,800m,7,,,,\"Cross, summit\"", true, 46.5, 9.25, 800, 9,
         "Hill, North"},
        {"name,code,country,lat,lon,elev,style", false, 0, 0, 0, 0, ""},
        {"\"Short\",S,XX,4700.000N,00800.000E,10m", false, 0, 0, 0, 0, ""},
        {"\"Tiny\",T,XX,4700N,00800E,10m,1", false, 0, 0, 0, 0, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        VntWaypointList list;
        int count = list.readCup(dir.write("waypoints.cup", std::string(c.line) + "\r\n"));
        // A refused cup line just adds nothing; it does not give -1 as a broken dat line does.
        ASSERT_EQ(count, c.read ? 1 : 0);
        if (!c.read)
            continue;
        EXPECT_NEAR(list[0].lat, c.lat, 1e-9);
        EXPECT_NEAR(list[0].lon, c.lon, 1e-9);
        EXPECT_NEAR(list[0].elevation, c.elevation, 1e-9);
        EXPECT_EQ(list[0].flags, c.flags);
        EXPECT_EQ(list[0].name, c.name);
    }
    VntWaypointList list;
    // Index 6 is the "Hill, North" row, so a row inserted above it would break this check.
    ASSERT_EQ(list.readCup(dir.write("d.cup", std::string(cases[6].line) + "\n")), 1);
    EXPECT_EQ(list[0].description, "Cross, summit");
}

TEST(WaypointList, LongLineDoesNotEndTheFile)
{
    TempDir dir;
    // Only the line with 5000 characters of description is left out. The one with 1500 is kept at
    // full length, and the line after both is still read, hence 3 of 4.
    std::string text = "\"First\",F,XX,4700.000N,00800.000E,10m,1,,,,\n";
    text += "\"Long\",L,XX,4700.000N,00800.000E,10m,1,,,,\"" + std::string(5000, 'x') + "\"\n";
    text += "\"Described\",D,XX,4700.000N,00800.000E,10m,1,,,,\"" + std::string(1500, 'y') + "\"\n";
    text += "\"Last\",L,XX,4710.000N,00800.000E,10m,1,,,,\n";
    VntWaypointList list;
    EXPECT_EQ(list.readCup(dir.write("w.cup", text)), 3);
    EXPECT_EQ(list[1].description.size(), 1500u);
    EXPECT_EQ(list[2].name, "Last");

    // A name of 400 characters does not cost a dat line its place: all three lines count.
    std::string dat = "1,47:00:00N,008:00:00E,100,T,First\n";
    dat += "2,47:00:00N,008:00:00E,100,T," + std::string(400, 'z') + "\n";
    dat += "3,47:10:00N,008:00:00E,100,T,Last\n";
    VntWaypointList datList;
    EXPECT_EQ(datList.readDat(dir.write("w.dat", dat)), 3);
    EXPECT_EQ(datList[2].name, "Last");
}

TEST(WaypointList, DatCoordinatesAndElevations)
{
    struct Case
    {
        const char* token;
        char negative;
        double value;
    };
    // Minutes may carry seconds or decimals: 47:30:15 is 47 + 30 / 60 + 15 / 3600, and 47:30.5 is
    // 47 + 30.5 / 60. The 30.05 row guards the zero after the point, which must not read as 30.5.
    // The second column is the hemisphere letter that makes the value negative, matched in either
    // case.
    const Case cases[] = {
        {"47:30:15N", 'S', 47.5041666667}, {"47:30.5N", 'S', 47.5083333333}, {"47:30.50N", 'S', 47.5083333333},
        {"47:30.05N", 'S', 47.5008333333}, {"008:15:00w", 'W', -8.25},     {"47:30:00s", 'S', -47.5},
    };
    for (const Case& c : cases) {
        double value = 0;
        ASSERT_TRUE(parseDatCoordinate(c.token, c.negative, value)) << c.token;
        EXPECT_NEAR(value, c.value, 1e-9) << c.token;
    }
    double value = 0;
    EXPECT_FALSE(parseDatCoordinate("47.5N", 'S', value));

    TempDir dir;
    // The comment line and the line that begins with a blank are both passed over without an
    // error, which leaves two waypoints.
    std::string text = "* comment\n"
                       " 9,47:00:00N,008:00:00E,1,T,indented\n"
                       "1,47:30:15N,008:15:00w,1500F,T,Ridge,summit cross\n"
                       "2,47:30:00N,008:15:00E,1500,T,Valley\n";
    VntWaypointList list;
    ASSERT_EQ(list.readDat(dir.write("w.dat", text)), 2);
    EXPECT_NEAR(list[0].lat, 47.5041666667, 1e-9);
    EXPECT_NEAR(list[0].lon, -8.25, 1e-9);
    EXPECT_NEAR(list[0].elevation, 457.2, 1e-9);
    EXPECT_EQ(list[0].name, "Ridge");
    EXPECT_EQ(list[0].description, "summit cross");
    // The number 1 that begins the line in the file is not taken over as the index.
    EXPECT_EQ(list[0].index, -1);
    EXPECT_DOUBLE_EQ(list[1].elevation, 1500);
}

TEST(WaypointList, DatBrokenLinesStopWithMinusOne)
{
    struct Case
    {
        const char* bad;
        const char* message;
    };
    const Case cases[] = {{"3,47:00:00N,008:00:00E,10,T\n", ""},
                          {"3,47.5N,008:00:00E,10,T,X\n", "parse error (lat)\n"},
                          {"3,47:00:00N,8.5E,10,T,X\n", "parse error (lon)\n"}};
    TempDir dir;
    for (const Case& c : cases) {
        VntWaypointList list;
        // The broken line stands between two good ones. Unlike the cup reader, this one stops
        // there: the waypoint before it stays in the list, the one after it is never added, and
        // the result is -1 despite the kept entry.
        std::string text = std::string("1,47:00:00N,008:00:00E,10,T,Kept\n") + c.bad + "2,47:00:00N,008:00:00E,1,T,Y\n";
        testing::internal::CaptureStderr();
        EXPECT_EQ(list.readDat(dir.write("w.dat", text)), -1) << c.bad;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, "Kept");
    }
    VntWaypointList list;
    // A file that does not exist gives the unchanged size of the list, here 0, and not -1.
    EXPECT_EQ(list.readDat(dir.file("missing.dat")), 0);
    EXPECT_EQ(list.readCup(dir.file("missing.cup")), 0);
}

TEST(WaypointList, SortsByNameBytesAndByDistance)
{
    // Names compare as unsigned bytes: 'A' (41 hex) before 'b' (62) before C3. With signed
    // characters the last name would come first. "Alph" precedes "Alpha" because it is its prefix.
    VntWaypointList list;
    list.push_back(VntWaypoint(47.3, 8, "beta", 0));
    list.push_back(VntWaypoint(47.1, 8, "Alpha", 0));
    list.push_back(VntWaypoint(47.2, 8, "\xc3\x84rlen", 0));
    list.push_back(VntWaypoint(47.4, 8, "Alph", 0));
    list.sortByName();
    const char* byName[] = {"Alph", "Alpha", "beta", "\xc3\x84rlen"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list[i].name, byName[i]);
    // The latitudes are chosen so that distance order differs from both the insertion order and
    // the name order: 0.1, 0.2, 0.3 and 0.4 degrees north of the position.
    list.sortByDistance(47.0, 8.0);
    const char* byDistance[] = {"Alpha", "\xc3\x84rlen", "beta", "Alph"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list[i].name, byDistance[i]);
}

TEST(WaypointList, ReadersAppendToTheList)
{
    TempDir dir;
    VntWaypointList list;
    list.push_back(VntWaypoint(1, 1, "old", 0));
    // The result includes "old", so a caller cannot take it as the number of waypoints read from
    // the file. The line also shows that seven fields, up to the style, are enough.
    EXPECT_EQ(list.readCup(dir.write("a.cup", "\"New\",N,XX,4700.000N,00800.000E,10m,1\n")), 2);
    EXPECT_EQ(list.readDat(dir.write("a.dat", "1,47:00:00N,008:00:00E,1,T,Third\n")), 3);
    EXPECT_EQ(list[0].name, "old");
}

TEST(WaypointList, SceneryPrefersTheCupFile)
{
    TempDir dir;
    // The two files hold different names, so the name tells which was read, and the count of 1
    // shows that the other was not added as well.
    dir.write("both/waypoints.cup", "\"Cup\",C,XX,4700.000N,00800.000E,10m,1\n");
    dir.write("both/waypoints.dat", "1,47:00:00N,008:00:00E,1,T,Dat\n");
    dir.write("dat/waypoints.dat", "1,47:00:00N,008:00:00E,1,T,Dat\n");
    VntWaypointList both, dat, none;
    ASSERT_EQ(both.readScenery(dir.file("both")), 1);
    EXPECT_EQ(both[0].name, "Cup");
    ASSERT_EQ(dat.readScenery(dir.file("dat")), 1);
    EXPECT_EQ(dat[0].name, "Dat");
    EXPECT_EQ(none.readScenery(dir.file("none")), 0);
}
