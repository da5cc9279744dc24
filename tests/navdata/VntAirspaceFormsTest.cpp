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

// 47:20 N 008:40 E, the same point as the "V X=" records in the arc texts below; change both
// together.
constexpr double centerLat = 47 + 20 / 60.0, centerLon = 8 + 40 / 60.0;
// About 9266 m, some 6 m more than the 9260 m of fiveNm. The tests allow 1 m, so the two radii
// cannot stand in for each other.
constexpr double fiveMinutesOfLat = 5 / 60.0 * 111195.0; // m, centre to 47:25 N
constexpr double fiveNm = 5 * 1852.0;

// A point at `distance` m on `bearing` from the arcs' centre, on the 111195 m/degree sphere.
void offset(double bearing, double distance, double& lat, double& lon)
{
    // Turns the distance into an angle at the sphere's centre and the bearing, clockwise from
    // north, into radians. The great-circle formulas then give the latitude first, because the
    // longitude needs it.
    double d = distance / 111195.0 * M_PI / 180, t = bearing * M_PI / 180, p = centerLat * M_PI / 180;
    double p2 = std::asin(std::sin(p) * std::cos(d) + std::cos(p) * std::sin(d) * std::cos(t));
    lat = p2 * 180 / M_PI;
    lon = centerLon + std::atan2(std::sin(t) * std::sin(d) * std::cos(p), std::cos(d) - std::sin(p) * std::sin(p2)) *
                          180 / M_PI;
}

// Each test reads its text from a file in its own temporary directory into `airspace_`, while the
// log is captured for the whole test. Ring points hold the longitude in x and the latitude in y,
// so calls that take latitude first pass y before x.
class AirspaceFormsTest : public testing::Test
{
protected:
    // Nothing here clears the capture between reads, so a check that a message is absent must come
    // before the read that provokes it.
    std::string log() const { return capture_.text(); }

    // Reads `text` and returns the ring of the only polygon of item `index`.
    std::vector<BtkVec3d> ringOf(const char* text, size_t index = 0)
    {
        // A new airspace for each read, so that `index` counts only the items of this text.
        airspace_ = new VntAirspace;
        // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns
        // a value. The test goes on after a failure, and polygonRing copes with a missing item.
        EXPECT_TRUE(airspace_->readOpenAir(dir_.write("forms.txt", text)));
        EXPECT_GT(airspace_->items().size(), index);
        return polygonRing(index);
    }
    // The ring of the only polygon of item `index` as read last.
    std::vector<BtkVec3d> polygonRing(size_t index) const
    {
        // Returns an empty ring if the item is missing, has no geometry or more than one, or holds
        // something other than a polygon. Callers check the size before they use front() or an
        // index.
        if (airspace_->items().size() <= index || airspace_->items()[index]->geometries.size() != 1)
            return {};
        auto* polygon = dynamic_cast<VntAirspacePolygon*>(airspace_->items()[index]->geometries[0].get());
        if (!polygon || polygon->polygonSet().polygons().empty())
            return {};
        return polygon->polygonSet().polygons()[0];
    }
    // Asks the airspace read last and all its items at once, so a hit does not tell which item
    // holds the point.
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
    // Both points lie on the centre's meridian, five minutes north and south of it. The arc is
    // therefore the eastern half circle, closed by a straight side through the centre.
    std::vector<BtkVec3d> ring = ringOf("AC D\nAN Arc Zone\nV X=47:20:00 N 008:40:00 E\n"
                                        "DB 47:25:00 N 008:40:00 E, 47:15:00 N 008:40:00 E\n");
    // Stops here if the arc was not read, since front() and back() on an empty ring are undefined.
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
            // The depth between a chord and its arc, r * (1 - cos(chord / 2r)). A chord of 1000 m
            // gives about 13.5 m, and the limit of 50 m is reached near 1925 m.
            EXPECT_LT(fiveMinutesOfLat * (1 - std::cos(chord / fiveMinutesOfLat / 2)), 50.0);
            // Each step must be longer than half the one before, which keeps the points evenly
            // spread. As `previous` starts at 0, the first step only has to be longer than
            // nothing, so a doubled point fails too.
            EXPECT_GT(chord, previous * 0.5);
            previous = chord;
        }
    }
    // The curved side holds the points inside it and not those just beyond.
    EXPECT_TRUE(foundAt(90, fiveMinutesOfLat - 50));
    // Probes stay 50 m inside the radius because a chord may cut that far into the circle.
    EXPECT_TRUE(foundAt(135, fiveMinutesOfLat - 50));
    EXPECT_FALSE(foundAt(90, fiveMinutesOfLat + 30));
    // West of the straight closing side, so outside although only 100 m from the centre.
    EXPECT_FALSE(foundAt(270, 100));
}

TEST_F(AirspaceFormsTest, ArcsAloneMakeTheShape)
{
    // Two clockwise half circles, from west to east by the north and back by the south, close the
    // shape without a single DP. The radius is in nautical miles, and blanks after the commas are
    // optional.
    std::vector<BtkVec3d> ring = ringOf("AC R\nAN Round R\nV X=47:20:00N 008:40:00E\nDA 5, 270, 90\nDA 5,90,270\n");
    ASSERT_GE(ring.size(), 20u);
    for (const BtkVec3d& p : ring)
        EXPECT_NEAR(surfaceDistance(centerLat, centerLon, p.y, p.x), fiveNm, 1.0);
    for (double bearing : {0.0, 45.0, 100.0, 200.0, 333.0}) {
        // Within the chord error the polygon keeps the circle's inside.
        EXPECT_TRUE(foundAt(bearing, fiveNm - 50)) << bearing;
        // The corners lie on the circle and the chords inside it, so the polygon does not reach
        // outwards and a smaller margin than on the inside is enough.
        EXPECT_FALSE(foundAt(bearing, fiveNm + 25)) << bearing;
    }
}

TEST_F(AirspaceFormsTest, DirectionMinusRunsAnticlockwiseAndResetsWithTheNextAirspace)
{
    // Only the first airspace carries "V D = -". The second gives its centre again but no
    // direction, so an anticlockwise arc there would mean that the setting had leaked.
    const char* text = "AC Q\nAN Left\nV X= 47:20:00N 008:40:00E\nV D = -\nDA 5, 90, 0\n"
                       "AC Q\nAN Right\nV X=47:20:00N 008:40:00E\nDA 5, 90, 0\n";
    std::vector<BtkVec3d> left = ringOf(text, 0);
    std::vector<BtkVec3d> right = ringOf(text, 1);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // The middle point tells the direction. From 90 to 0 the left arc sweeps 90 degrees and has
    // its middle near 45, north-east; the right one sweeps 270 degrees and has its middle near
    // 225, south-west.
    const BtkVec3d& leftMiddle = left[left.size() / 2];
    const BtkVec3d& rightMiddle = right[right.size() / 2];
    // Anticlockwise from east to north passes north-east; clockwise goes round by the south and west.
    EXPECT_GT(leftMiddle.x, centerLon);
    EXPECT_GT(leftMiddle.y, centerLat);
    EXPECT_LT(rightMiddle.x, centerLon);
    // 270 degrees against 90 is about three times the points at an even step; asking for more than
    // twice leaves room for rounding.
    EXPECT_GT(right.size(), left.size() * 2);
}

// The centre stays with the file: a circle or arc whose airspace gives none takes the
// last "V X=" read, as the format's own sample needs; before any centre it is refused.
TEST_F(AirspaceFormsTest, CirclesAndArcsTakeTheLastCentreRead)
{
    airspace_ = new VntAirspace;
    // The first circle comes before any centre, the second sets one, and the last two airspaces
    // have none of their own and must fall back on it.
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("c.txt", "AC D\nAN Early\nDC 3\n"
                                                           "AC D\nAN First\nV X=47:20:00 N 008:40:00 E\nDC 2\n"
                                                           "AC D\nAN Second\nDC 3\n"
                                                           "AC R\nAN Half moon\nDP 47:25:00 N 008:40:00 E\n"
                                                           "DA 5,0,180\n")));
    ASSERT_EQ(airspace_->items().size(), 4u);
    // The refused circle costs the airspace its shape, not its place: the item stays in the list,
    // so the later indexes still match the file.
    EXPECT_TRUE(airspace_->items()[0]->geometries.empty());
    EXPECT_NE(log().find("DC without a centre (V X=) before it in " + dir_.file("c.txt") + ":3"),
              std::string::npos)
        << log();
    ASSERT_EQ(airspace_->items()[2]->geometries.size(), 1u);
    auto* circle = dynamic_cast<VntAirspaceCircle*>(airspace_->items()[2]->geometries[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->centerLat, centerLat);
    EXPECT_DOUBLE_EQ(circle->centerLon, centerLon);
    // DC gives the radius in nautical miles, and the item stores metres: 3 becomes 5556.
    EXPECT_DOUBLE_EQ(circle->radius, 3 * 1852.0);
    // The arc of the next airspace runs round the same centre, clockwise by the east.
    std::vector<BtkVec3d> ring = polygonRing(3);
    ASSERT_GE(ring.size(), 10u);
    // Starts at 1 because point 0 is the DP at 47:25, about 9266 m from the centre and so outside
    // the 1 m allowed around 9260.
    for (size_t i = 1; i < ring.size(); ++i) {
        EXPECT_NEAR(surfaceDistance(centerLat, centerLon, ring[i].y, ring[i].x), fiveNm, 1.0) << i;
        EXPECT_GE(ring[i].x, centerLon - 1e-9) << i;
    }
    // The circles around the same centre reach only 2 and 3 nautical miles, so at this distance
    // only the half moon can answer.
    EXPECT_TRUE(foundAt(90, fiveNm - 100));
    EXPECT_EQ(log().find(dir_.file("c.txt") + ":13"), std::string::npos) << "the arc is read: " << log();
}

// "V D=" with a number: its sign gives the direction, as with "+" and "-".
TEST_F(AirspaceFormsTest, DirectionAsANumberGivesItsSign)
{
    struct Case { const char* direction; bool throughTheEast; };
    // Zero has no sign of its own and counts as plus, clockwise.
    const Case cases[] = {{"-5", false}, {"-1", false}, {"+1", true}, {"2", true}, {"0", true}, {"+", true},
                          {"-", false}};
    for (const Case& c : cases) {
        const std::string text = std::string("AC Q\nAN Arc\nV X=47:20:00N 008:40:00E\nV D=") + c.direction +
                                 "\nDA 5, 0, 180\n";
        std::vector<BtkVec3d> ring = ringOf(text.c_str());
        ASSERT_FALSE(ring.empty()) << c.direction;
        // The arc from 0 to 180 has its middle at 90 when clockwise and at 270 when anticlockwise,
        // so the side of the centre on which it lies gives the direction.
        EXPECT_EQ(ring[ring.size() / 2].x > centerLon, c.throughTheEast) << c.direction;
    }
    // Checked before the next read, which puts this very message into the same log.
    EXPECT_EQ(log().find("Parse error for V item direction"), std::string::npos) << log();
    // Read only for its log entry. ringOf still expects the read to succeed, so a bad direction
    // must not make the whole file fail.
    ringOf("AC Q\nAN Arc\nV X=47:20:00N 008:40:00E\nV D=left\nDA 5, 0, 180\n");
    EXPECT_NE(log().find("Parse error for V item direction"), std::string::npos);
}

// An information region around a control zone, and a restricted area in the region: the
// lookup answers the zone or the area, the region only where nothing else is.
TEST_F(AirspaceFormsTest, TypeWordsMapByNameAndInformationAreasRankLast)
{
    airspace_ = new VntAirspace;
    // The areas overlap on purpose, and the order matters: between two areas of equal rank the one
    // read first answers, so the FIS must stay ahead of the FIR.
    const std::string text = "AC UNC\nAY FIS\nAN Valley FIS\nAL GND\nAH FL 95\n"
                             "DP 47:00:00N 008:00:00E\nDP 47:00:00N 009:00:00E\nDP 47:40:00N 009:00:00E\n"
                             "DP 47:40:00N 008:00:00E\n"
                             "AC D\nAY CTR\nAN Valley CTR\nAL GND\nAH 3500ft\nV X=47:20:00N 008:40:00E\nDC 5\n"
                             "AC UNC\nAY RESTRICTED\nAN Range R12\nAL GND\nAH FL 65\n"
                             "DP 47:05:00N 008:05:00E\nDP 47:05:00N 008:15:00E\nDP 47:15:00N 008:15:00E\n"
                             "DP 47:15:00N 008:05:00E\n"
                             "AC UNC\nAY FIR\nAN Big FIR\nDP 46:00:00N 007:00:00E\nDP 46:00:00N 010:00:00E\n"
                             "DP 48:00:00N 010:00:00E\nDP 48:00:00N 007:00:00E\n"
                             "AC UNC\nAY TMZ\nAN Airport TMZ\nV X=47:20:00N 008:40:00E\nDC 8\n";
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("fis.txt", text)));
    ASSERT_EQ(airspace_->items().size(), 5u);
    EXPECT_EQ(airspace_->items()[0]->classIndex, VntAirspace::OTHER) << "FIS is no class F";
    // "AY" settles the class where "AC" says only UNC. Here "AC D" has already given one, and the
    // CTR in "AY" does not replace it.
    EXPECT_EQ(airspace_->items()[1]->classIndex, VntAirspace::D) << "the AC class stays";
    EXPECT_EQ(airspace_->items()[2]->classIndex, VntAirspace::R);
    EXPECT_EQ(airspace_->items()[3]->classIndex, VntAirspace::OTHER) << "FIR is no class F";
    EXPECT_EQ(airspace_->items()[4]->classIndex, VntAirspace::TMZ);
    struct Case { double lat, lon; const char* name; };
    // Each point is chosen for the set of areas that cover it. The third lies 6 minutes north of
    // the centre, about 11.1 km: beyond the CTR's 9.26 km and within the TMZ's 14.8 km.
    const Case cases[] = {
        {centerLat, centerLon, "Valley CTR"},          // CTR, TMZ, FIS and FIR
        {47.0 + 10 / 60.0, 8.0 + 10 / 60.0, "Range R12"}, // restricted area in the FIS and FIR
        {47.0 + 26 / 60.0, centerLon, "Airport TMZ"}, // TMZ over the FIS, outside the CTR
        {47.0 + 35 / 60.0, 8.0 + 5 / 60.0, "Valley FIS"},   // FIS and FIR: the first read
        {46.5, 9.5, "Big FIR"},
    };
    for (const Case& c : cases) {
        BtkRefPtr<VntAirspaceItem> item;
        ASSERT_TRUE(airspace_->findAt(c.lat, c.lon, item)) << c.name;
        EXPECT_EQ(item->name, c.name);
    }

    // `known` tells a word that is understood but has no class of its own, OTHER and true, from a
    // word not in the table, UNKNOWN and false.
    struct Word { const char* word; int classIndex; bool known; };
    // "ASR" and "CTRL" are near misses of "ASRA" and "CTR": one letter short and one too many.
    // Neither may match.
    const Word words[] = {
        {"FIS", VntAirspace::OTHER, true},   {"FIR", VntAirspace::OTHER, true},
        {"ASRA", VntAirspace::OTHER, true},  {"A", VntAirspace::A, true},
        {"PROHIBITED", VntAirspace::P, true}, {"DANGER", VntAirspace::Q, true},
        {"TSA", VntAirspace::R, true},       {"GLIDING_SECTOR", VntAirspace::W, true},
        {"TIZ", VntAirspace::TIZ, true},     {"RMZ", VntAirspace::RMZ, true},
        {"AWY", VntAirspace::OTHER, true},   {"ASR", VntAirspace::UNKNOWN, false},
        {"CTRL", VntAirspace::UNKNOWN, false}, {"", VntAirspace::UNKNOWN, false},
    };
    for (const Word& w : words) {
        // A value that is no class, so the test fails if typeClassOf leaves its output unset for
        // an unknown word.
        int classIndex = -1;
        EXPECT_EQ(VntAirspace::typeClassOf(w.word, classIndex), w.known) << w.word;
        EXPECT_EQ(classIndex, w.classIndex) << w.word;
    }
}

// Every type word an "AY" line may carry, by what the word means: the classes pilots must
// avoid or call, the zones, and the areas that only inform (which never answer as a class).
TEST(AirspaceTypeWords, EachWordReadsAsItsOwnClass)
{
    using A = VntAirspace;
    struct Case
    {
        const char* word;
        int expected;
    };
    // To the left of the colons A is the alias for VntAirspace, to the right the class, so A::A is
    // class A. A word added to the reader's table needs its line here too.
    const Case cases[] = {
        {"A", A::A}, {"B", A::B}, {"C", A::C}, {"D", A::D}, {"E", A::E}, {"F", A::F}, {"G", A::G},
        {"P", A::P}, {"PROHIBITED", A::P}, {"NO_FLY_ZONE", A::P},
        {"Q", A::Q}, {"DANGER", A::Q}, {"WARNING", A::Q}, {"ALERT", A::Q},
        {"R", A::R}, {"RESTRICTED", A::R}, {"TRA", A::R}, {"TSA", A::R},
        {"W", A::W}, {"GLIDING_SECTOR", A::W}, {"GSEC", A::W},
        {"CTR", A::CTR}, {"TIA", A::TIA}, {"TIZ", A::TIZ}, {"TMZ", A::TMZ}, {"RMZ", A::RMZ},
        {"FIR", A::OTHER}, {"UIR", A::OTHER}, {"FIS", A::OTHER}, {"FIS_SECTOR", A::OTHER},
        {"ACC_SECTOR", A::OTHER}, {"ASRA", A::OTHER}, {"AERIAL_SPORTING_RECREATIONAL", A::OTHER},
        {"UNCLASSIFIED", A::OTHER}, {"UNC", A::OTHER}, {"CTA", A::OTHER}, {"TMA", A::OTHER},
        {"ATZ", A::OTHER}, {"MATZ", A::OTHER}, {"AWY", A::OTHER}, {"LTA", A::OTHER}, {"UTA", A::OTHER},
        {"MTR", A::OTHER}, {"MTA", A::OTHER}, {"HTZ", A::OTHER}, {"VFR_SECTOR", A::OTHER},
        {"NATIONAL_PARK", A::OTHER}, {"OVERFLIGHT_RESTRICTION", A::OTHER},
        {"LOW_OVERFLIGHT_RESTRICTION", A::OTHER},
    };
    for (const Case& c : cases) {
        int classIndex = -1;
        EXPECT_TRUE(VntAirspace::typeClassOf(c.word, classIndex)) << c.word;
        EXPECT_EQ(classIndex, c.expected) << c.word;
    }
    // Words are whole: a prefix is no word of the table.
    for (const char* unknown : {"RESTRICT", "GLIDING", ""}) {
        int classIndex = -1;
        EXPECT_FALSE(VntAirspace::typeClassOf(unknown, classIndex)) << unknown;
        EXPECT_EQ(classIndex, A::UNKNOWN) << unknown;
    }
}

TEST_F(AirspaceFormsTest, SixtySecondsAndMinutesRollOver)
{
    // A value of 60 carries over: 1:25:60 is 1:26:00 and 42:60:00 is 43:00:00. The last point has
    // 61 seconds and must be refused.
    std::vector<BtkVec3d> ring = ringOf("AC C\nAN Roll\nDP 42:41:12 N 001:25:60 E\nDP 42:60:00 N 001:00:00 E\n"
                                        "DP 43:00:00N 001:30:00E\nDP 43:00:61N 001:30:00E\n");
    // Four DP lines but three points: the bad one is dropped and the rest of the polygon stays.
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_NEAR(ring[0].x, 1 + 26 / 60.0, 1e-12);
    EXPECT_NEAR(ring[0].y, 42 + 41 / 60.0 + 12 / 3600.0, 1e-12);
    EXPECT_NEAR(ring[1].y, 43.0, 1e-12);
    // The log quotes the refused text, so the user can find it in the file.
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
    // A flight level counts hundreds of feet, so FL 95 is 9500, and metres are divided by 0.3048,
    // so 1500 m is 4921.26 ft. A height without a reference is taken as MSL. A digit alone does
    // not make a limit: "Ask on 122.8" stays text.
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
        // Starts at values no case expects, so a text without a number must also write its
        // results, 0 and NONE, and not just return false.
        float value = -1;
        int reference = -1;
        EXPECT_EQ(parseOpenAirAltitude(c.text, value, reference), c.numeric) << c.text;
        // Near 4921 neighbouring floats are about 0.0005 apart, so the metre cases need this
        // tolerance.
        EXPECT_NEAR(value, c.value, 1e-3) << c.text;
        EXPECT_EQ(reference, c.reference) << c.text;
    }
}

TEST_F(AirspaceFormsTest, ExtendedRecordsByteOrderMarkAndTrailingBlanks)
{
    airspace_ = new VntAirspace;
    const char* square = "DP 47:00:00N 008:00:00E\nDP 47:00:00N 008:10:00E\nDP 47:10:00N 008:10:00E\n";
    // The three bytes in front are the UTF-8 byte order mark; the first "AC" must be recognised
    // behind them. The blanks at the line ends must not reach the name or the limit texts.
    std::string text = std::string("\xEF\xBB\xBF") + "AC UNC\nAY R\nAN Range 7   \nAL 2000ft AGL  \nAH BY NOTAM \n" +
                       "AF 122.800\nAG Range Control\nAA 2026-06-01T08:00Z/2026-06-01T16:00Z\nAX 7000\n" + square +
                       "AC UNC\nAY Q\nAN D\n" + square + "AC UNC\nAY P\nAN P\n" + square + "AC TMZ\nAN T\n" + square +
                       "AC RMZ\nAN Rm\n" + square + "AC F\nAN Fx\n" + square + "AC UNC\nAY TMZ\nAN T2\n" + square +
                       "AC D\nAY R\nAN Kept D\n" + square;
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("ext.txt", text)));
    const auto& items = airspace_->items();
    // One item for each "AC" line: the AF, AG, AA and AX records neither start an airspace nor end
    // the current one.
    ASSERT_EQ(items.size(), 8u);
    // In file order. The last is "AC D" with "AY R" and stays D, whereas R after "AC UNC" in the
    // first gives the class.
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
    // A limit without a number has no reference either, but its text is kept for display.
    EXPECT_EQ(items[0]->upperReference, VntAirspaceItem::NONE);
    EXPECT_EQ(log().find("Unknown category"), std::string::npos);
    // The new classes are drawn in styles of their own.
    for (int c : {VntAirspace::F, VntAirspace::TMZ, VntAirspace::RMZ}) {
        EXPECT_TRUE(airspace_->classStyle(c).visible);
        EXPECT_GT(airspace_->classStyle(c).lineColor[3], 0);
        // The colours are plain arrays, which would compare by address; copied into vectors, their
        // four components are compared.
        EXPECT_NE(std::vector<float>(airspace_->classStyle(c).lineColor, airspace_->classStyle(c).lineColor + 4),
                  std::vector<float>(airspace_->classStyle(VntAirspace::R).lineColor,
                                     airspace_->classStyle(VntAirspace::R).lineColor + 4));
    }
}

// National files write the hemisphere letters in lower case and glue them to the number
// that follows: each form gives the point its letters say, and a western point never
// turns east.
TEST_F(AirspaceFormsTest, HemisphereLettersInEitherCaseAndGluedToTheNextNumber)
{
    constexpr double lat1 = 47 + 51 / 60.0 + 8 / 3600.0, lon1 = 56 / 60.0;
    constexpr double lat2 = 50 + 24 / 60.0 + 32 / 3600.0, lon2 = 3 + 36 / 60.0 + 50 / 3600.0;
    struct Case { const char* line; double lat, lon; };
    // Covers both cases, with and without blanks, and a longitude of two digits glued to the
    // latitude's letter. In "N03:36:50" the N ends the latitude and 03 begins the longitude,
    // 3.6139 degrees.
    const Case cases[] = {
        {"DP 47:51:08 N 000:56:00 W", lat1, -lon1},
        {"DP 47:51:08 N 000:56:00 w", lat1, -lon1},
        {"DP 47:51:08n 000:56:00w", lat1, -lon1},
        {"DP 47:51:08 s 000:56:00 e", -lat1, lon1},
        {"DP 47:51:08 S 000:56:00 E", -lat1, lon1},
        {"DP 50:24:32 N03:36:50 E", lat2, lon2},
        {"DP 50:24:32N03:36:50E", lat2, lon2},
        {"DP 50:24:32 s03:36:50 w", -lat2, -lon2},
        {"DP 50:24:32S03:36:50W", -lat2, -lon2},
    };
    for (const Case& c : cases) {
        // One point is enough here, as the reader keeps a polygon of a single corner. The
        // temporary string lives until the call returns, so the pointer taken from it stays valid
        // inside ringOf.
        std::vector<BtkVec3d> ring = ringOf((std::string("AC D\nAN Corner\n") + c.line + "\n").c_str());
        ASSERT_EQ(ring.size(), 1u) << c.line << "\n" << log();
        EXPECT_NEAR(ring[0].y, c.lat, 1e-12) << c.line;
        EXPECT_NEAR(ring[0].x, c.lon, 1e-12) << c.line;
    }
    // Must come before the file below, whose "x" logs a parse error.
    EXPECT_EQ(log().find("Parse error"), std::string::npos) << log();

    // A centre written the same way, and a letter that is no hemisphere.
    airspace_ = new VntAirspace;
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("v.txt", "AC D\nAN Circle\nV X=43:25:40 n 000:17:00 w\nDC 2\n"
                                                           "AC D\nAN Odd\nDP 47:00:00 x 008:00:00 E\n")));
    ASSERT_EQ(airspace_->items()[0]->geometries.size(), 1u);
    auto* circle = dynamic_cast<VntAirspaceCircle*>(airspace_->items()[0]->geometries[0].get());
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->centerLat, 43 + 25 / 60.0 + 40 / 3600.0, 1e-12);
    EXPECT_NEAR(circle->centerLon, -17 / 60.0, 1e-12);
    // The refused point was the only one, so the airspace stays in the list without a shape.
    EXPECT_TRUE(airspace_->items()[1]->geometries.empty());
    EXPECT_NE(log().find("Parse error for DP coordinates in " + dir_.file("v.txt") + ":7"), std::string::npos) << log();

    // One coordinate on its own: south and west are negative, so 52:30:00s is -52.5.
    double degrees = 0;
    EXPECT_TRUE(parseOpenAirCoordinate("52:30:00s", degrees));
    EXPECT_DOUBLE_EQ(degrees, -52.5);
    EXPECT_TRUE(parseOpenAirCoordinate("13:20:00w", degrees));
    EXPECT_DOUBLE_EQ(degrees, -(13 + 1 / 3.0));
}

// Class words of more than one letter are words, not letters: glider prohibited is no
// harmless class G, a federation's area no class F; one word gives one class in "AC" and
// "AY"; a word nobody knows is kept, logged and never taken for a harmless class.
TEST_F(AirspaceFormsTest, ClassWordsAreReadWholeAndUnknownOnesAreKeptAndLogged)
{
    struct Case { const char* records; int classIndex; bool logged; };
    // `logged` does not follow from the class alone. "AC XYZ" is reported although "AY R" then
    // supplies a class, while "AY ZSX" after "AC D" passes silently because D already holds. "TMA"
    // is unknown in an "AC" line, though typeClassOf knows it as OTHER.
    const Case cases[] = {
        {"AC GP", VntAirspace::P, false},       {"AC GSEC", VntAirspace::W, false},
        {"AC UNC\nAY GSEC", VntAirspace::W, false}, {"AC GAW", VntAirspace::W, false},
        {"AC FFVP", VntAirspace::W, false},     {"AC FFVL", VntAirspace::W, false},
        {"AC TMZ", VntAirspace::TMZ, false},    {"AC RMZ", VntAirspace::RMZ, false},
        {"AC CTR", VntAirspace::CTR, false},    {"AC G", VntAirspace::G, false},
        {"AC F", VntAirspace::F, false},        {"AC W", VntAirspace::W, false},
        {"AC FIR", VntAirspace::OTHER, false},  {"AC UNC", VntAirspace::OTHER, false},
        {"AC UNC\nAY RMZ", VntAirspace::RMZ, false},
        {"AC GX", VntAirspace::UNKNOWN, true},  {"AC FFVX", VntAirspace::UNKNOWN, true},
        {"AC X", VntAirspace::UNKNOWN, true},   {"AC TMA", VntAirspace::UNKNOWN, true},
        {"AC XYZ\nAY R", VntAirspace::R, true}, {"AC UNC\nAY ZSX", VntAirspace::UNKNOWN, true},
        {"AC D\nAY ZSX", VntAirspace::D, false},
    };
    const char* const message = "Unknown category for airspace: ";
    for (const Case& c : cases) {
        // The log grows over all cases, so only the difference counts; it also shows that one area
        // is reported once, not twice.
        const int before = capture_.count(message);
        airspace_ = new VntAirspace;
        // No geometry follows: an airspace with only a class and a name is still listed.
        ASSERT_TRUE(airspace_->readOpenAir(dir_.write("class.txt", std::string(c.records) + "\nAN Zone\n")));
        ASSERT_EQ(airspace_->items().size(), 1u) << c.records;
        EXPECT_EQ(airspace_->items()[0]->classIndex, c.classIndex) << c.records;
        EXPECT_EQ(capture_.count(message) - before, c.logged ? 1 : 0) << c.records << "\n" << log();
    }
}

// Where an area of unknown class overlaps the ordinary classes, the lookup answers it, and
// it is drawn; a restricted area inside it still answers first.
TEST_F(AirspaceFormsTest, UnknownClassRanksAboveTheOrdinaryClassesAndIsDrawn)
{
    // A square from 47:00 N 008:00 E reaching `minutes` north and east. The four numbers after
    // `head` fill the four %02d, and a head of this length fits well into the 256 bytes.
    auto square = [](const char* head, int minutes) {
        char text[256];
        snprintf(text, sizeof text,
                 "%s\nDP 47:00:00N 008:00:00E\nDP 47:00:00N 008:%02d:00E\nDP 47:%02d:00N 008:%02d:00E\n"
                 "DP 47:%02d:00N 008:00:00E\n",
                 head, minutes, minutes, minutes, minutes);
        return std::string(text);
    };
    airspace_ = new VntAirspace;
    // All squares share the south-west corner, so they nest. "ZONE" is not a class word, which
    // makes the Federation zone the area of unknown class.
    const std::string text = square("AC G\nAN Gee", 40) + square("AC E\nAN Echo", 40) +
                             square("AC ZONE\nAN Federation zone", 30) + square("AC R\nAN Range", 10);
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("rank.txt", text)));
    struct Case { double lat, lon; const char* name; };
    // 47.05 is 3 minutes in, where all four overlap. 47.4 is 24 minutes in, beyond the range but
    // inside the unknown zone. 47.6 is 36 minutes in, where only Gee and Echo are left and Gee
    // answers.
    const Case cases[] = {{47.05, 8.05, "Range"}, {47.4, 8.4, "Federation zone"}, {47.6, 8.6, "Gee"}};
    for (const Case& c : cases) {
        BtkRefPtr<VntAirspaceItem> item;
        ASSERT_TRUE(airspace_->findAt(c.lat, c.lon, item)) << c.name;
        EXPECT_EQ(item->name, c.name);
    }
    const VntAirspaceClass& style = airspace_->classStyle(VntAirspace::UNKNOWN);
    EXPECT_TRUE(style.visible);
    // The fourth component is the opacity; at zero the outline would not be seen even with the
    // class switched on.
    EXPECT_GT(style.lineColor[3], 0);
    EXPECT_GT(style.lineWidth, 0);
}

// Names and limit texts of files saved in Latin-1 reach the map as UTF-8; UTF-8 stays.
TEST_F(AirspaceFormsTest, Latin1NamesAndLimitTextsAreReadAsLatin1)
{
    airspace_ = new VntAirspace;
    // One file holds both encodings, so the choice cannot be made once for the whole file. In
    // these literals a hex escape runs on over any hex digit, so a letter from a to f right after
    // one would become part of it.
    ASSERT_TRUE(airspace_->readOpenAir(dir_.write("latin1.txt", "AC R\nAN \xCEles de Gl\xE9nan\nAL 300m AGL \xE9t\xE9\n"
                                                                "AC D\nAN Z\xC3\xBCrich CTA\n")));
    ASSERT_EQ(airspace_->items().size(), 2u);
    // The single Latin-1 byte CE becomes the UTF-8 pair C3 8E, and E9 becomes C3 A9.
    EXPECT_EQ(airspace_->items()[0]->name, "\xC3\x8Eles de Gl\xC3\xA9nan");
    EXPECT_EQ(airspace_->items()[0]->lowerText, "300m AGL \xC3\xA9t\xC3\xA9");
    // C3 BC is already valid UTF-8 and must pass unchanged; read as Latin-1 it would turn into two
    // wrong letters.
    EXPECT_EQ(airspace_->items()[1]->name, "Z\xC3\xBCrich CTA");
}
