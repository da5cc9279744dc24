// The flight render on the demo scenery and the demo glider under Mesa: the first flight
// (frames without GL errors, the glider flying on, pictures of the spot and cockpit views),
// the near and far planes, the time-of-day light, the g-effects and the fading of other
// players whose data stopped.
#include "ClockedFlight.h"
#include "DemoFlightFixture.h"
#include "FlightModuleFakes.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntMPAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkGeodesy.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngLensFlare.h"
#include "engine/GngLightSource.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "flight/VntHumanPilot.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntRenderRules.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace demo_flight;
constexpr double degToRad = M_PI / 180.0;

class FlightRender : public DemoFlightFixture<ClockedFlight>
{
protected:
    // One frame of dt seconds: the step, then the render; false on a GL error.
    bool frame(double dt = 1.0 / 60.0)
    {
        nowNs += int64_t(dt * 1e9);
        flight->wallMs += dt * 1000.0;
        flight->step();
        flight->render();
        return glGetError() == GL_NO_ERROR;
    }
    // Mean brightness (0..255) and blueness (blue minus red) of a band of rows, top row 0.
    struct Band
    {
        double brightness, blueness;
    };
    Band band(const QImage& image, int top, int bottom) const
    {
        double sum = 0, blue = 0;
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sum += (c.red() + c.green() + c.blue()) / 3.0;
                blue += c.blue() - c.red();
                ++n;
            }
        return {sum / n, blue / n};
    }
};

} // namespace

TEST(RenderRules, PlanesAndSunScalesOfTheView)
{
    using namespace VntRenderRules;
    // Far plane from the height and the visibility (m).
    struct FarCase
    {
        double height, visibility, expected, tolerance;
    } farCases[] = {
        {10.0, 30000.0, 20100.0, 0.0},     // horizon 17858 m: the floor holds
        {3000.0, 200000.0, 138358.0, 1.0}, // the horizon
        {3000.0, 60000.0, 60000.0, 0.0},   // the visibility
        {3000.0, 5000.0, 20100.0, 0.0},    // never below the floor
    };
    EXPECT_NEAR(horizonDistance(10.0), std::sqrt(50.0 * 6378050.0), 1e-6);
    for (const FarCase& c : farCases)
        EXPECT_NEAR(farPlane(std::min(horizonDistance(c.height), c.visibility), 1.0), c.expected, c.tolerance)
            << c.height << " m, visibility " << c.visibility;
    EXPECT_DOUBLE_EQ(farPlane(20100.0, 30000.0), 60000.0) << "a near plane beyond the far one";

    struct NearCase
    {
        bool inside;
        double distance, radius, expected;
    } nearCases[] = {{false, 10.8, 10.0, 0.8}, {false, 10.2, 10.0, 0.5}, {false, 30.0, 10.0, 1.0},
                     {false, 5.0, 10.0, 0.5},  {true, 0.0, 10.0, 1.0}};
    for (const NearCase& c : nearCases)
        EXPECT_NEAR(nearPlane(c.inside, c.distance, c.radius), c.expected, 1e-12)
            << (c.inside ? "inside " : "outside ") << c.distance;

    struct SunCase
    {
        double elevation, light, glare;
    } sunCases[] = {{-2.0, 0.8, 0.0}, {30.0, 1.0, 1.0}, {-20.0, 0.1, 0.0}, {1.0, 0.95, 0.5}, {-16.0, 0.1, 0.0},
                    {-10.0, 0.4, 0.0}};
    for (const SunCase& c : sunCases) {
        EXPECT_NEAR(lightScale(c.elevation), c.light, 1e-12) << c.elevation << " degrees";
        EXPECT_NEAR(glareFactor(c.elevation), c.glare, 1e-12) << c.elevation << " degrees";
    }
    // 16 segments from north: 0..22.5 degrees the first vertex of the ring, 359 the last.
    EXPECT_EQ(fogVertex(0.0, 16, 113), 113);
    EXPECT_EQ(fogVertex(22.4, 16, 113), 113);
    EXPECT_EQ(fogVertex(22.6, 16, 113), 114);
    EXPECT_EQ(fogVertex(359.9, 16, 113), 128);
}

TEST_F(FlightRender, FirstFlightMovesAlongItsHeadingAndDescends)
{
    ASSERT_TRUE(start());
    VntAircraft* glider = flight->playerAircraft;
    ASSERT_NE(glider, nullptr);
    const double lat0 = glider->latitude, lon0 = glider->longitude, alt0 = glider->altitude;
    const double heading0 = glider->heading;
    // The flight starts in the cockpit, level, paused.
    ASSERT_TRUE(frame()) << "paused frame";
    EXPECT_EQ(glider->latitude, lat0) << "paused: nothing moves";
    EXPECT_FALSE(glider->interiorVisual->root->hidden);
    EXPECT_TRUE(glider->exteriorVisual->root->hidden);
    const QImage cockpit = gl.grabFrame();
    cockpit.save(QString::fromStdString(picture("first_flight_cockpit.png")));
    EXPECT_GT(band(cockpit, 0, 20).blueness, 20.0) << "sky through the canopy";
    EXPECT_LT(band(cockpit, frameHeight - 20, frameHeight).brightness, 60.0) << "the panel below";

    flight->setPaused(false);
    flight->setSpotView();
    flight->spotCamera.setOrientation(heading0 / degToRad + 30.0, -5.0);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(frame()) << "GL error in frame " << i;
    for (double v : {glider->latitude, glider->longitude, glider->altitude})
        ASSERT_TRUE(std::isfinite(v));
    const double north = (glider->latitude - lat0) * degToRad * 6378000.0;
    const double east = (glider->longitude - lon0) * degToRad * 6378000.0 * std::cos(lat0 * degToRad);
    const double distance = std::hypot(north, east);
    // 200 frames of 1/60 s at about 25 m/s.
    EXPECT_NEAR(distance, 25.0 * 200.0 / 60.0, 20.0);
    const double track = std::atan2(east, north);
    EXPECT_NEAR(std::remainder(track - heading0, 2 * M_PI), 0.0, 10.0 * degToRad);
    EXPECT_LT(glider->altitude, alt0);

    const QImage spot = gl.grabFrame();
    spot.save(QString::fromStdString(picture("first_flight_spot.png")));
    const Band sky = band(spot, 0, 30), ground = band(spot, frameHeight - 30, frameHeight);
    EXPECT_GT(sky.blueness, 20.0) << "blue sky at the top";
    EXPECT_GT(sky.brightness, ground.brightness) << "darker ground at the bottom";
    // The glider in the middle of the picture, against the sky or the valley behind it.
    const Band middle = band(spot.copy(frameWidth / 2 - 20, frameHeight / 2 - 10, 40, 20), 0, 20);
    const Band left = band(spot.copy(10, frameHeight / 2 - 10, 40, 20), 0, 20);
    EXPECT_GT(std::fabs(middle.brightness - left.brightness) + std::fabs(middle.blueness - left.blueness), 8.0);

    EXPECT_TRUE(glider->interiorVisual->root->hidden);
    EXPECT_FALSE(glider->exteriorVisual->root->hidden);
}

TEST_F(FlightRender, LightFollowsTheSunOfTheTimeOfDay)
{
    theOptions.lens_flare = true;
    ASSERT_TRUE(start());
    struct Case
    {
        int hours;
        bool multiplayerWithoutTime;
        const char* logged;
        float light, glare;
    } cases[] = {
        {13, false, "Simulator time: 13:00:00", 1.0f, 1.0f},  // the sun some 65 degrees up
        {23, false, "Simulator time: 23:00:00", 0.1f, 0.0f},  // far below the horizon
        {23, true, "Simulator time: 11:00:00", 1.0f, 1.0f},   // the server holds the time
    };
    for (const Case& c : cases) {
        flight->connected = c.multiplayerWithoutTime;
        serverFlags = c.multiplayerWithoutTime ? 0 : 0xff;
        LogCapture log;
        flight->setDateTime(6, 21, c.hours, 0, 0);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        const GngLight& light = *flight->light->light;
        EXPECT_FLOAT_EQ(light.diffuse[0], c.light) << c.hours;
        EXPECT_FLOAT_EQ(light.diffuse[3], c.light) << c.hours;
        EXPECT_FLOAT_EQ(light.ambient[1], 0.2f * c.light) << c.hours;
        EXPECT_FLOAT_EQ(light.position[3], 0.0f) << "a directional light";
        EXPECT_FLOAT_EQ(flight->sunGlare, c.glare) << c.hours;
        auto* colour =
            static_cast<GngColorAttribute*>(flight->terrainState->attribute(GngColorAttribute::typeId()));
        ASSERT_NE(colour, nullptr);
        EXPECT_FLOAT_EQ(colour->colour[2], c.light) << "the terrain's ambient scale";
        const double* sun = flight->sky.sunVector;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(flight->lensFlare->lightPosition[i], sun[i] * 4900.0, 1.0);
            EXPECT_NEAR(light.position[i], sun[i], 1e-6);
        }
        if (c.glare == 0.0f) {
            EXPECT_FLOAT_EQ(flight->lensFlare->colour[0], 0.0f) << "no flare without the sun";
        }
    }
    flight->connected = false;
    serverFlags = 0xff;
}

TEST_F(FlightRender, GEffectsAndSunGlareCoverTheView)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(frame());
    ASSERT_NE(flight->playerAircraft->humanPilot, nullptr);
    VntHumanPilot& pilot = *flight->playerAircraft->humanPilot;
    struct Case
    {
        double level;
        bool effects;
        int red, green, blue; // the pixel in the middle, -1 for "as without"
    } cases[] = {
        {2.0, true, 0, 0, 0},      // blackout
        {-2.0, true, 255, 0, 0},   // redout
        {0.005, true, -1, -1, -1}, // below the threshold
        {2.0, false, -1, -1, -1},  // option off
    };
    flight->render();
    const QColor plain = gl.grabFrame().pixelColor(frameWidth / 2, 20);
    for (const Case& c : cases) {
        theOptions.g_effects = c.effects;
        pilot.blackoutLevel = c.level;
        flight->render();
        const QColor seen = gl.grabFrame().pixelColor(frameWidth / 2, 20);
        if (c.red < 0) {
            EXPECT_NEAR(seen.red(), plain.red(), 3) << c.level;
            EXPECT_NEAR(seen.blue(), plain.blue(), 3) << c.level;
        } else {
            EXPECT_EQ(seen.red(), c.red) << c.level;
            EXPECT_EQ(seen.green(), c.green) << c.level;
            EXPECT_EQ(seen.blue(), c.blue) << c.level;
        }
    }
    pilot.blackoutLevel = 0;
    theOptions.g_effects = true;

    // Looking into the sun: half-white glare with the option, none without.
    flight->setSpotView();
    const double* sun = flight->sky.sunVector;
    const double azimuth = std::atan2(sun[1], sun[0]) / degToRad, elevation = -std::asin(sun[2]) / degToRad;
    flight->spotCamera.setOrientation(azimuth, elevation);
    theOptions.sun_glare = false;
    flight->render();
    const QColor clear = gl.grabFrame().pixelColor(frameWidth / 4, frameHeight / 4);
    theOptions.sun_glare = true;
    flight->render();
    const QColor glare = gl.grabFrame().pixelColor(frameWidth / 4, frameHeight / 4);
    EXPECT_NEAR(glare.red(), (clear.red() + 255) / 2, 3);
    EXPECT_NEAR(glare.blue(), (clear.blue() + 255) / 2, 3);
}

TEST_F(FlightRender, SpotViewPlanesFollowTheAircraftBound)
{
    ASSERT_TRUE(start());
    flight->setSpotView();
    const double radius = flight->playerAircraft->exteriorVisual->root->getBound().radius;
    ASSERT_GT(radius, 5.0);
    struct Case
    {
        double outside, nearPlane;
    } cases[] = {{0.8, 0.8}, {0.2, 0.5}, {20.0, 1.0}};
    for (const Case& c : cases) {
        flight->spotCamera.distance = radius + c.outside;
        flight->spotCamera.applyDistance();
        flight->render();
        EXPECT_NEAR(flight->camera->zNear(), c.nearPlane, 1e-4) << c.outside;
    }
    // Some 400 m up the horizon lies 70 km away: the visibility limits the far plane.
    const double horizon = std::sqrt((flight->playerAircraft->altitude + 6378000.0) * flight->playerAircraft->altitude);
    ASSERT_GT(horizon, 50000.0);
    struct FarCase
    {
        double visibility, farPlane;
    } farCases[] = {{25000.0, 25000.0}, {5000.0, 20100.0}, {1e6, horizon}};
    for (const FarCase& c : farCases) {
        flight->atmosphere->visibility = c.visibility;
        flight->render();
        EXPECT_NEAR(flight->camera->zFar(), c.farPlane, c.farPlane * 1e-6) << c.visibility;
    }
    flight->setInsideView();
    flight->render();
    EXPECT_FLOAT_EQ(flight->camera->zNear(), 0.01f) << "the cockpit pass's own depth range";
}

TEST_F(FlightRender, CanopyReflectionRedrawsAsItsModeSays)
{
    ASSERT_TRUE(start());
    ASSERT_NE(flight->playerAircraft->interiorVisual, nullptr);
    VntAircraftVisual& interior = *flight->playerAircraft->interiorVisual;
    // Frame numbers each frame adds: 1 for the view, one more for a reflection pass.
    struct Case
    {
        int mode;
        bool inside;
        std::vector<int> steps;
    } cases[] = {
        {0, true, {1, 1, 1}},
        {1, true, {2, 1, 1}}, // once, on the cockpit's request
        {2, true, {2, 2, 2}},
        {2, false, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        theOptions.canopy_reflection_mode = c.mode;
        interior.canopyRefreshRequested = true;
        if (c.inside)
            flight->setInsideView();
        else
            flight->setSpotView();
        std::vector<int> steps;
        for (int i = 0; i < 3; ++i) {
            const int before = flight->scene->frameNumber;
            ASSERT_TRUE(frame());
            steps.push_back(flight->scene->frameNumber - before);
        }
        EXPECT_EQ(steps, c.steps) << "mode " << c.mode << (c.inside ? " inside" : " spot");
    }
}

// Reddish pixels (the thermal cores' colour over sky and ground) of the columns [from, to).
int reddish(const QImage& image, int from, int to)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() - c.green() > 40 && c.red() - c.blue() > 40;
        }
    return count;
}

// Share of the pixels away from the cores that differ from the picture without them: the
// cores must leave the sky, the ground and the glider as they were.
double changedBesideCores(const QImage& with, const QImage& without)
{
    int changed = 0, compared = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
            if (a.red() - a.green() > 40 && a.red() - a.blue() > 40)
                continue;
            ++compared;
            changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
        }
    return compared ? double(changed) / compared : 1.0;
}

// Ctrl+t shows the thermal cores around the player out to the option's distance: a core
// 1.2 km ahead on the left, another 3 km ahead on the right.
TEST_F(FlightRender, ThermalVisualsDrawTheCoresWithinTheirDistance)
{
    situation.max_num_thermals = 0; // only the two cores
    ASSERT_TRUE(start());
    ASSERT_TRUE(flight->keyboardMap().read("keyboard.dat"));
    VntAircraft* glider = flight->playerAircraft;
    const double heading = glider->noseHeading; // deg
    const double ground = glider->altitude - 300.0;
    const double born = 13 * 3600.0 - 6000.0; // s of the day: well into their life
    for (auto [offset, distance] : {std::pair{-15.0, 1200.0}, std::pair{15.0, 3000.0}}) {
        double lat = 0, lon = 0;
        destinationPoint(glider->latitude, glider->longitude, heading + offset, distance, lat, lon);
        ASSERT_NE(flight->atmosphere->addThermal(lat, lon, ground, 1500.0, 300.0, 3.0, 0.0, 20000.0, born), nullptr);
    }
    flight->setSpotView();
    flight->spotCamera.setOrientation(heading, 8.0);
    for (int i = 0; i < 150; ++i) // past the loading fade
        ASSERT_TRUE(frame());
    const QImage without = gl.grabFrame();
    ASSERT_TRUE(flight->keyPress(0, 0, 1000116, "")) << "Ctrl+t";
    ASSERT_TRUE(flight->showThermals);
    struct Case
    {
        double drawDistance; // m
        bool nearShown, farShown;
        const char* picture;
    } cases[] = {{2000.0, true, false, "thermal_cores_2km.png"}, {4000.0, true, true, "thermal_cores_4km.png"}};
    const int half = frameWidth / 2;
    for (const Case& c : cases) {
        theOptions.thermal_draw_distance = c.drawDistance;
        flight->render();
        const QImage with = gl.grabFrame();
        with.save(QString::fromStdString(picture(c.picture)));
        EXPECT_EQ(reddish(with, 0, half) > reddish(without, 0, half) + 20, c.nearShown) << c.picture;
        EXPECT_EQ(reddish(with, half, frameWidth) > reddish(without, half, frameWidth) + 20, c.farShown)
            << c.picture;
        EXPECT_LT(changedBesideCores(with, without), 0.03) << c.picture;
    }
    ASSERT_TRUE(flight->keyPress(0, 0, 1000116, ""));
    flight->render();
    EXPECT_EQ(reddish(gl.grabFrame(), 0, frameWidth), reddish(without, 0, frameWidth)) << "Ctrl+t again hides them";
}

TEST_F(FlightRender, PausingShowsItsMessageAndSetsTheTimeScaleBack)
{
    ASSERT_TRUE(start());
    flight->setPaused(false);
    timeScale = 8.0;
    services.hud->queued.clear();
    services.hud->removed.clear();
    flight->setPaused(true);
    EXPECT_DOUBLE_EQ(timeScale, 1.0);
    EXPECT_EQ(services.hud->queued, (std::vector<std::string>{"Paused, press 'p' to continue"}));
    flight->setPaused(false);
    EXPECT_EQ(services.hud->removed, (std::vector<std::string>{"Paused, press 'p' to continue"}));
    EXPECT_FALSE(flight->paused);
}

TEST_F(FlightRender, OtherPlayerVanishesAfterTwentySecondsWithoutData)
{
    ASSERT_TRUE(start());
    auto* other = new VntMPAircraft("vt-trainer");
    ASSERT_TRUE(other->initialize(flight->scene, demoData + "/aircraft/vt-trainer", "aircraft.cfg",
                                  &flight->flightContext));
    other->setFrames(demoLatitude, demoLongitude, 900, 0, 0, 0);
    flight->addAircraft(other);
    struct Case
    {
        double age; // s since its last state
        bool hidden;
    } cases[] = {{5.0, false}, {21.0, true}, {0.0, false}};
    for (const Case& c : cases) {
        other->lastState.time = 40000.0;
        other->clock = 40000.0 + c.age;
        ASSERT_TRUE(frame());
        EXPECT_EQ(other->exteriorVisual->root->hidden, c.hidden) << c.age << " s";
    }
}

TEST_F(FlightRender, TerrainLoadsAndTrimsWhilePaused)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(flight->paused);
    ASSERT_EQ(flight->terrainGroup->areas.size(), 1u);
    GgTerrain& area = *flight->terrainGroup->areas[0];
    // 6 km north the view needs tiles the prefetch did not load.
    VntAircraft& glider = *flight->playerAircraft;
    glider.setFrames(glider.latitude + 0.054, glider.longitude, glider.altitude, 0, 0, 0);
    flight->setSpotView();
    flight->render();
    flight->step(); // hands the requests to the reader
    auto settled = [&] {
        // Up to a minute: the reader decodes under the sanitizers on a loaded machine.
        for (int i = 0; i < 3000 && (area.numPendingRequests() > 0 || area.numFinishedRequests() == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return area.numPendingRequests() == 0 && area.numFinishedRequests() > 0;
    };
    ASSERT_TRUE(settled()) << "the reader thread loaded nothing";
    const int finished = area.numFinishedRequests();
    flight->step();
    EXPECT_EQ(area.numFinishedRequests(), finished - 1) << "one finished load taken per step";

    // The clean-up runs from the step too, on the terrain's own clock.
    const auto savedClock = GgTerrain::clock;
    const int32_t savedLimit = GgTerrain::memLimit;
    uint32_t seconds = GgTerrain::now();
    GgTerrain::clock = [&seconds] { return seconds; };
    GgTerrain::memLimit = 1;
    LogCapture log;
    seconds += 400;
    flight->step();
    GgTerrain::clock = savedClock;
    GgTerrain::memLimit = savedLimit;
    EXPECT_TRUE(log.contains("GgTerrain: cleanup")) << "tiles unused for 400 s go while paused";
}
