// The HUD over the demo flight: the flight screen built with the interface's services, a
// few frames flown in the spot view, and the picture of what the pilot sees saved as
// hud_flight.png (mode 1) and hud_flight_mode2.png.
#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntWaypoint.h"
#include "sim/ClockedFlight.h"
#include "sim/DemoSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "simui/hud/VntHud.h"
#include "simui/windows/VntInterfaceServices.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int frameWidth = 800, frameHeight = 500;

TEST(HudFlight, DemoFlightWithTheHudSavedForALook)
{
    GlTestContext::ensureApplication();
    GlTestContext gl(frameWidth, frameHeight);
    ASSERT_TRUE(gl.valid());
    GngGL::initExtensions();
    TempDir user;
    const std::string savedData = Btk::dataDir, savedUser = Btk::userDir;
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    Btk::userDir = user.path();
    std::filesystem::create_directories(user.file("log"));
    theOptions = VntOptions();
    theOptions.enable_sound = false;
    theOptions.use_trackir = false;
    theOptions.screen_width = frameWidth;
    theOptions.screen_height = frameHeight;
    const VntSituation situation = demoGliderSituation();

    VntInterfaceServices services;
    int64_t nowNs = 0;
    {
        ClockedFlight flight(nullptr, &services);
        flight.simClock.setTimeSource([&nowNs] { return nowNs; });
        ASSERT_TRUE(flight.init());
        ASSERT_TRUE(flight.initScenery(std::string(VT_BINARY_DIR) + "/data/scenery/demo"));
        flight.setDateTime(6, 21, 13, 0, 0);
        ASSERT_TRUE(flight.initWeather(situation));
        ASSERT_TRUE(flight.initPlayerAircraft(situation, false));
        flight.resize(frameWidth, frameHeight);
        flight.prefetchTerrain(situation.latitude, situation.longitude);
        auto* hud = dynamic_cast<VntHud*>(flight.hud.get());
        ASSERT_NE(hud, nullptr) << "the interface's HUD";
        EXPECT_NE(hud->largeFont, nullptr) << "fonts loaded at init";
        flight.playerAircraft->setNextWaypoint(VntWaypoint(47.16, 10.19, "Ridge North", 1400));
        flight.setPaused(false);
        flight.setSpotView();
        flight.speedCmdDisplay = true;
        auto frame = [&] {
            nowNs += int64_t(1e9 / 60);
            flight.wallMs += 1000.0 / 60;
            flight.step();
            flight.render();
        };
        for (int i = 0; i < 120; ++i)
            frame();
        hud->addMessage("Thermal ahead", 2.0, 0);
        frame();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        gl.saveFrame(std::string(VT_BINARY_DIR) + "/hud_flight.png");
        const VntHudView view = VntHudView::fromFlight(flight);
        EXPECT_TRUE(view.hasAircraft);
        EXPECT_EQ(view.target.kind, VntHudTarget::waypoint);
        EXPECT_EQ(view.camera.mode, 1) << "the spot view";
        EXPECT_TRUE(view.debugBottom.empty()) << "without debug_mode";
        theOptions.debug_mode = true;
        const VntHudView debug = VntHudView::fromFlight(flight);
        theOptions.debug_mode = false;
        ASSERT_EQ(debug.debugBottom.size(), 3u) << "no traffic line outside multiplayer";
        EXPECT_EQ(debug.debugBottom[0].rfind("geometry cache: ", 0), 0u);
        EXPECT_NE(debug.debugBottom[0].find(", max: 90.00, texture cache: "), std::string::npos)
            << debug.debugBottom[0];
        EXPECT_EQ(debug.debugBottom[1].rfind("Trees: ", 0), 0u);
        EXPECT_EQ(debug.debugBottom[2].rfind("In Q: ", 0), 0u);
        flight.hud->mode = 2;
        frame();
        gl.saveFrame(std::string(VT_BINARY_DIR) + "/hud_flight_mode2.png");
        flight.cleanup();
    }
    theOptions = VntOptions();
    Btk::dataDir = savedData;
    Btk::userDir = savedUser;
}

} // namespace
