// The flight screen's windows drawn on a real context with the build's fonts, over a flight
// screen that is not initialised; the pictures land in the build tree as ui_chat.png,
// ui_help.png, ui_standings.png, ui_task_progress.png and ui_waypoints.png.
#include "support/GlTestContext.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngStateManager.h"
#include "navdata/VntTask.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "simui/windows/VntChatWindow.h"
#include "simui/windows/VntHelpWindow.h"
#include "simui/windows/VntResultsMenu.h"
#include "simui/windows/VntStandingsPlot.h"
#include "simui/windows/VntWaypointMenu.h"
#include "simui/windows/VntWaypointMenuItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture that gives each test its own context, fonts and flight. The projection maps one unit to
// one pixel with the origin at the bottom left, so window positions and the boxes passed to
// bright() and yellow() share the same coordinates.
class FlightWindowsGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so nothing is
        // drawn without a context.
        ASSERT_TRUE(gl.valid());
        manager.makeCurrent();
        // Set before initStyle, which looks for its fonts under this directory.
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        ASSERT_TRUE(VntWidget::initStyle(12, 1.0)) << "fonts missing in " << Btk::dataDir;
        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.35f, 0.45f, 0.3f, 1); // a landscape's green under the windows
        glClear(GL_COLOR_BUFFER_BIT);
        // Enabled through the manager, which was made current above, so that its record of the
        // state agrees with the context.
        manager.enable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        flight.resize(gl.width(), gl.height());
    }
    void TearDown() override
    {
        flight.aircraftList.clear();
        flight.viewAircraft = nullptr;
        // The fonts go while their context still exists, since gl is destroyed only after
        // TearDown. The cache is emptied too, because the next test has a context of its own in
        // which cached fonts would mean nothing.
        VntWidget::cleanupFonts();
        GngStateManager::makeCurrent(nullptr);
        GngFont::clearCache();
    }
    void save(const char* name) { gl.saveFrame(std::string(VT_BINARY_DIR) + "/" + name); }
    static void showNow(VntWindow& window)
    {
        window.shown = true;
        window.opacity = 1;
        window.fadeRate = 0;
    }
    // Pixels brighter than the background and the blue panels in the box: text and lines.
    int bright(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                auto p = gl.pixel(x, y);
                // The background comes to about 89 red and 115 green, well under the limit. Blue
                // is not tested, so yellow text counts as bright too.
                count += p[0] > 170 && p[1] > 170;
            }
        return count;
    }
    int yellow(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                auto p = gl.pixel(x, y);
                // The limit on blue is what keeps white text out of the count.
                count += p[0] > 170 && p[1] > 150 && p[2] < 110;
            }
        return count;
    }
    // Builds an aircraft with a task of its own, sets the task's results directly instead of
    // flying them, and adds it to the flight. The caller gets a bare pointer; owned keeps the
    // aircraft alive.
    VntAircraft* glider(const char* id, const char* pilot, double altitude, double distance, double speed,
                        bool finished, bool outlanded)
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        aircraft->competitionId = id;
        aircraft->pilotName = pilot;
        aircraft->aircraftType = "VT Trainer";
        aircraft->altitude = altitude;
        auto* ownedTask = new VntTask; // the aircraft deletes it
        VntTask& task = *ownedTask;
        // The points lie on the equator, so the legs are about 44 and 39 km and the whole task
        // about 83 km.
        const double lon[3] = {0, 0.4, 0.75}, elevation[3] = {320, 610, 280};
        for (int i = 0; i < 3; ++i)
            task.addTurnPoint(VntTaskPoint(VntWaypoint(0, lon[i], "P", elevation[i])));
        task.distanceAchieved = distance;
        task.averageSpeed = speed;
        task.finished = finished;
        task.outlanded = outlanded;
        aircraft->task = ownedTask;
        owned.push_back(std::move(aircraft));
        flight.aircraftList.push_back(owned.back().get());
        return owned.back().get();
    }
    void threeGliders()
    {
        // One aircraft still flying, one finished and one landed out, so a picture shows the three
        // states side by side. Only the first becomes the viewed aircraft.
        flight.viewAircraft = glider("VT", "Anna Berg", 1420, 41000, 92.4, false, false);
        glider("K2", "Chris Dale", 0, 81300, 101.7, true, false);
        glider("X7", "Eli Frost", 260, 23800, 70.2, false, true);
    }

    // Declared first, so it is destroyed last and the members below can still reach the context
    // while they are torn down.
    GlTestContext gl{800, 600};
    GngStateManager manager;
    VntFlightServices nullServices;
    std::vector<std::unique_ptr<VntAircraft>> owned;
    VntFlightModule flight{nullptr, &nullServices};
};

TEST_F(FlightWindowsGLTest, ChatWithHistory)
{
    BtkRefPtr<VntChatWindow> chat = new VntChatWindow(&flight, 400, 100, 400, 150, nullptr, VntWindow::CloseButton);
    double clockMs = (14 * 3600 + 2 * 60 + 5) * 1000.0;
    chat->wallClock = [&clockMs] { return clockMs; };
    const float system[4] = {1.0f, 0.2f, 0.2f, 1.0f};
    chat->addMessage("<system>", "Connected to the server", GngVec4f(system[0], system[1], system[2], system[3]));
    // The stamps move on from 14:02:05 to 14:02:46 and then to 14:02:58, so the three messages
    // show different times.
    clockMs += 41000;
    chat->addMessage("<anna>", "thermal over the ridge east end, 2.5 up to cloud base at about 1900 m");
    clockMs += 12000;
    chat->addMessage("<chris>", "thanks, on my way");
    chat->open();
    // Skips the fade, so that a single draw gives the window at full opacity.
    showNow(*chat);
    EXPECT_TRUE(chat->draw());
    save("ui_chat.png");
    // History above the 32 px strip of the input, stamps in yellow at its left.
    EXPECT_GT(yellow(205, 60, 300, 170), 40) << "time stamps";
    // The window covers x 200 to 600 and y 25 to 175. The input strip ends at 57, so a box that
    // starts at 60 sees the history alone.
    EXPECT_GT(bright(300, 60, 590, 170), 100) << "message texts";
}

// A peer's chat line with a byte that is not UTF-8 is wrapped, measured and drawn with the
// interface's face, which has no U+FFFD, as "?": the same pixels as the line "hi?".
TEST_F(FlightWindowsGLTest, ChatTakesALineThatIsNotUtf8)
{
    // Draws one chat from scratch and returns the picture. A new window, a cleared frame and a
    // fixed wall clock leave the second message as the only thing that can differ between two
    // calls.
    auto drawn = [&](const std::string& text) {
        BtkRefPtr<VntChatWindow> chat = new VntChatWindow(&flight, 400, 100, 400, 150, nullptr, VntWindow::CloseButton);
        chat->wallClock = [] { return 14 * 3600 * 1000.0; };
        chat->addMessage("<bob>", "hello");
        chat->addMessage("<bob>", text);
        chat->open(); // typing: no idle fade between two draws
        showNow(*chat);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(chat->draw());
        return gl.grabFrame();
    };
    const QImage expected = drawn("hi?");
    // The byte 0xFF cannot occur in UTF-8. The next line sends U+FFFD itself, properly encoded,
    // and must end up as the same question mark.
    EXPECT_TRUE(drawn("hi\xFF") == expected);
    EXPECT_TRUE(drawn("hi\xEF\xBF\xBD") == expected);
    // Guards the comparison itself: one different glyph has to change the picture, or the
    // equalities above would prove nothing.
    EXPECT_FALSE(drawn("hi!") == expected);
}

TEST_F(FlightWindowsGLTest, HelpFromTheDemoData)
{
    VntHelpWindow help(400, 300, 400, 300);
    // Asserted, because a window without text would leave nothing worth drawing or counting.
    ASSERT_TRUE(help.loadText((Btk::dataDir + "/help.txt").c_str()));
    showNow(help);
    EXPECT_TRUE(help.draw());
    save("ui_help.png");
    EXPECT_GT(bright(205, 160, 595, 430), 300);
}

TEST_F(FlightWindowsGLTest, StandingsOfThreeAircraft)
{
    threeGliders();
    BtkRefPtr<VntResultsMenu> menu = new VntResultsMenu(400, 300, &flight);
    showNow(*menu);
    EXPECT_TRUE(menu->draw());
    save("ui_standings.png");
    // One row for each aircraft, whether flying, finished or landed out.
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_GT(bright(60, 480, 740, 520), 100) << "header";
}

TEST_F(FlightWindowsGLTest, TaskProgressOfThreeAircraft)
{
    threeGliders();
    BtkRefPtr<VntStandingsPlot> plot = new VntStandingsPlot(400, 300, 800, 600, &flight);
    showNow(*plot);
    EXPECT_TRUE(plot->draw());
    save("ui_task_progress.png");
    // The plot fills the whole 800 x 600 frame, so the count does too; the green background is far
    // too low in red to add to it.
    EXPECT_GT(yellow(0, 0, 799, 599), 30) << "aircraft labels";
}

TEST_F(FlightWindowsGLTest, WaypointMenu)
{
    BtkRefPtr<VntWaypointMenu> menu = new VntWaypointMenu(400, 300, "Navigate To: (sorted by distance)");
    struct Row
    {
        const char* name;
        double distance, bearing, elevation, arrival;
    } rows[] = {{"Vale Field", 3400, 12, 410, 780},  {"Ridge East", 9100, 271.6, 980, 120},
                {"Mill", 12345, 140, 0, 300},        {"Forest Gap", 18200, 201, 520, -120},
                {"North Saddle", 26000, 355, 1210, -640}};
    for (const Row& r : rows) {
        auto* item = new VntWaypointMenuItem(&flight, VntWaypoint(0, 0, r.name, r.elevation));
        // The figures are set by hand, because the fixture names no player aircraft from which the
        // item could work them out.
        item->distance = r.distance;
        item->bearing = r.bearing;
        item->elevation = r.elevation;
        item->arrivalHeight = r.arrival;
        item->arrivalAvailable = true;
        menu->addItem(item);
    }
    // Highlights the second row, Ridge East, so the picture shows selected and plain rows
    // together.
    menu->selectedIndex = 1;
    showNow(*menu);
    EXPECT_TRUE(menu->draw());
    save("ui_waypoints.png");
    EXPECT_GT(bright(170, 250, 630, 420), 200);
}

} // namespace
