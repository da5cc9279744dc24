// The flight parts' air comes from the flight's atmosphere once one is given.
#include "WeatherTestSupport.h"

#include "flight/VntAirProperties.h"
#include "flight/VntAirVelocity.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

namespace {

TEST(FlightAir, WindAndDensityComeFromTheAtmosphere)
{
    PlaneTerrain terrain(47.0, 10.0, 47.2, 10.3);
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(&terrain);
    VntSituation situation;
    situation.windLayers.push_back({0.0, 270.0, 10.0});
    situation.research = true;
    situation.fixedAltitude = true;
    situation.researchSettings.fixed_altitude = 3000.0;
    ASSERT_TRUE(atmosphere->initialize(situation, &terrain));
    VntSurfaceQuery query;
    terrain.querySurface(47.1, 10.1, query);

    const BtkVec3d wind = Vnt::airVelocityAt(atmosphere.get(), 47.1, 10.1, 500.0, query);
    EXPECT_NEAR(wind.y, 10.0, 1e-9);
    EXPECT_NEAR(Vnt::airDensityAt(atmosphere.get(), 0.0), 0.9092, 1e-12); // the fixed 3000 m
    EXPECT_NEAR(Vnt::airPressureAt(atmosphere.get(), 0.0), 70107.0, 1e-9);
    // Without an atmosphere: calm air and the standard atmosphere.
    EXPECT_EQ(Vnt::airVelocityAt(nullptr, 47.1, 10.1, 500.0, query), BtkVec3d());
    EXPECT_NEAR(Vnt::airDensityAt(nullptr, 0.0), 1.2255, 1e-12);
}

} // namespace
