// The atmosphere set up from a situation file and the scenery's thermal map on disk.
#include "WeatherTestSupport.h"

#include "base/BtkApplicationPaths.h"
#include "navdata/VntSituation.h"
#include "support/TempDir.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds the smallest map file the reader accepts: the tag THM1, four doubles for the corners in
// the order south, west, north, east, two 32-bit counts of one, and a single byte for the cell.
// The numbers are copied as they lie in memory, so the file has the byte order of the machine
// running the test.
std::string oneCellMap(uint8_t value)
{
    std::string bytes("THM1");
    for (double v : {47.0, 10.0, 47.2, 10.3})
        bytes.append(reinterpret_cast<const char*>(&v), 8);
    const int32_t one = 1;
    bytes.append(reinterpret_cast<const char*>(&one), 4);
    bytes.append(reinterpret_cast<const char*>(&one), 4);
    return bytes + std::string(1, char(value));
}

// Runs each test against a temporary data folder by swapping the global Btk::dataDir, which has to
// be put back afterwards because other tests in the process read it too.
struct Setup : ::testing::Test
{
    void SetUp() override
    {
        savedDataDir = Btk::dataDir;
        Btk::dataDir = data.path();
    }
    void TearDown() override { Btk::dataDir = savedDataDir; }
    // Passes the text through a real file so that parsing is covered as well. Only the
    // atmosphere's own set-up is captured, so the log holds nothing from reading the situation.
    bool initialize(const std::string& situationText)
    {
        const std::string path = data.write("flight.stn", situationText);
        EXPECT_TRUE(situation.read(path));
        testing::internal::CaptureStderr();
        const bool ok = atmosphere->initialize(situation, &terrain);
        log = testing::internal::GetCapturedStderr();
        return ok;
    }

    TempDir data;
    std::string savedDataDir, log;
    PlaneTerrain terrain{47.0, 10.0, 47.2, 10.3};
    // Declared after the terrain it points to, so it is destroyed before it.
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(&terrain);
    VntSituation situation;
};

TEST_F(Setup, ReadsWeatherBlockAndSceneryThermalMap)
{
    // The cell byte scales to 0..1 over 255: 204 / 255 = 0.8, the value looked up below.
    data.write("scenery/valley/terrain.thm", oneCellMap(204));
    ASSERT_TRUE(initialize("terrainId = valley\n"
                           "weather {\n"
                           "   thermal_strength = 3.5\n"
                           "   max_num_sink = 40\n"
                           "   wind_layer {\n      altitude = 0\n      direction = 180\n      strength = 4\n   }\n"
                           "   wind_layer {\n      altitude = 2000\n      direction = 180\n      strength = 12\n   }\n"
                           "}\n"));
    EXPECT_DOUBLE_EQ(atmosphere->thermalMap.lookup(47.1, 10.1), 0.8);
    EXPECT_DOUBLE_EQ(atmosphere->thermalStrength, 3.5);
    EXPECT_EQ(atmosphere->maxSinks, 40);
    ASSERT_EQ(atmosphere->windLayers.size(), 3u); // two layers and the sentinel
    BtkVec3d direction;
    double strength = 0.0;
    // Halfway between the layers at 0 m and 2000 m: 4 + (12 - 4) * 0.5 = 8.
    atmosphere->getLayerWind(1000.0, direction, strength);
    EXPECT_NEAR(strength, 8.0, 1e-9);
    EXPECT_NEAR(direction.x, 1.0, 1e-9); // from the south: towards the north
}

TEST_F(Setup, TerrainNameFromSituationStaysBelowSceneryFolder)
{
    // A map outside the scenery folder must not be reached through the terrain name.
    data.write("terrain.thm", oneCellMap(255));
    ASSERT_TRUE(initialize("terrainId = ..\n")); // scenery/.. would be the data folder itself
    EXPECT_TRUE(atmosphere->thermalMap.empty());
    EXPECT_EQ(log.find(data.path() + "/scenery/../"), std::string::npos) << log;
}

TEST_F(Setup, MissingMapIsNoError)
{
    // Set-up succeeds without a map; the failure is only logged, and every place then gets the
    // neutral 0.5.
    ASSERT_TRUE(initialize("terrainId = nowhere\n"));
    EXPECT_NE(log.find("VntThermalMap: failed to open"), std::string::npos);
    EXPECT_EQ(atmosphere->thermalMap.lookup(47.1, 10.1), 0.5);
}

} // namespace
