/*
 * Points the process-wide data and user folders, options, time scale and label mode at a known
 * demo setup before each test, and puts them back or to their defaults afterwards. SetUp() only
 * fills the options and the situation, so a test can still change either before it calls start(),
 * which builds the flight from them. start() stops at the first step that fails and returns false.
 * From then on the flight's clock reads nowNs, which stands still until the test moves it.
 */
#pragma once
// The demo flight under Mesa for the render and view tests: the demo glider over the valley
// by its airfield, paused on a fake clock, at 13:00 on 21 June.
#include "FlightModuleFakes.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace demo_flight {
inline const std::string demoData = std::string(VT_BINARY_DIR) + "/data";
inline const std::string demoScenery = demoData + "/scenery/demo";
// Over the demo valley by its airfield, looking north along it.
inline constexpr double demoLatitude = 47.0898, demoLongitude = 10.1649;
inline constexpr int frameWidth = 320, frameHeight = 240;
} // namespace demo_flight

// Flight can be a subclass that overrides hooks of the flight screen, as long as it keeps the
// constructor taking an application and a services pointer.
template <class Flight = VntFlightModule>
class DemoFlightFixture : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        using namespace demo_flight;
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
        labelMode = 0;
    }
    void TearDown() override
    {
        // The flight goes first, so that its destructor still runs with the folders and options it
        // was built with.
        flight.reset();
        Btk::dataDir = savedDataDir;
        Btk::userDir = savedUserDir;
        theOptions = VntOptions();
        timeScale = 1.0;
        labelMode = 0;
    }
    bool start()
    {
        using namespace demo_flight;
        flight = std::make_unique<Flight>(nullptr, &services);
        // The clock calls back into the fixture each time it is read, so a change to nowNs counts
        // from the next reading on.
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
    std::string picture(const std::string& name) const { return std::string(VT_BINARY_DIR) + "/" + name; }

    GlTestContext gl{demo_flight::frameWidth, demo_flight::frameHeight};
    TempDir user;
    std::string savedDataDir, savedUserDir;
    FakeServices services;
    VntSituation situation;
    std::unique_ptr<Flight> flight;
    // In nanoseconds, starting at one second: adding 20'000'000 moves the flight's clock on by 20
    // ms.
    int64_t nowNs = 1'000'000'000;
};
