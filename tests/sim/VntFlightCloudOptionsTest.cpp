// The cloud options in flight: each of them, set before the demo flight starts, changes how
// a cloud ahead of the glider is made, kept or drawn.
#include "DemoFlightFixture.h"

#include "aircraft/VntAircraft.h"
#include "engine/GngCamera.h"
#include "engine/GngTexture.h"
#include "engine/GngTransform.h"
#include "weather/VntCloud.h"
#include "weather/VntCloudGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double degToRad = M_PI / 180.0;
// Degrees of latitude for one metre on a sphere of 6378 km radius, about 0.000009, so 3000 m make
// about 0.027 degrees.
constexpr double degPerMetre = 180.0 / M_PI / 6378000.0;

// A test sets theOptions, calls start() and only then places a cloud, because cloudAhead and
// turnCloud build their transforms on the started flight's scene.
class FlightClouds : public DemoFlightFixture<>
{
protected:
    // A cloud of the smallest model `distanceM` ahead of the glider at its height.
    VntCloud* cloudAhead(double distanceM)
    {
        holder = new GngTransform(flight->scene);
        return addAt(distanceM, 0.0, holder.get());
    }
    // Moves the cloud to `turnDeg` right of the glider's heading, at the same distance.
    void turnCloud(double distanceM, double turnDeg)
    {
        // A second cloud is added at the new place only to have addCloud fill in a transform; its
        // matrix is copied to the holder and it is removed again, so one cloud is drawn.
        BtkRefPtr<GngTransform> there = new GngTransform(flight->scene);
        ASSERT_NE(addAt(distanceM, turnDeg, there.get()), nullptr);
        holder->matrix = there->matrix;
        // The matrix was written from outside the node, so the cached bound has to be marked stale
        // here.
        holder->dirtyBound();
        flight->cloudGroup->removeChild(there.get());
    }
    VntCloud* addAt(double distanceM, double turnDeg, GngTransform* transform)
    {
        const VntAircraft& glider = *flight->playerAircraft;
        const double heading = (situation.yaw + turnDeg) * degToRad;
        const double latitude = glider.latitude + distanceM * std::cos(heading) * degPerMetre;
        // Meridians close up towards the poles, so a metre east spans more degrees: at latitude 60
        // the division by 0.5 doubles them.
        const double longitude =
            glider.longitude + distanceM * std::sin(heading) * degPerMetre / std::cos(glider.latitude * degToRad);
        // The cloud is put 100 m below the glider, which is why the impostor test takes
        // hypot(3000, 100) as its distance.
        return flight->cloudGroup->addCloud(0, latitude, longitude, glider.altitude - 100.0, transform);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            nowNs += 16'000'000;
            flight->render();
        }
    }
    const VntCloudImpostor* impostor(const VntCloud* cloud) const
    {
        auto found = cloud->impostors().find(flight->camera.get());
        return found == cloud->impostors().end() ? nullptr : &found->second;
    }
    static bool rendered(const VntCloudImpostor* impostor)
    {
        return impostor && impostor->texture && impostor->texture->glName != 0;
    }

    BtkRefPtr<GngTransform> holder;
};

} // namespace

TEST_F(FlightClouds, DetailScalesTheParticlesOfEveryNewCloud)
{
    ASSERT_TRUE(start());
    const size_t full = cloudAhead(3000.0)->particles.size();
    flight.reset();
    theOptions.cloud_detail = 0.5;
    ASSERT_TRUE(start());
    EXPECT_DOUBLE_EQ(flight->cloudGroup->settings.detail, 0.5);
    const size_t half = cloudAhead(3000.0)->particles.size();
    // With more than 20 particles one particle shifts the ratio by less than 0.05, inside the
    // tolerance of 0.1.
    ASSERT_GT(full, 20u);
    EXPECT_NEAR(double(half) / double(full), 0.5, 0.1) << half << " of " << full;
}

TEST_F(FlightClouds, ImpostorDistanceClippingAndResolutionFollowTheOptions)
{
    struct Case
    {
        const char* what;
        double impostorDist, clippingDist;
        int resolution;
        bool impostor;
    } cases[] = {
        {"defaults", 500.0, 30000.0, 128, true},
        {"impostor distance beyond the cloud", 5000.0, 30000.0, 128, false},
        {"clipping distance before the cloud", 500.0, 2000.0, 128, false},
        {"resolution below the level's size", 500.0, 30000.0, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.screen_width = demo_flight::frameWidth;
        theOptions.screen_height = demo_flight::frameHeight;
        theOptions.cloud_impostor_dist = c.impostorDist;
        theOptions.cloud_clipping_dist = c.clippingDist;
        theOptions.cloud_impostor_res = c.resolution;
        ASSERT_TRUE(start());
        VntCloud* cloud = cloudAhead(3000.0);
        ASSERT_NE(cloud, nullptr);
        frames(2);
        const VntCloudImpostor* record = impostor(cloud);
        EXPECT_EQ(rendered(record), c.impostor);
        if (c.impostor && rendered(record)) {
            // 320 x 240 frames: 2^floor(log2 D) for D = trunc(2 * 320 * r / d), at most the
            // resolution.
            const double d = std::hypot(3000.0, 100.0), r = cloud->getBound().radius;
            // Example: r = 600 gives 640 * 600 / 3001.7 = 127.9, cut to 127, so level 6 and a 64
            // pixel texture; with the resolution at 16 the width is 16.
            const int level = int(std::floor(std::log2(std::trunc(640.0 * r / d))));
            EXPECT_EQ(record->texture->width, std::min(c.resolution, 1 << level)) << "r " << r;
        }
        flight.reset();
    }
}

TEST_F(FlightClouds, ToleranceDecidesWhetherATurnedViewRendersTheImpostorAgain)
{
    struct Case
    {
        double toleranceDeg;
        bool renderedAgain;
    } cases[] = {{15.0, false}, {5.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toleranceDeg);
        // The option is a cosine: 0.966 for 15 degrees, 0.996 for 5. A turn of 10 degrees gives
        // 0.985, above the first and below the second, so only the second case renders again.
        theOptions.cloud_impostor_tol = std::cos(c.toleranceDeg * degToRad);
        ASSERT_TRUE(start());
        VntCloud* cloud = cloudAhead(3000.0);
        frames(2);
        ASSERT_TRUE(rendered(impostor(cloud)));
        // A copy, because rendering the impostor again overwrites the record's direction.
        const BtkVec3f before = impostor(cloud)->viewDirection;
        // The same cloud 10 degrees to the right: seen from a direction 10 degrees away.
        turnCloud(3000.0, 10.0);
        frames(2);
        // 0.9999 is the cosine of about 0.8 degrees, so rounding does not count as a new direction
        // but a turn of 10 degrees does.
        const bool again = impostor(cloud)->viewDirection.dot(before) < 0.9999f;
        EXPECT_EQ(again, c.renderedAgain);
        flight.reset();
    }
}
