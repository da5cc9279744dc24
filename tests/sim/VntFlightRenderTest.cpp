// The flight render on the demo scenery and the demo glider under Mesa: the first flight
// (frames without GL errors, the glider flying on, pictures of the spot and cockpit views),
// the near and far planes, the time-of-day light, the g-effects and the fading of other
// players whose data stopped.
#include "FlightModuleFakes.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntMPAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngLightSource.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "flight/VntHumanPilot.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntRenderRules.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

const std::string demoData = std::string(VT_BINARY_DIR) + "/data";
const std::string demoScenery = demoData + "/scenery/demo";
// Over the demo valley by its airfield, looking north along it.
constexpr double demoLatitude = 47.0898, demoLongitude = 10.1649;
constexpr int frameWidth = 320, frameHeight = 240;
constexpr double degToRad = M_PI / 180.0;

// A flight screen whose wall clock the test moves.
class ClockedFlight : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    double wallMs = 1000.0;

protected:
    double wallMilliseconds() const override { return wallMs; }
};

class FlightRender : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        GngGL::initExtensions();
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        theOptions.screen_width = frameWidth;
        theOptions.screen_height = frameHeight;
        savedDataDir = Btk::dataDir;
        savedUserDir = Btk::userDir;
        Btk::dataDir = demoData;
        Btk::userDir = user.path();
        std::filesystem::create_directories(user.file("log"));
        situation.aircraftId = "vt-trainer";
        situation.terrainId = "demo";
        situation.latitude = demoLatitude;
        situation.longitude = demoLongitude;
        situation.altitude = 300;
        situation.altitudeRef = VntSituation::AGL;
        situation.yaw = 20;
        situation.speed = 25;
        timeScale = 1.0;
    }
    void TearDown() override
    {
        flight.reset();
        Btk::dataDir = savedDataDir;
        Btk::userDir = savedUserDir;
        theOptions = VntOptions();
        timeScale = 1.0;
    }
    // The demo flight, paused, on a fake clock, at 13:00 on 21 June.
    bool start()
    {
        flight = std::make_unique<ClockedFlight>(nullptr, &services);
        flight->simClock.setTimeSource([this] { return nowNs; });
        if (!flight->init() || !flight->initScenery(demoScenery))
            return false;
        flight->setDateTime(6, 21, 13, 0, 0);
        if (!flight->initWeather(situation) || !flight->initPlayerAircraft(situation, false))
            return false;
        flight->resize(frameWidth, frameHeight);
        flight->prefetchTerrain(demoLatitude, demoLongitude);
        return true;
    }
    // One frame of dt seconds: the step, then the render; false on a GL error.
    bool frame(double dt = 1.0 / 60.0)
    {
        nowNs += int64_t(dt * 1e9);
        flight->wallMs += dt * 1000.0;
        flight->step();
        flight->render();
        return glGetError() == GL_NO_ERROR;
    }
    std::string picture(const std::string& name) const { return std::string(VT_BINARY_DIR) + "/" + name; }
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

    GlTestContext gl{frameWidth, frameHeight};
    TempDir user;
    std::string savedDataDir, savedUserDir;
    FakeServices services;
    VntSituation situation;
    std::unique_ptr<ClockedFlight> flight;
    int64_t nowNs = 1000000000;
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
