/*
 * Checks how airspace text is parsed, searched and drawn. A test writes a small file into its
 * temporary folder, reads it into a new VntAirspace, then inspects the items, their geometry, the
 * log or the recorded drawing calls. Reads add up in one object, so a second file extends the
 * items already there, and the style records of a file change the class styles of the object that
 * read it. Reading must come before a search or a drawing, and the logger must be open before a
 * test looks for a message.
 */
#include "navdata/VntAirspace.h"

#include "base/BtkLogger.h"
#include "navdata/VntAirspaceCircle.h"
#include "navdata/VntAirspacePolygon.h"

#include "RecordingPainter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Five AC blocks give five items. They cover a circle defined twice, a square, a triangle, an
// unknown class word without geometry, and a polygon whose points use three spellings of a
// coordinate: a space before the hemisphere letter, none, and decimal minutes.
const char* const fixture = R"(* Demo airspace
*
AC CTR
AN Valley CTR
AL GND
AH 3500ft
V X=47:30:00 N 008:30:00 E
DC 5
V X=47:00:00N 008:00:00E
DC 2.5
AC C
AN Class C Sector
AL FL65
AH 2000 MSL
DP 47:00:00 N 008:00:00 E
DP 47:00:00 N 009:00:00 E
DP 48:00:00 N 009:00:00 E
DP 48:00:00 N 008:00:00 E
AC G
AN Gliding Area
AL 1000agl
AH UNL
DP 60:00:00N 020:00:00E
DP 60:00:00N 020:10:00E
DP 60:10:00N 020:10:00E
AC XYZ
AN Odd One
AC D
AN Southern Delta
DP 52:30:00 S 013:20:00 W
DP 52:30:00S 013:20:00W
DP 52:30.5S 013:20.25W
)";

// Sends the log to a file in the test's own folder, so that log() can be searched for parse
// messages. TearDown reopens the logger elsewhere before dir_ is destroyed.
class AirspaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        logPath_ = dir_.file("airspace.log");
        ASSERT_TRUE(BtkLogger::instance().open(logPath_.c_str(), LOG_DEBUG, false));
    }
    void TearDown() override { BtkLogger::instance().open("", LOG_DEBUG, false); }
    std::string log() const { return TempDir::read(logPath_); }

    TempDir dir_;
    std::string logPath_;
};

} // namespace

TEST_F(AirspaceTest, FixtureClassesLimitsAndGeometry)
{
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    ASSERT_TRUE(airspace->readOpenAir(dir_.write("demo.txt", fixture)));
    const auto& items = airspace->items();
    ASSERT_EQ(items.size(), 5u);

    struct Case
    {
        const char* name;
        int classIndex;
    };
    const Case classes[] = {{"Valley CTR", 11}, {"Class C Sector", 3}, {"Gliding Area", 6},
                            {"Odd One", VntAirspace::UNKNOWN}, {"Southern Delta", 4}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i]->name, classes[i].name);
        EXPECT_EQ(items[i]->classIndex, classes[i].classIndex) << classes[i].name;
    }
    EXPECT_NE(log().find("Unknown category for airspace: XYZ"), std::string::npos);

    // Two DC records in one AC block: one circle, the second radius at the second centre.
    ASSERT_EQ(items[0]->geometries.size(), 1u);
    auto* circle = dynamic_cast<VntAirspaceCircle*>(items[0]->geometries[0].get());
    ASSERT_NE(circle, nullptr);
    // DC is in nautical miles and the radius in metres: 2.5 * 1852 = 4630. The first pair, 5 miles
    // around 47.5 N 8.5 E, leaves no trace.
    EXPECT_DOUBLE_EQ(circle->radius, 2.5 * 1852);
    EXPECT_DOUBLE_EQ(circle->centerLat, 47.0);
    EXPECT_DOUBLE_EQ(circle->centerLon, 8.0);

    EXPECT_EQ(items[0]->lowerText, "GND");
    EXPECT_FLOAT_EQ(items[0]->lowerAltitude, 0);
    EXPECT_EQ(items[0]->lowerReference, VntAirspaceItem::AGL);
    EXPECT_FLOAT_EQ(items[0]->upperAltitude, 3500);
    // A flight level counts hundreds of feet: FL65 is 65 * 100 = 6500, measured from MSL.
    EXPECT_FLOAT_EQ(items[1]->lowerAltitude, 6500);
    EXPECT_EQ(items[1]->lowerReference, VntAirspaceItem::MSL);
    EXPECT_EQ(items[1]->upperText, "2000 MSL");
    EXPECT_FLOAT_EQ(items[1]->upperAltitude, 2000);
    EXPECT_FLOAT_EQ(items[2]->lowerAltitude, 1000);
    EXPECT_EQ(items[2]->lowerReference, VntAirspaceItem::AGL);
    // UNL carries no number, so the test asks just for a height above any practical limit.
    EXPECT_GT(items[2]->upperAltitude, 50000);

    // Both DP forms give the same point; decimal minutes are read.
    auto* polygon = dynamic_cast<VntAirspacePolygon*>(items[4]->geometries[0].get());
    ASSERT_NE(polygon, nullptr);
    const auto& ring = polygon->polygonSet().polygons()[0];
    ASSERT_EQ(ring.size(), 3u);
    // The ring holds longitude in x and latitude in y, with south and west negative: 13:20 W is
    // -(13 + 20/60) = -13.3333. Equal neighbouring points are both kept, which is why the ring has
    // three entries.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(ring[i].y, -52.5, 1e-12);
        EXPECT_NEAR(ring[i].x, -(13 + 1.0 / 3), 1e-12);
    }
    EXPECT_NEAR(ring[2].y, -(52 + 30.5 / 60), 1e-12);
    EXPECT_NEAR(ring[2].x, -(13 + 20.25 / 60), 1e-12);
}

// The point 47.01, 8.01 lies in both the control zone and the class C square, and the zone (index
// 11) wins over class C (index 3). Between two items of the same class, the one read first is
// returned.
TEST_F(AirspaceTest, FindAtTakesTheHighestClass)
{
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    ASSERT_TRUE(airspace->readOpenAir(dir_.write("demo.txt", fixture)));
    ASSERT_TRUE(airspace->readOpenAir(dir_.write("two.txt", "AC D\nAN First D\nV X=40:00:00N 010:00:00E\nDC 3\n"
                                                            "AC D\nAN Second D\nDC 3\n")));
    struct Case
    {
        double lat, lon;
        const char* name; // nullptr: nothing there
    };
    const Case cases[] = {{47.01, 8.01, "Valley CTR"},
                          {47.5, 8.5, "Class C Sector"},
                          {40.0, 10.0, "First D"},
                          {45.0, 2.0, nullptr}};
    for (const Case& c : cases) {
        BtkRefPtr<VntAirspaceItem> item;
        bool found = airspace->findAt(c.lat, c.lon, item);
        EXPECT_EQ(found, c.name != nullptr) << c.lat;
        // EXPECT_EQ does not stop the test, so this guard keeps a wrong result from using an empty
        // item or a null name.
        if (found && c.name) {
            EXPECT_EQ(item->name, c.name);
        }
    }
    // A circle contains its centre only with a positive radius.
    VntAirspaceCircle zero;
    zero.centerLat = 1;
    zero.centerLon = 1;
    EXPECT_FALSE(zero.contains(1, 1));
    zero.radius = 1;
    EXPECT_TRUE(zero.contains(1, 1));
}

TEST_F(AirspaceTest, StyleRecordsChangeTheClass)
{
    struct Case
    {
        const char* file;
        float red, blue;
        int width;
    };
    // Colours go from 0..255 to 0..1. In the first row SB with -1 leaves the red set by SP; in the
    // second SB 0,0,255 replaces that red with blue; in the third there is no SP, so class R shows
    // its own blue and width 2.
    const Case cases[] = {{"AC R\nSP 0,2,255,0,0\nSB -1,-1,-1\n", 1, 0, 2},
                          {"AC R\nSP 0,2,255,0,0\nSB 0,0,255\nSB -1,-1,-1\n", 0, 1, 2},
                          {"AC R\nSB -1,-1,-1\n", 0, 1, 2}};
    for (const Case& c : cases) {
        BtkRefPtr<VntAirspace> airspace = new VntAirspace;
        ASSERT_TRUE(airspace->readOpenAir(dir_.write("style.txt", c.file)));
        const VntAirspaceClass& style = airspace->classStyle(VntAirspace::R);
        EXPECT_FLOAT_EQ(style.lineColor[0], c.red) << c.file;
        EXPECT_FLOAT_EQ(style.lineColor[2], c.blue) << c.file;
        EXPECT_EQ(style.lineWidth, c.width) << c.file;
    }
}

TEST_F(AirspaceTest, BadLinesAreReportedAndReadingGoesOn)
{
    // AN and DP ahead of the first class, and an AC without a word, create no item, so two items
    // remain. The 3000-letter name must arrive uncut, and the line after it must still be read as
    // a line of its own. In 47:00:99 the seconds are out of range, so that point is dropped.
    std::string text = std::string("AN Before any class\nDP 47:00:00N 008:00:00E\nAC\nAC A\nAN ") + std::string(3000, 'n') +
                       "\nDP 12\nDP 47:00:99N 008:00:00E\nDC\nV X\nSP 1,2\nSB 1\nAC B\nAN After The Long Line\n";
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    ASSERT_TRUE(airspace->readOpenAir(dir_.write("bad.txt", text)));
    ASSERT_EQ(airspace->items().size(), 2u);
    EXPECT_EQ(airspace->items()[0]->name.size(), 3000u);
    EXPECT_TRUE(airspace->items()[0]->geometries.empty());
    EXPECT_EQ(airspace->items()[1]->name, "After The Long Line");
    std::string messages = log();
    for (const char* m : {"Parse error for AC item: AC", "Parse error for DP item: DP 12", "Parse error for DP coordinates",
                          "Parse error for DC item: DC", "Parse error for V item variable: X",
                          "Parse error for SP item: 1,2", "Parse error for SB: 1"})
        EXPECT_NE(messages.find(m), std::string::npos) << m;

    // A file with nothing but comments and blank lines is a success with no items; a file that
    // cannot be opened is a failure.
    BtkRefPtr<VntAirspace> empty = new VntAirspace;
    EXPECT_TRUE(empty->readOpenAir(dir_.write("comments.txt", "* only\n\n   \n*\n")));
    EXPECT_TRUE(empty->items().empty());
    EXPECT_FALSE(empty->readOpenAir(dir_.file("missing.txt")));
    EXPECT_NE(log().find("Couldn't open the airspace file " + dir_.file("missing.txt")), std::string::npos);
}

TEST_F(AirspaceTest, SceneryFolderReadsEveryTextFile)
{
    // The files are taken from the airspace subfolder by extension, whatever its case: a.txt and
    // b.TXT count, readme.md does not.
    dir_.write("scenery/airspace/a.txt", "AC A\nAN One\n");
    dir_.write("scenery/airspace/b.TXT", "AC B\nAN Two\n");
    dir_.write("scenery/airspace/readme.md", "AC C\nAN Not airspace\n");
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    EXPECT_TRUE(airspace->loadScenery(dir_.file("scenery")));
    EXPECT_EQ(airspace->items().size(), 2u);
    BtkRefPtr<VntAirspace> none = new VntAirspace;
    EXPECT_FALSE(none->loadScenery(dir_.file("nothing")));
}

TEST_F(AirspaceTest, DrawingUsesTheClassStyleAndKeepsIt)
{
    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    ASSERT_TRUE(airspace->readOpenAir(dir_.write("demo.txt", fixture)));
    RecordingPainter painter;
    airspace->draw(painter);
    // Turns metres into degrees of latitude: 4630 * 360 / (2 * pi * 6378000) is about 0.0416. The
    // longitude radius is divided by the cosine of the latitude, about 0.0610 at 47 degrees, so
    // that the circle stays round on the ground.
    double radiusLat = 2.5 * 1852 * 360 / (2 * M_PI * 6378000);
    char filled[120];
    snprintf(filled, sizeof filled, "filled 8.0000 47.0000 %.5f %.5f 36", radiusLat / std::cos(47 * M_PI / 180),
             radiusLat);
    // The order matters as much as the values: the control zone is filled at half opacity first,
    // then outlined with the same numbers at full opacity. The width goes back to 1 after each
    // shape, so it does not leak into the next.
    std::vector<std::string> expected = {
        "color 1 0 0 0.5", filled, "width 1", "color 1 0 0 1", std::string(filled).replace(0, 6, "ellipse"),
        "width 1",
        // class C polygon
        "width 2", "color 0 0.5 0 1", "loop 4", "width 1",
        // class G is not drawn; the unknown class has no geometry; class D
        "width 1", "color 0 0.5 0 1", "loop 3", "width 1"};
    EXPECT_EQ(painter.calls, expected);

    // A geometry keeps the style it took at its first draw.
    airspace->classStyle(VntAirspace::C).lineColor[0] = 0.75f;
    RecordingPainter again;
    airspace->draw(again);
    // Entry 7 is the colour call of the class C polygon, after six calls for the control zone and
    // its own width call. The changed red of 0.75 must not show up here.
    EXPECT_EQ(again.calls[7], "color 0 0.5 0 1");

    // Class G is not drawn but is found.
    BtkRefPtr<VntAirspaceItem> gliding;
    ASSERT_TRUE(airspace->findAt(60.05, 20.1, gliding));
    EXPECT_EQ(gliding->name, "Gliding Area");
}

// A NUL byte is no class letter: it must not index past the letter table.
TEST_F(AirspaceTest, ClassWordStartingWithNulIsUnknown)
{
    int classIndex = -1;
    EXPECT_FALSE(VntAirspace::classOf(std::string("\0", 1), classIndex));
    EXPECT_EQ(classIndex, VntAirspace::UNKNOWN);
    EXPECT_FALSE(VntAirspace::classOf(std::string("\0C", 2), classIndex));
    EXPECT_EQ(classIndex, VntAirspace::UNKNOWN);

    BtkRefPtr<VntAirspace> airspace = new VntAirspace;
    // The explicit length of 38 is needed because a string built from a plain literal would end at
    // the NUL. It must be changed together with the text.
    const std::string text = std::string("AC \0\nAN Nul\nDP 47:00:00 N 008:00:00 E\n", 38);
    ASSERT_TRUE(airspace->readOpenAir(dir_.write("nul.txt", text)));
    ASSERT_EQ(airspace->items().size(), 1u);
    EXPECT_EQ(airspace->items()[0]->classIndex, VntAirspace::UNKNOWN);
}
