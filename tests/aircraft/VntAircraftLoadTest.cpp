#include "AircraftFixture.h"

#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftMass.h"


namespace {

std::string digestIn(const std::string& log)
{
    const std::string key = "Aircraft MD5 sum: ";
    const size_t at = log.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::string digits = log.substr(at + key.size(), 32);
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos ? digits : std::string();
}

} // namespace

TEST_F(AircraftTest, Aircraft_ConstructedWithTheDefaultsOfAnUnloadedAircraft)
{
    VntAircraft aircraft("vt-trainer");
    EXPECT_EQ(aircraft.aircraftId, "vt-trainer");
    EXPECT_EQ(aircraft.aircraftType, "not set");
    EXPECT_EQ(aircraft.registration, "not set");
    EXPECT_EQ(aircraft.pilotName, "Unknown Pilot");
    EXPECT_TRUE(aircraft.active);
    EXPECT_NE(aircraft.config, nullptr);
    EXPECT_EQ(aircraft.windCorrectionTimer, 10000.0);
    EXPECT_EQ(aircraft.trackFixInterval, 2.0);
    EXPECT_EQ(aircraft.flightLogInterval, 0.5);
    EXPECT_EQ(aircraft.smoothedAcceleration[5].tau, 0.16);
    const BtkVec3d level = aircraft.getLoadFactor();
    EXPECT_EQ(level.z, -1.0);
}

TEST_F(AircraftTest, Aircraft_DemoGliderDigestIsStableAndFollowsAeroValuesOnly)
{
    auto digestOfLoad = [this]() {
        BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false);
        VntAircraft aircraft("vt-trainer");
        EXPECT_TRUE(load(aircraft));
        return digestIn(logText());
    };
    const std::string first = digestOfLoad();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(digestOfLoad(), first);

    std::string controls = TempDir::read(folder.file("controls.dat"));
    folder.write("controls.dat", controls + "\nelevator_step = 0.07\n");
    EXPECT_EQ(digestOfLoad(), first);

    std::string aero = TempDir::read(folder.file("aero.dat"));
    const size_t at = aero.find("0.");
    ASSERT_NE(at, std::string::npos);
    aero.insert(at + 2, "9");
    folder.write("aero.dat", aero);
    EXPECT_NE(digestOfLoad(), first);
}
