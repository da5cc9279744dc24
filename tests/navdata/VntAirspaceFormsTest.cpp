// The forms national airspace files use every day: arcs, centres and directions written
// loosely, limits with separate references or no number, extended type records.
#include "navdata/VntAirspace.h"

#include "base/BtkGeodesy.h"
#include "navdata/VntAirspaceCircle.h"
#include "navdata/VntAirspacePolygon.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double centerLat = 47 + 20 / 60.0, centerLon = 8 + 40 / 60.0;
constexpr double fiveMinutesOfLat = 5 / 60.0 * 111195.0; // m, centre to 47:25 N
constexpr double fiveNm = 5 * 1852.0;

// A point at `distance` m on `bearing` from the arcs' centre, on the 111195 m/degree sphere.
void offset(double bearing, double distance, double& lat, double& lon)
{
    double d = distance / 111195.0 * M_PI / 180, t = bearing * M_PI / 180, p = centerLat * M_PI / 180;
    double p2 = std::asin(std::sin(p) * std::cos(d) + std::cos(p) * std::sin(d) * std::cos(t));
    lat = p2 * 180 / M_PI;
    lon = centerLon + std::atan2(std::sin(t) * std::sin(d) * std::cos(p), std::cos(d) - std::sin(p) * std::sin(p2)) *
                          180 / M_PI;
}

class AirspaceFormsTest : public testing::Test
{
protected:
    std::string log() const { return capture_.text(); }

    // Reads `text` and returns the ring of the only polygon of item `index`.
    std::vector<BtkVec3d> ringOf(const char* text, size_t index = 0)
    {
        airspace_ = new VntAirspace;
        EXPECT_TRUE(airspace_->readOpenAir(dir_.write("forms.txt", text)));
        EXPECT_GT(airspace_->items().size(), index);
        if (airspace_->items().size() <= index || airspace_->items()[index]->geometries.size() != 1)
            return {};
        auto* polygon = dynamic_cast<VntAirspacePolygon*>(airspace_->items()[index]->geometries[0].get());
        if (!polygon || polygon->polygonSet().polygons().empty())
            return {};
        return polygon->polygonSet().polygons()[0];
    }
    bool foundAt(double bearing, double distance)
    {
        double lat = 0, lon = 0;
        offset(bearing, distance, lat, lon);
        return airspace_->contains(lat, lon);
    }

    LogCapture capture_;
    TempDir dir_;
    BtkRefPtr<VntAirspace> airspace_;
};

} // namespace

TEST_F(AirspaceFormsTest, ArcBetweenTwoPointsEndsOnThemAtTheCentresDistance)
{
    std::vector<BtkVec3d> ring = ringOf("AC D\nAN Arc Zone\nV X=47:20:00 N 008:40:00 E\n"
                                        "DB 47:25:00 N 008:40:00 E, 47:15:00 N 008:40:00 E\n");
    ASSERT_GE(ring.size(), 10u);
    EXPECT_LT(surfaceDistance(ring.front().y, ring.front().x, 47 + 25 / 60.0, centerLon), 1.0);
    EXPECT_LT(surfaceDistance(ring.back().y, ring.back().x, 47 + 15 / 60.0, centerLon), 1.0);
    double previous = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const BtkVec3d& p = ring[i];
        EXPECT_NEAR(surfaceDistance(centerLat, centerLon, p.y, p.x), fiveMinutesOfLat, 1.0) << i;
        // Clockwise from north to south runs through the east.
        EXPECT_GE(p.x, centerLon - 1e-9) << i;
        if (i > 0) {
            double chord = surfaceDistance(p.y, p.x, ring[i - 1].y, ring[i - 1].x);
            EXPECT_LT(fiveMinutesOfLat * (1 - std::cos(chord / fiveMinutesOfLat / 2)), 50.0);
            EXPECT_GT(chord, previous * 0.5);
            previous = chord;
        }
    }
    // The curved side holds the points inside it and not those just beyond.
    EXPECT_TRUE(foundAt(90, fiveMinutesOfLat - 50));
    EXPECT_TRUE(foundAt(135, fiveMinutesOfLat - 50));
    EXPECT_FALSE(foundAt(90, fiveMinutesOfLat + 30));
    EXPECT_FALSE(foundAt(270, 100));
}

TEST_F(AirspaceFormsTest, ArcsAloneMakeTheShape)
{
    std::vector<BtkVec3d> ring = ringOf("AC R\nAN Round R\nV X=47:20:00N 008:40:00E\nDA 5, 270, 90\nDA 5,90,270\n");
    ASSERT_GE(ring.size(), 20u);
    for (const BtkVec3d& p : ring)
        EXPECT_NEAR(surfaceDistance(centerLat, centerLon, p.y, p.x), fiveNm, 1.0);
    for (double bearing : {0.0, 45.0, 100.0, 200.0, 333.0}) {
        // Within the chord error the polygon keeps the circle's inside.
        EXPECT_TRUE(foundAt(bearing, fiveNm - 50)) << bearing;
        EXPECT_FALSE(foundAt(bearing, fiveNm + 25)) << bearing;
    }
}

TEST_F(AirspaceFormsTest, DirectionMinusRunsAnticlockwiseAndResetsWithTheNextAirspace)
{
    const char* text = "AC Q\nAN Left\nV X= 47:20:00N 008:40:00E\nV D = -\nDA 5, 90, 0\n"
                       "AC Q\nAN Right\nV X=47:20:00N 008:40:00E\nDA 5, 90, 0\n";
    std::vector<BtkVec3d> left = ringOf(text, 0);
    std::vector<BtkVec3d> right = ringOf(text, 1);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    const BtkVec3d& leftMiddle = left[left.size() / 2];
    const BtkVec3d& rightMiddle = right[right.size() / 2];
    // Anticlockwise from east to north passes north-east; clockwise goes round by the south and west.
    EXPECT_GT(leftMiddle.x, centerLon);
    EXPECT_GT(leftMiddle.y, centerLat);
    EXPECT_LT(rightMiddle.x, centerLon);
    EXPECT_GT(right.size(), left.size() * 2);
}

TEST_F(AirspaceFormsTest, CircleNeedsACentreInItsOwnAirspace)
{
    airspace_ = new VntAirspace;
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("c.txt", "AC D\nAN First\nV X=47:20:00 N 008:40:00 E\nDC 2\n"
                                                           "AC D\nAN Second\nDC 3\nDA 3,0,90\n")));
    ASSERT_EQ(airspace_->items().size(), 2u);
    EXPECT_EQ(airspace_->items()[0]->geometries.size(), 1u);
    EXPECT_TRUE(airspace_->items()[1]->geometries.empty());
    EXPECT_NE(log().find("DC without a centre (V X=) in its airspace in " + dir_.file("c.txt") + ":7"),
              std::string::npos);
    EXPECT_NE(log().find(dir_.file("c.txt") + ":8"), std::string::npos);
}

TEST_F(AirspaceFormsTest, SixtySecondsAndMinutesRollOver)
{
    std::vector<BtkVec3d> ring = ringOf("AC C\nAN Roll\nDP 42:41:12 N 001:25:60 E\nDP 42:60:00 N 001:00:00 E\n"
                                        "DP 43:00:00N 001:30:00E\nDP 43:00:61N 001:30:00E\n");
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_NEAR(ring[0].x, 1 + 26 / 60.0, 1e-12);
    EXPECT_NEAR(ring[0].y, 42 + 41 / 60.0 + 12 / 3600.0, 1e-12);
    EXPECT_NEAR(ring[1].y, 43.0, 1e-12);
    EXPECT_NE(log().find("43:00:61N"), std::string::npos);
}

TEST_F(AirspaceFormsTest, LimitTexts)
{
    struct Case
    {
        const char* text;
        bool numeric;
        float value; // ft
        int reference;
    };
    const Case cases[] = {
        {"FL 95", true, 9500, VntAirspaceItem::MSL},
        {"FL95", true, 9500, VntAirspaceItem::MSL},
        {"1000ft AGL", true, 1000, VntAirspaceItem::AGL},
        {"2500 ft GND", true, 2500, VntAirspaceItem::AGL},
        {"100 Agl", true, 100, VntAirspaceItem::AGL},
        {"3000 MSL", true, 3000, VntAirspaceItem::MSL},
        {"3000MSL", true, 3000, VntAirspaceItem::MSL},
        {"4500ft AMSL", true, 4500, VntAirspaceItem::MSL},
        {"1500 m", true, 4921.2598f, VntAirspaceItem::MSL},
        {"300m AGL", true, 984.25197f, VntAirspaceItem::AGL},
        {"1000F SFC", true, 1000, VntAirspaceItem::AGL},
        {"SFC", true, 0, VntAirspaceItem::AGL},
        {"GND", true, 0, VntAirspaceItem::AGL},
        {"UNLTD", true, 99999, VntAirspaceItem::MSL},
        {"UNL", true, 99999, VntAirspaceItem::MSL},
        {"unlimited", true, 99999, VntAirspaceItem::MSL},
        {"NOTAM", false, 0, VntAirspaceItem::NONE},
        {"BY NOTAM", false, 0, VntAirspaceItem::NONE},
        {"Ask on 122.8", false, 0, VntAirspaceItem::NONE},
        {"FL", false, 0, VntAirspaceItem::NONE},
    };
    for (const Case& c : cases) {
        float value = -1;
        int reference = -1;
        EXPECT_EQ(parseOpenAirAltitude(c.text, value, reference), c.numeric) << c.text;
        EXPECT_NEAR(value, c.value, 1e-3) << c.text;
        EXPECT_EQ(reference, c.reference) << c.text;
    }
}

TEST_F(AirspaceFormsTest, ExtendedRecordsByteOrderMarkAndTrailingBlanks)
{
    airspace_ = new VntAirspace;
    const char* square = "DP 47:00:00N 008:00:00E\nDP 47:00:00N 008:10:00E\nDP 47:10:00N 008:10:00E\n";
    std::string text = std::string("\xEF\xBB\xBF") + "AC UNC\nAY R\nAN Range 7   \nAL 2000ft AGL  \nAH BY NOTAM \n" +
                       "AF 122.800\nAG Range Control\nAA 2026-06-01T08:00Z/2026-06-01T16:00Z\nAX 7000\n" + square +
                       "AC UNC\nAY Q\nAN D\n" + square + "AC UNC\nAY P\nAN P\n" + square + "AC TMZ\nAN T\n" + square +
                       "AC RMZ\nAN Rm\n" + square + "AC F\nAN Fx\n" + square + "AC UNC\nAY TMZ\nAN T2\n" + square +
                       "AC D\nAY R\nAN Kept D\n" + square;
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("ext.txt", text)));
    const auto& items = airspace_->items();
    ASSERT_EQ(items.size(), 8u);
    const int classes[] = {VntAirspace::R,   VntAirspace::Q, VntAirspace::P,   VntAirspace::TMZ,
                           VntAirspace::RMZ, VntAirspace::F, VntAirspace::TMZ, VntAirspace::D};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->classIndex, classes[i]) << items[i]->name;
        ASSERT_EQ(items[i]->geometries.size(), 1u) << items[i]->name;
    }
    EXPECT_EQ(items[0]->name, "Range 7");
    EXPECT_EQ(items[0]->lowerText, "2000ft AGL");
    EXPECT_EQ(items[0]->upperText, "BY NOTAM");
    EXPECT_EQ(items[0]->lowerReference, VntAirspaceItem::AGL);
    EXPECT_EQ(items[0]->upperReference, VntAirspaceItem::NONE);
    EXPECT_EQ(log().find("Unknown category"), std::string::npos);
    // The new classes are drawn in styles of their own.
    for (int c : {VntAirspace::F, VntAirspace::TMZ, VntAirspace::RMZ}) {
        EXPECT_TRUE(airspace_->classStyle(c).visible);
        EXPECT_GT(airspace_->classStyle(c).lineColor[3], 0);
        EXPECT_NE(std::vector<float>(airspace_->classStyle(c).lineColor, airspace_->classStyle(c).lineColor + 4),
                  std::vector<float>(airspace_->classStyle(VntAirspace::R).lineColor,
                                     airspace_->classStyle(VntAirspace::R).lineColor + 4));
    }
}
