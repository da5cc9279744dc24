// The HUD over the demo flight: the flight screen built with the interface's services, a
// few frames flown in the spot view, and the picture of what the pilot sees saved as
// hud_flight.png (mode 1) and hud_flight_mode2.png; the menu bar over the paused flight.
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
#include "simui/widgets/VntMenuBar.h"
#include "simui/widgets/VntPopupMenu.h"
#include "simui/windows/VntFlightMenuBar.h"
#include "simui/windows/VntInterfaceServices.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr int frameWidth = 800, frameHeight = 500;

// The demo flight built with the interface's services on a fake clock, in an 800 x 500 frame.
class HudFlight : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        GngGL::initExtensions();
        savedData = Btk::dataDir;
        savedUser = Btk::userDir;
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        Btk::userDir = user.path();
        std::filesystem::create_directories(user.file("log"));
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        theOptions.show_help_on_startup = false; // its window would sit over the menu's entries
        theOptions.screen_width = frameWidth;
        theOptions.screen_height = frameHeight;
    }
    void TearDown() override
    {
        if (flight)
            flight->cleanup();
        flight.reset();
        services.cleanupFonts();
        theOptions = VntOptions();
        Btk::dataDir = savedData;
        Btk::userDir = savedUser;
    }
    void start()
    {
        services.initStyle(theOptions.ui_font_size, 1.0); // as the simulator does before the flight
        flight = std::make_unique<ClockedFlight>(nullptr, &services);
        flight->simClock.setTimeSource([this] { return nowNs; });
        ASSERT_TRUE(flight->keyboardMap().read("keyboard.dat")) << "the demo key bindings";
        ASSERT_TRUE(flight->init());
        ASSERT_TRUE(flight->initScenery(std::string(VT_BINARY_DIR) + "/data/scenery/demo"));
        flight->setDateTime(6, 21, 13, 0, 0);
        ASSERT_TRUE(flight->initWeather(situation));
        ASSERT_TRUE(flight->initPlayerAircraft(situation, false));
        flight->resize(frameWidth, frameHeight);
        flight->prefetchTerrain(situation.latitude, situation.longitude);
    }
    void frame()
    {
        nowNs += int64_t(1e9 / 60);
        flight->wallMs += 1000.0 / 60;
        flight->step();
        flight->render();
    }

    GlTestContext gl{frameWidth, frameHeight};
    TempDir user;
    std::string savedData, savedUser;
    const VntSituation situation = demoGliderSituation();
    VntInterfaceServices services;
    int64_t nowNs = 0;
    std::unique_ptr<ClockedFlight> flight;
};

TEST_F(HudFlight, DemoFlightWithTheHudSavedForALook)
{
    start();
    ClockedFlight& flight = *this->flight;
    auto* hud = dynamic_cast<VntHud*>(flight.hud.get());
    ASSERT_NE(hud, nullptr) << "the interface's HUD";
    EXPECT_NE(hud->largeFont, nullptr) << "fonts loaded at init";
    flight.playerAircraft->setNextWaypoint(VntWaypoint(47.16, 10.19, "Ridge North", 1400));
    flight.setPaused(false);
    flight.setSpotView();
    flight.speedCmdDisplay = true;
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
    EXPECT_EQ(view.coveredTop, 0) << "the menu bar has faded out in flight";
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
}

// Renders at least one frame and more until the condition holds, for at most the real
// seconds (the fades run on the real clock).
bool framesUntil(const std::function<void()>& frame, const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        frame();
        if (done())
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// A point (mouse coordinates: from the top left) over the popup's grid cell, found by asking
// the popup itself; false when no point of the screen lies over it.
bool pointOverItem(const VntPopupMenu& popup, int index, int screenHeight, int& x, int& y)
{
    for (int wy = 0; wy < screenHeight; wy += 2)
        for (int wx = 0; wx < frameWidth; wx += 2)
            if (popup.itemAt(float(wx), float(wy)) == index) {
                x = wx;
                y = screenHeight - wy;
                return true;
            }
    return false;
}

TEST_F(HudFlight, MenuBarShowsAtTheTopOfThePausedFlightAndItsPauseItemResumes)
{
    start();
    ASSERT_TRUE(flight->paused) << "the flight starts paused";
    auto* bar = dynamic_cast<VntFlightMenuBar*>(flight->menuBarWidget.get());
    ASSERT_NE(bar, nullptr) << "the interface's menu bar";
    const auto& roots = flight->rootWidgets;
    ASSERT_NE(std::find(roots.begin(), roots.end(), flight->menuBarWidget), roots.end()) << "a root widget";
    ASSERT_TRUE(framesUntil([this] { frame(); }, [bar] { return bar->bar->shown && bar->bar->opacity >= 1.0f; }, 30.0))
        << "the paused flight holds the bar up";
    gl.saveFrame(std::string(VT_BINARY_DIR) + "/menu_bar_paused.png");
    const VntHudView view = VntHudView::fromFlight(*flight);
    EXPECT_EQ(view.coveredTop, int(std::ceil(bar->bar->height))) << "the HUD's top readouts move below the bar";
    EXPECT_EQ(bar->bar->height, float(30 * VntWidget::scale()));

    // The "Application" button, centred in the bar along the top edge.
    auto* application = dynamic_cast<VntMenuBar::MenuButton*>(bar->bar->children.at(0).get());
    ASSERT_NE(application, nullptr);
    const int buttonX = int(application->x());
    const int buttonY = flight->height - int(application->y()); // mouse y from the top
    EXPECT_GT(buttonY, 0);
    EXPECT_LT(buttonY, int(bar->bar->height)) << "inside the bar at the top edge";
    flight->mouseMove(buttonX, buttonY);
    flight->mousePress(buttonX, buttonY, 1);
    flight->mouseRelease(buttonX, buttonY, 1);
    VntPopupMenu* popup = application->popup.get();
    ASSERT_TRUE(framesUntil([this] { frame(); }, [popup] { return popup->shown && popup->opacity >= 1.0f; }, 30.0))
        << "the menu opens under its button";
    gl.saveFrame(std::string(VT_BINARY_DIR) + "/menu_bar_application.png");

    int x = 0, y = 0;
    ASSERT_TRUE(pointOverItem(*popup, 1, flight->height, x, y)) << "the Pause entry is on the screen";
    flight->mouseMove(x, y);
    flight->mousePress(x, y, 1);
    flight->mouseRelease(x, y, 1);
    EXPECT_FALSE(flight->paused) << "Pause sends the pause key: the flight goes on";
}

} // namespace
