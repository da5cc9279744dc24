// The HUD over the demo flight: the flight screen built with the interface's services, a
// few frames flown in the spot view, and the picture of what the pilot sees saved as
// hud_flight.png (mode 1) and hud_flight_mode2.png; the menu bar over the paused flight;
// a task flown by the pilot and an AI glider, the HUD's task texts at each step of it and
// the standings after it (task_flight_*.png).
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftLabel.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkGeodesy.h"
#include "engine/GngGL.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypoint.h"
#include "sim/ClockedFlight.h"
#include "sim/DemoSituation.h"
#include "sim/InstalledSimContext.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntMenuBar.h"
#include "simui/widgets/VntPopupMenu.h"
#include "simui/windows/VntFlightMenuBar.h"
#include "simui/windows/VntInterfaceServices.h"
#include "simui/windows/VntFlightWindows.h"
#include "simui/windows/VntResultsMenu.h"
#include "simui/windows/VntResultsMenuItem.h"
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
    VntSituation situation = demoGliderSituation();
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

// A task along the glider's heading: start where it flies from, a turn point 2.6 km on and
// the finish 5.2 km on, cylinders of 500 m.
std::vector<VntTaskPoint> headingTask(const VntSituation& situation)
{
    std::vector<VntTaskPoint> points;
    const char* names[] = {"Start", "Valley", "Finish"};
    for (int i = 0; i < 3; ++i) {
        double lat = 0, lon = 0;
        destinationPoint(situation.latitude, situation.longitude, situation.yaw, 2600.0 * i, lat, lon);
        points.emplace_back(VntWaypoint(lat, lon, names[i], 0.0));
    }
    return points;
}

struct TaskStage
{
    int currentPoint = -1;
    bool armed = false, finished = false;
    bool operator!=(const TaskStage& other) const
    {
        return currentPoint != other.currentPoint || armed != other.armed || finished != other.finished;
    }
    static TaskStage of(const VntTask& task) { return {task.curr_tp, task.inStartZone, task.finished}; }
};

// What the HUD drew in the frame that first showed a stage of the task.
struct SeenStage
{
    TaskStage stage;
    std::string statusBar, title; // the task texts of the status bar and navigation display
    double flownKm = 0;           // of the task, as the aircraft's task holds it
};

TEST_F(HudFlight, TaskFlownAdvancesOnTheHudForThePilotAndAnAiGlider)
{
    InstalledSimContext clock; // the aircraft's fixes carry the flight's clock
    situation.max_num_thermals = 0;
    situation.turbulence_strength = 0;
    situation.altitude = 600; // m above the valley floor: the whole task is a glide
    situation.yaw = 0;        // up the valley
    situation.task = headingTask(situation);
    start();
    ClockedFlight& flight = *this->flight;
    auto* hud = dynamic_cast<VntHud*>(flight.hud.get());
    ASSERT_NE(hud, nullptr);
    VntFlightEntry ai;
    ai.type = VntFlightEntry::AI;
    ai.aircraft_id = "vt-trainer";
    ai.comp_id = "AI";
    ai.mode = VntFlightEntry::FOLLOW_TASK;
    ai.task = situation.task;
    // Beside the pilot, on the same heading: its fixes pass through the same zones.
    destinationPoint(situation.latitude, situation.longitude, situation.yaw + 90.0, 150.0, ai.latitude, ai.longitude);
    ai.altitude = flight.playerAircraft->altitude;
    ai.heading = situation.yaw;
    ai.airspeed = situation.speed;
    ASSERT_TRUE(flight.initFlight(ai, situation, false));
    ASSERT_EQ(flight.aircraftList.size(), 2u);
    VntAircraft* glider = flight.aircraftList.back();
    ASSERT_NE(glider->task, nullptr);

    // Wings level and the speed held: the pilot flies the heading the task lies along.
    flight.setPaused(false);
    flight.setAutoRoll(true, false);
    flight.setAutoSpeed(true, false);
    flight.setInsideView();
    hud->mode = 2; // the status bar, and in the cockpit the navigation display as well
    std::vector<VntHudText> texts;
    hud->textLog = &texts;
    // The status bar's first task text, and the navigation display's title: the first
    // text it draws, the first in the upper half.
    auto statusText = [&texts] {
        for (const VntHudText& t : texts)
            if (t.y == 10)
                return t.text;
        return std::string("(none)");
    };
    auto titleText = [&texts] {
        for (const VntHudText& t : texts)
            if (t.y > frameHeight / 2)
                return t.text;
        return std::string("(none)");
    };
    std::vector<SeenStage> seen;
    TaskStage last;
    bool labelHiddenInside = false, otherLabelShown = false;
    // Steps of a quarter second of wall time, a frame drawn whenever the stage changes.
    for (int i = 0; i < 4000 && (!flight.playerAircraft->task->finished || glider->task->curr_tp < 2); ++i) {
        nowNs += 250'000'000;
        flight.wallMs += 250;
        flight.step();
        const TaskStage stage = TaskStage::of(*flight.playerAircraft->task);
        if ((stage != last || i == 0) && seen.size() < 5) {
            texts.clear();
            flight.render();
            seen.push_back({stage, statusText(), titleText(),
                            flight.playerAircraft->task->distanceAchieved / 1000.0});
            gl.saveFrame(std::string(VT_BINARY_DIR) + "/task_flight_" + std::to_string(seen.size()) + ".png");
            last = stage;
        }
        if (i == 10) {
            labelHiddenInside = flight.playerAircraft->label && flight.playerAircraft->label->hidden;
            otherLabelShown = glider->label && !glider->label->hidden;
        }
    }
    std::string stages;
    for (const SeenStage& s : seen)
        stages += std::to_string(s.stage.currentPoint) + (s.stage.armed ? " armed" : "") +
                  (s.stage.finished ? " finished" : "") + ": [" + s.statusBar + "] [" + s.title + "] " +
                  std::to_string(s.flownKm) + " km\n";
    ASSERT_TRUE(flight.playerAircraft->task->finished) << stages;
    // Not started until the first fix, armed in the start cylinder, under way to the turn
    // point once out of it, to the finish past the turn point, and finished.
    ASSERT_EQ(seen.size(), 5u) << stages;
    EXPECT_EQ(seen[0].statusBar, "Not started") << stages;
    EXPECT_EQ(seen[1].statusBar, "In start sector") << stages;
    EXPECT_EQ(seen[1].title, "In start sector") << stages;
    EXPECT_EQ(seen[2].statusBar.rfind("WP: Valley (", 0), 0u) << stages;
    EXPECT_EQ(seen[2].title, "On Task") << stages;
    EXPECT_EQ(seen[3].statusBar.rfind("WP: Finish (", 0), 0u) << stages;
    EXPECT_EQ(seen[4].statusBar, "Flown: 5.2 km") << stages;
    EXPECT_EQ(seen[4].title, "Task finished") << stages;
    EXPECT_TRUE(labelHiddenInside) << "the viewed aircraft's own label is not shown from its cockpit";
    EXPECT_TRUE(otherLabelShown) << "another aircraft's label is";

    // The AI glider's own fixes take it past the turn point: viewed, the HUD shows it.
    EXPECT_GE(glider->task->curr_tp, 2) << "past the turn point";
    flight.setViewAircraft(glider);
    texts.clear();
    flight.render();
    const std::string aiLine = statusText();
    EXPECT_TRUE(aiLine.rfind("WP: Finish (", 0) == 0 || aiLine.rfind("Flown: ", 0) == 0) << aiLine;
    flight.setViewAircraft(flight.playerAircraft);
    flight.setSpotView();
    nowNs += 250'000'000;
    flight.step();
    EXPECT_FALSE(flight.playerAircraft->label->hidden) << "outside the cockpit the label shows";

    // The standings list the pilot with the distance flown.
    ASSERT_TRUE(flight.openResultsMenu(0));
    VntResultsMenu* results = nullptr;
    for (const BtkRefPtr<VntFlightWidget>& widget : flight.rootWidgets)
        if (auto* menu = dynamic_cast<VntFlightResultsMenu*>(widget.get()))
            results = menu->results;
    ASSERT_NE(results, nullptr);
    results->update();
    const VntResultsMenuItem* pilot = nullptr;
    for (const VntMenuItem* row : results->items) {
        auto* item = static_cast<const VntResultsMenuItem*>(row);
        if (item->aircraft == flight.playerAircraft)
            pilot = item;
    }
    ASSERT_NE(pilot, nullptr);
    EXPECT_TRUE(pilot->finished);
    EXPECT_EQ(pilot->cells(false).back(), "5.2");
    // 5.2 km from the start cylinder's edge to the finish cylinder's at about 95 km/h.
    EXPECT_GT(pilot->averageSpeed, 100.0) << "km/h";
    EXPECT_LT(pilot->averageSpeed, 150.0) << "km/h";
    hud->textLog = nullptr;
    for (int i = 0; i < 30; ++i)
        frame();
    gl.saveFrame(std::string(VT_BINARY_DIR) + "/task_flight_results.png");
}

} // namespace
