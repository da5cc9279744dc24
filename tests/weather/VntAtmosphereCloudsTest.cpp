// The thermals' cumulus clouds as the atmosphere manages them through its cloud group:
// which thermals get one and where, how the thermal fades it, and that it goes with its
// thermal.
#include "WeatherTestSupport.h"

#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudData.h"
#include "weather/VntCloudHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr double south = 47.0, west = 10.0, north = 47.288, east = 10.4224;
constexpr double midLat = (south + north) / 2, midLon = (west + east) / 2;

// A cloud that counts how often its impostors were flagged.
class FakeCloud : public BtkObject, public VntCloudData
{
public:
    void setImpostorsDirty(bool flag) override { dirtyCalls += flag; }
    int dirtyCalls = 0;
};

// Remembers what it was asked for and which holders are still in the group.
class FakeCloudGroup : public VntCloudHost
{
public:
    bool createCumulus(double radius, double latitude, double longitude, double altitude,
                       VntCloudHandle& out) override
    {
        requests.push_back({radius, latitude, longitude, altitude});
        FakeCloud* cloud = new FakeCloud();
        out.cloud = cloud;
        out.data = cloud;
        out.holder = new BtkObject();
        holders.push_back(out.holder.get());
        return true;
    }
    void removeCloud(BtkObject* holder) override
    {
        for (size_t i = 0; i < holders.size(); ++i)
            if (holders[i] == holder)
                holders.erase(holders.begin() + long(i));
    }

    struct Request
    {
        double radius, latitude, longitude, altitude;
    };
    std::vector<Request> requests;
    std::vector<BtkObject*> holders;
};

struct AtmosphereClouds : ::testing::Test
{
    void build(double cumulusProbability)
    {
        terrain = std::make_unique<PlaneTerrain>(south, west, north, east, 500.0);
        atmosphere = new VntAtmosphere(terrain.get(), &group);
        VntSituation situation;
        situation.thermal_strength = 2.0;
        situation.cumulus_prob = cumulusProbability;
        situation.max_num_thermals = 0; // refreshes place no thermals of their own
        situation.max_num_sink = 0;
        ASSERT_TRUE(atmosphere->initialize(situation, terrain.get()));
    }
    // Base 500 m, life 1000 s, born now.
    VntThermal* thermal(double height, double strength)
    {
        return atmosphere->addThermal(midLat, midLon, 500.0, height, 320.0, strength, 0.0, 1000.0, -1.0);
    }

    TestSimContext clock;
    FakeCloudGroup group;
    std::unique_ptr<PlaneTerrain> terrain;
    BtkRefPtr<VntAtmosphere> atmosphere;
};

} // namespace

TEST_F(AtmosphereClouds, StrongerThermalsWithRoomBelowTheCeilingCarryACumulus)
{
    struct Case
    {
        double probability, height, strength;
        bool cloud;
    };
    // Ceiling 2100 m and cloud base 1800 m: the cloud sits height - 300 m above the base.
    const Case cases[] = {
        {0.5, 1500, 2.1, true},  // stronger than the mean at probability 0.5
        {0.5, 1500, 1.9, false}, // weaker
        {1.0, 1500, 0.5, true},  // every thermal at probability 1
        {0.0, 1500, 9.0, false}, // none at 0
        {1.0, 500, 3.0, false},  // the cloud would sit only 200 m up
        {1.0, 501, 3.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.probability << " " << c.height << " " << c.strength);
        group.requests.clear();
        build(c.probability);
        VntThermal* t = thermal(c.height, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->hasCloud(), c.cloud);
        EXPECT_EQ(group.requests.size(), c.cloud ? 1u : 0u);
    }
}

TEST_F(AtmosphereClouds, CumulusSitsOnTheCoreAtCloudBaseAndStartsInvisible)
{
    build(1.0);
    VntThermal* t = thermal(1500.0, 3.0);
    ASSERT_TRUE(t->hasCloud());
    ASSERT_EQ(group.requests.size(), 1u);
    const FakeCloudGroup::Request& r = group.requests[0];
    const BtkVec3d core = t->getCorePosition(1700.0);
    EXPECT_DOUBLE_EQ(r.radius, 320.0);
    EXPECT_DOUBLE_EQ(r.latitude, core.x);
    EXPECT_DOUBLE_EQ(r.longitude, core.y);
    EXPECT_DOUBLE_EQ(r.altitude, 1700.0);
    EXPECT_EQ(t->cloudData->opacity, 0.0f);
    EXPECT_EQ(static_cast<VntCloudData*>(static_cast<FakeCloud*>(t->cloud.get())), t->cloudData);
}

TEST_F(AtmosphereClouds, ThermalFadesItsCloudAndFlagsImpostorsOnlyOnChange)
{
    build(1.0);
    clock.clockMs = 100000.0;
    VntThermal* t = thermal(1500.0, 3.0);
    auto* cloud = static_cast<FakeCloud*>(t->cloud.get());
    const int afterCreation = cloud->dirtyCalls;
    clock.clockMs += 30000.0; // half the fade-in
    t->update();
    EXPECT_FLOAT_EQ(cloud->opacity, 0.5f);
    EXPECT_EQ(cloud->dirtyCalls, afterCreation + 1);
    t->update();
    EXPECT_EQ(cloud->dirtyCalls, afterCreation + 1) << "same opacity, impostors kept";
    clock.clockMs += 60000.0;
    t->update();
    EXPECT_FLOAT_EQ(cloud->opacity, 1.0f);
}

TEST_F(AtmosphereClouds, ExpiredThermalTakesItsCloudOutOfTheGroup)
{
    build(1.0);
    clock.clockMs = 1000.0;
    thermal(1500.0, 3.0);
    thermal(1400.0, 3.0);
    ASSERT_EQ(group.holders.size(), 2u);
    clock.clockMs += 1000.0 * 1000.0 + 1.0; // past both lives
    atmosphere->refreshThermals(midLat, midLon);
    EXPECT_TRUE(atmosphere->thermals.empty());
    EXPECT_TRUE(group.holders.empty());
}

TEST_F(AtmosphereClouds, EndingAtmosphereTakesItsThermalsCloudsOutOfTheGroup)
{
    build(1.0);
    thermal(1500.0, 3.0);
    thermal(1400.0, 3.0);
    ASSERT_EQ(group.holders.size(), 2u);
    atmosphere = nullptr;
    EXPECT_TRUE(group.holders.empty());
}
