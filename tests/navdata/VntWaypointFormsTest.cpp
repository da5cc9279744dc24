// Turnpoint files as the exchanges hand them out: task sections after the list, header
// lines that name the columns, broken positions, empty ".dat" fields.
#include "navdata/VntWaypointList.h"


#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture from gtest, so list_ starts empty. A test writes its text through
// dir_, hands the returned path to a reader and then checks the list and, for broken lines, the
// log.
class WaypointFormsTest : public testing::Test
{
protected:
    std::string log() const { return capture_.text(); }

    // Declared first, so it is built before the list and destroyed after it.
    LogCapture capture_;
    TempDir dir_;
    VntWaypointList list_;
};

} // namespace

TEST_F(WaypointFormsTest, CupListEndsAtTheTaskSection)
{
    // The Ridge line after the task section is a complete turnpoint. A reader that merely skipped
    // lines it cannot parse would return 3; the expected 2 shows that reading stops at the section
    // marker.
    const char* text = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\r\n"
                       "\"Home\",HOME,CH,4700.000N,00800.000E,400m,2,250,800m,122.500,\"Club\"\r\n"
                       "\"Hill\",HILL,CH,4710.000N,00810.000E,1200m,7,,,,\r\n"
                       "-----Related Tasks-----\r\n"
                       "\"300k\",\"Home\",\"Hill\",\"Ridge\",\"Lake\",\"Bridge\",\"Home\",\"Home\"\r\n"
                       "Options,NoStart=10:00:00,TaskTime=03:00:00\r\n"
                       "ObsZone=0,Style=2,R1=500m\r\n"
                       "\"Ridge\",RIDGE,CH,4720.000N,00820.000E,900m,1,,,,\r\n";
    ASSERT_EQ(list_.readCup(dir_.write("waypoints.cup", text)), 2);
    EXPECT_EQ(list_[0].name, "Home");
    EXPECT_EQ(list_[1].name, "Hill");
    EXPECT_EQ(list_[0].description, "Club");
}

TEST_F(WaypointFormsTest, CupColumnsComeFromTheHeader)
{
    // The byte order mark sits directly before "name" and must not hide that column. The rwwidth
    // column moves desc from the eleventh to the twelfth place, so a fixed position would give
    // "122.500" as the description of Field. The Ridge line also has blanks around its fields,
    // inside and outside the quotes' reach, which must be trimmed.
    const char* text = "\xEF\xBB\xBFname,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc\n"
                       "\"Field\",F,CH,4700.000N,00800.000E,400m,2,250,800m,30m,122.500,\"Grass strip\"\n"
                       "  \"Ridge\" , R , CH , 4710.500N , 00810.250E , 1200m , 7 ,,,,, \"Cross\" \n"
                       "Plain Name,P,CH,4720.000S,00820.000W,10m,3,,,,,\n";
    ASSERT_EQ(list_.readCup(dir_.write("waypoints.cup", text)), 3);
    EXPECT_EQ(list_[0].description, "Grass strip");
    EXPECT_EQ(list_[1].name, "Ridge");
    EXPECT_EQ(list_[1].description, "Cross");
    // The digits are degrees followed by minutes: 4710.500N is 47 degrees and 10.5 minutes, 47.175
    // in decimal degrees.
    EXPECT_NEAR(list_[1].lat, 47 + 10.5 / 60, 1e-12);
    EXPECT_NEAR(list_[1].lon, 8 + 10.25 / 60, 1e-12);
    EXPECT_DOUBLE_EQ(list_[1].elevation, 1200);
    EXPECT_EQ(list_[1].flags, VntWaypoint::MOUNTAIN);
    EXPECT_EQ(list_[2].name, "Plain Name");
    EXPECT_NEAR(list_[2].lat, -(47 + 20 / 60.0), 1e-12);
    EXPECT_EQ(list_[2].flags, VntWaypoint::OUTLANDING);

    // Columns in another order and no description column.
    VntWaypointList other;
    // Longitude stands before latitude here and the line has five fields in all, so only the
    // header can tell the reader where each value is.
    ASSERT_EQ(other.readCup(dir_.write("o.cup", "code,name,lon,lat,style\nH,\"Home\",00800.000E,4700.000N,2\n")), 1);
    EXPECT_EQ(other[0].name, "Home");
    EXPECT_DOUBLE_EQ(other[0].lat, 47);
    EXPECT_DOUBLE_EQ(other[0].lon, 8);
    EXPECT_EQ(other[0].flags, VntWaypoint::AIRFIELD);
    EXPECT_EQ(other[0].description, "");
}

TEST_F(WaypointFormsTest, CupLineWithoutAValidPositionIsRefusedWithItsLine)
{
    // In turn: 60 minutes, a latitude past 90 degrees, a letter among the digits, an unknown
    // hemisphere letter, a longitude past 180 degrees, a decimal point one place too early, no
    // digits after the point, and a second point.
    const char* const bad[][2] = {{"4760.000N", "00800.000E"}, {"9100.000N", "00800.000E"},
                                  {"47a0.000N", "00800.000E"}, {"4700.000X", "00800.000E"},
                                  {"4700.000N", "18100.000E"}, {"4700.000N", "0080.0000E"},
                                  {"4700.N", "00800.000E"},    {"4700.0.0N", "00800.000E"}};
    for (const auto& position : bad) {
        std::string text = "\"Good\",G,CH,4700.000N,00800.000E,1m,1,,,,\n\"Bad\",B,CH," + std::string(position[0]) +
                           "," + position[1] + ",1m,1,,,,\n\"Next\",N,CH,4701.000N,00800.000E,1m,1,,,,\n";
        VntWaypointList list;
        std::string path = dir_.write("bad.cup", text);
        ASSERT_EQ(list.readCup(path), 2) << position[0] << " " << position[1];
        EXPECT_EQ(list[1].name, "Next");
        EXPECT_NE(log().find("Waypoint file " + path + ":2: not a valid latitude or longitude"), std::string::npos);
    }
}

TEST_F(WaypointFormsTest, DatEmptyFieldsKeepTheirPlace)
{
    // Each line leaves other fields empty: the flags, then the elevation, then flags, name and
    // description together. If neighbouring commas were merged, "Empty Flags" would slide into the
    // flags field. Trailing blanks are dropped from names and descriptions.
    const char* text = "1,47:00:00N,008:00:00E,500,,Empty Flags  ,\n"
                       "2,47:10:00N,008:10:00E,,T,No Elevation,summit  \n"
                       "3,47:20:00N,008:20:00E,300F,,,\n";
    ASSERT_EQ(list_.readDat(dir_.write("waypoints.dat", text)), 3);
    EXPECT_EQ(list_[0].name, "Empty Flags");
    EXPECT_EQ(list_[0].description, "");
    EXPECT_DOUBLE_EQ(list_[0].elevation, 500);
    EXPECT_EQ(list_[1].name, "No Elevation");
    EXPECT_EQ(list_[1].description, "summit");
    EXPECT_DOUBLE_EQ(list_[1].elevation, 0);
    EXPECT_EQ(list_[2].name, "");
    // The suffix F marks feet: 300 * 0.3048 = 91.44 m.
    EXPECT_NEAR(list_[2].elevation, 91.44, 1e-9);

    // An empty coordinate field is a broken line, reported with its place.
    VntWaypointList broken;
    // Merging the two commas would turn this into a valid line with longitude 008:00:00E and the
    // name "Shifted", so the empty field has to be seen as the longitude.
    std::string path = dir_.write("broken.dat", "1,47:00:00N,,008:00:00E,500,T,Shifted\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(broken.readDat(path), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "parse error (lon)\n");
    EXPECT_NE(log().find("Waypoint file " + path + ":1: no valid lon"), std::string::npos);
}

// Turnpoint files saved in Latin-1 give UTF-8 names and descriptions in both formats;
// names already in UTF-8 stay as they are.
TEST_F(WaypointFormsTest, Latin1NamesAndDescriptionsAreReadAsLatin1)
{
    // One file mixes both encodings, so the choice cannot be made once for the whole file. The
    // Latin-1 byte F6 becomes the pair C3 B6, while the pair C3 BC in the second name must not be
    // converted a second time.
    ASSERT_EQ(list_.readCup(dir_.write("waypoints.cup", "\"Sch\xF6nberg\",S,DE,4700.000N,00800.000E,400m,2,,,,"
                                                        "\"Pr\xE9 de la Cure\"\n"
                                                        "\"Z\xC3\xBCrich\",Z,CH,4710.000N,00810.000E,400m,2,,,,\n")),
              2);
    EXPECT_EQ(list_[0].name, "Sch\xC3\xB6nberg");
    EXPECT_EQ(list_[0].description, "Pr\xC3\xA9 de la Cure");
    EXPECT_EQ(list_[1].name, "Z\xC3\xBCrich");

    // The literals are split before the "d" because a hex escape takes every hex digit that
    // follows, and "d" would become part of it.
    VntWaypointList dat;
    ASSERT_EQ(dat.readDat(dir_.write("waypoints.dat", "1,47:00:00N,008:00:00E,500,T,Sch\xF6nberg,Gipfelkreuz S\xFC" "d\n")),
              1);
    EXPECT_EQ(dat[0].name, "Sch\xC3\xB6nberg");
    EXPECT_EQ(dat[0].description, "Gipfelkreuz S\xC3\xBC" "d");
}
