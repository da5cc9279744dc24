// The demo scenery's generated thermal map: where its good sources lie.
#include "weather/VntThermalMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double lat0 = 47.0, lon0 = 10.0;

// Degrees of the point x km east and y km north of the scenery's south-west corner.
double latitudeAt(double yKm) { return lat0 + yKm * 1000.0 / (6378000.0 * M_PI / 180.0); }
double longitudeAt(double xKm)
{
    return lon0 + xKm * 1000.0 / (6378000.0 * M_PI / 180.0 * std::cos((lat0 + 0.144) * M_PI / 180.0));
}

TEST(DemoThermalMap, FavoursSunnyFlankFieldsAndAirfieldOverLee)
{
    VntThermalMap map;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(map.read(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain.thm"));
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(map.neLatitude, 47.288, 1e-9);
    EXPECT_NEAR(map.neLongitude, 10.4224, 1e-9);
    // Along y = 16 km: ridge crest near x = 23 + sin(16/5 + 1) = 22.1 km, valley near 12.4 km.
    const double y = 16.0, ridge = 23.0 + std::sin(y / 5.0 + 1.0), valley = 11.0 + 1.5 * std::sin(y / 7.0);
    const double sunnyFlank = map.lookup(latitudeAt(y), longitudeAt(ridge - 1.5));
    const double lee = map.lookup(latitudeAt(y), longitudeAt(ridge + 2.5));
    const double fields = map.lookup(latitudeAt(y), longitudeAt(valley));
    const double hills = map.lookup(latitudeAt(y), longitudeAt(2.0));
    const double airfield = map.lookup(latitudeAt(10.0), longitudeAt(11.0 + 1.5 * std::sin(10.0 / 7.0)));
    EXPECT_GT(sunnyFlank, 0.9);
    EXPECT_GT(airfield, 0.85);
    EXPECT_GT(fields, 0.75);
    EXPECT_LT(lee, 0.4);
    EXPECT_LT(hills, fields);
    EXPECT_EQ(map.lookup(46.9, 10.2), 0.5); // outside the scenery
}

} // namespace
