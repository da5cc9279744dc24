// The flight screen's menu bar and selection menus over a flight screen that is not
// initialised: item texts, which aircraft are listed, the waypoint's arrival height, and
// what choosing an entry does, also after its aircraft left.
#include "WidgetTestSupport.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPAircraft.h"
#include "flight/VntAircraftConfig.h"
#include "navdata/VntWaypointList.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntKeyboardMap.h"
#include "simui/widgets/VntMenuBarItem.h"
#include "simui/windows/VntAircraftMenuItem.h"
#include "simui/windows/VntFlightMenuBar.h"
#include "simui/windows/VntPadlockMenuItem.h"
#include "simui/windows/VntSelectionMenus.h"
#include "simui/windows/VntWaypointMenuItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Shared by the tests of this file; the flight keeps only its address, so it has to outlive every
// fixture.
VntFlightServices nullServices;

// A flight that writes down the key codes it is sent instead of acting on them, so a test can see
// what a menu entry would have triggered.
class KeyedFlight : public VntFlightModule
{
public:
    KeyedFlight() : VntFlightModule(nullptr, &nullServices) {}
    bool keyPress(int, int, int code, const QString&) override
    {
        keys.push_back(code);
        return true;
    }
    std::vector<int> keys;
};

class FlightMenusTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        flight.resize(1000, 600);
    }
    void TearDown() override
    {
        // The list holds bare pointers to aircraft that belong to owned, so it is emptied before
        // the flight is torn down.
        flight.aircraftList.clear();
        WidgetTest::TearDown();
    }
    VntAircraft* listed(std::unique_ptr<VntAircraft> aircraft)
    {
        owned.push_back(std::move(aircraft));
        flight.aircraftList.push_back(owned.back().get());
        return owned.back().get();
    }
    // Builds an aircraft without adding it to the flight. A test passes it to listed() when the
    // flight should know it and keeps it back when it should not.
    static std::unique_ptr<VntAircraft> glider(const char* type, const char* id)
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        aircraft->aircraftType = type;
        aircraft->competitionId = id;
        return aircraft;
    }
    static std::vector<std::string> texts(const VntPopupMenu& menu)
    {
        std::vector<std::string> result;
        for (const VntMenuItem* item : menu.items)
            result.push_back(item->text);
        return result;
    }

    // Declared before flight, so it is destroyed after it and the aircraft outlive the flight that
    // points to them.
    std::vector<std::unique_ptr<VntAircraft>> owned;
    KeyedFlight flight;
};

TEST_F(FlightMenusTest, AircraftItemsNameTypeAndCompetitionId)
{
    // The temporary aircraft lives until the end of the full expression, long enough for the
    // item's text to be compared. An empty competition id drops the brackets as well.
    EXPECT_EQ(VntAircraftMenuItem(&flight, glider("VT Trainer", "VT").get()).text, "VT Trainer (VT)");
    EXPECT_EQ(VntAircraftMenuItem(&flight, glider("VT Trainer", "").get()).text, "VT Trainer");
    EXPECT_EQ(VntPadlockMenuItem(&flight, glider("VT Tug", "AB").get()).text, "VT Tug (AB)");
}

TEST_F(FlightMenusTest, SilentPlayersAreLeftOutOfBothAircraftMenus)
{
    listed(glider("VT Trainer", "VT"));
    struct Remote
    {
        const char* id;
        double silentSeconds;
    } remotes[] = {{"R5", 5}, {"R25", 25}, {"R20", 20}};
    for (const Remote& r : remotes) {
        auto remote = std::make_unique<VntMPAircraft>("vt-trainer");
        remote->aircraftType = "VT Trainer";
        remote->competitionId = r.id;
        remote->clock = 43200;
        // Silence is the gap between the aircraft's clock and its last state: for R25 the state is
        // from 43175, 25 seconds before 43200.
        remote->lastState.time = 43200 - r.silentSeconds;
        listed(std::move(remote));
    }
    const std::vector<std::string> expected{"VT Trainer (VT)", "VT Trainer (R5)", "VT Trainer (R20)"};
    BtkRefPtr<VntPopupMenu> view = VntSelectionMenus::aircraftMenu(flight, false, 'a');
    EXPECT_EQ(texts(*view), expected);
    EXPECT_EQ(view->title, "Select Aircraft");
    EXPECT_EQ(view->toggleKey, 'a');
    EXPECT_EQ(view->rows, 12);
    EXPECT_EQ(view->columns, 2);
    BtkRefPtr<VntPopupMenu> padlock = VntSelectionMenus::aircraftMenu(flight, true, 't');
    // The padlock menu lists the same aircraft by the same rule; what differs is the title and the
    // class of the items.
    EXPECT_EQ(texts(*padlock), expected);
    EXPECT_EQ(padlock->title, "Select Target Aircraft");
    EXPECT_NE(dynamic_cast<VntPadlockMenuItem*>(padlock->items.front()), nullptr);
}

TEST_F(FlightMenusTest, ChoosingAnAircraftThatLeftChangesNothing)
{
    VntAircraft* first = listed(glider("VT Trainer", "A"));
    VntAircraft* second = listed(glider("VT Trainer", "B"));
    // Never listed, so to the flight it is an aircraft that has left, though the object itself
    // lives until the test ends.
    std::unique_ptr<VntAircraft> gone = glider("VT Trainer", "C");
    // The target is a position in aircraftList, and the end of the list stands for no target.
    flight.padlockTarget = flight.aircraftList.end();
    flight.viewAircraft = first;

    VntPadlockMenuItem(&flight, gone.get()).selected();
    EXPECT_TRUE(flight.padlockTarget == flight.aircraftList.end());
    VntAircraftMenuItem(&flight, gone.get()).selected();
    EXPECT_EQ(flight.viewAircraft, first);

    // The same two items with a listed aircraft do take effect, which shows that the refusals
    // above came from the missing list entry.
    VntPadlockMenuItem(&flight, second).selected();
    ASSERT_TRUE(flight.padlockTarget != flight.aircraftList.end());
    EXPECT_EQ(*flight.padlockTarget, second);
    VntAircraftMenuItem(&flight, second).selected();
    EXPECT_EQ(flight.viewAircraft, second);
}

TEST_F(FlightMenusTest, WaypointItemArrivesWithWhatTheGlideLeaves)
{
    VntAircraft* player = listed(glider("VT Trainer", ""));
    flight.playerAircraft = player;
    player->setPosition(46.5, 8.2, 1500);
    // Polar w(v) = -1e-4 v^2 + 0.01 v - 1 (km/h to m/s): speed to fly 100 km/h, sink -1 m/s.
    player->config->scaledA = -0.0001;
    player->config->scaledB = 0.01;
    player->config->scaledC = -1.0;
    // The speed to fly is where the glide is flattest, the root of c / a: the root of 1 / 0.0001
    // is 100. There the polar gives -1 + 1 - 1 = -1 m/s.
    ASSERT_NEAR(player->getSpeedToFly(), 100, 1e-9);
    ASSERT_NEAR(player->getSinkAtSpeedToFly(), -1, 1e-9);
    // 10 km north (a nautical mile per arc minute) at 1000 m: 500 m below the aircraft.
    const double north = 10000.0 / (1852.0 * 60.0);
    VntWaypoint target(46.5 + north, 8.2, "Ridge East", 1000);
    target.index = 7;
    VntWaypointMenuItem item(&flight, target);
    EXPECT_EQ(item.text, "Ridge East");
    EXPECT_EQ(item.index, 7);
    EXPECT_NEAR(item.distance, 10000, 1);
    EXPECT_NEAR(item.bearing, 0, 0.01);
    ASSERT_TRUE(item.arrivalAvailable);
    // At 100 km/h, or 27.8 m/s, the 10 km take 360 seconds. Sinking 1 m/s costs 360 m of the 500 m
    // in hand, which leaves 140 m.
    EXPECT_NEAR(item.arrivalHeight, 140, 0.1);
    EXPECT_EQ(item.arrivalText(), "140");

    item.selected();
    ASSERT_NE(player->nextWaypoint, nullptr);
    EXPECT_EQ(player->nextWaypoint->name, "Ridge East");

    player->config->scaledA = player->config->scaledB = player->config->scaledC = 0; // no polar
    // A new item is built after the polar is cleared. Without a speed to fly and a sink there is
    // no arrival height, and the text says so instead of showing a number.
    VntWaypointMenuItem unknown(&flight, target);
    EXPECT_FALSE(unknown.arrivalAvailable);
    EXPECT_EQ(unknown.arrivalText(), "n/a");
}

TEST_F(FlightMenusTest, WaypointItemsFollowTheSortedList)
{
    VntAircraft* player = listed(glider("VT Trainer", ""));
    flight.playerAircraft = player;
    player->setPosition(46.5, 8.2, 1500);
    VntWaypointList list;
    // The three lie due north of the player by 0.4, 0.1 and 0.2 degrees, about 44, 11 and 22 km.
    // The order given is neither by distance nor by name, so both sorts have work to do.
    list.waypoints() = {VntWaypoint(46.9, 8.2, "Alpha", 500), VntWaypoint(46.6, 8.2, "Charlie", 500),
                        VntWaypoint(46.7, 8.2, "Bravo", 500)};
    VntPopupMenu byDistance(500, 300, 10, 1, "Navigate To: (sorted by distance)", 7);
    // The last argument picks the order: false sorts by distance, true by name.
    VntSelectionMenus::addWaypointItems(byDistance, flight, list, false);
    EXPECT_EQ(texts(byDistance), (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));
    VntPopupMenu byName(500, 300, 10, 1, "Navigate To: (sorted alphabetically)", 7);
    VntSelectionMenus::addWaypointItems(byName, flight, list, true);
    EXPECT_EQ(texts(byName), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

TEST_F(FlightMenusTest, MenuBarEntriesSendTheBoundKeys)
{
    VntKeyboardMap keys;
    keys.setKey(VntKeyboardMap::pause, 'p');
    keys.setKey(VntKeyboardMap::overview, 1008);
    VntFlightMenuBar menuBar(&flight, keys);
    std::vector<VntPopupMenu*> popups;
    for (const auto& child : menuBar.bar->children)
        if (auto* button = dynamic_cast<VntMenuBar::MenuButton*>(child.get()))
            popups.push_back(button->popup.get());
    ASSERT_EQ(popups.size(), 2u);
    auto popup = [&](size_t i) { return popups[i]; };
    EXPECT_EQ(texts(*popup(0)), (std::vector<std::string>{"Screenshot", "Pause", "Exit"}));
    EXPECT_EQ(texts(*popup(1)), (std::vector<std::string>{"Cockpit", "External", "Fixed", "Flyby", "Chase",
                                                          "Overview", "Screensaver"}));
    // Each menu has as many rows as entries, 3 and 7, so they fit in one column.
    EXPECT_EQ(popup(0)->rows, 3);
    EXPECT_EQ(popup(1)->rows, 7);
    EXPECT_GE(popup(0)->textWidth, 100);

    popup(0)->items[1]->selected(); // Pause
    popup(1)->items[5]->selected(); // Overview
    popup(0)->items[2]->selected(); // Exit: "quit" has no key here
    // An action without a bound key sends -1, and the flight still receives the call.
    EXPECT_EQ(flight.keys, (std::vector<int>{'p', 1008, -1}));

    keys.setKey(VntKeyboardMap::pause, 'x'); // later changes do not reach the menu
    popup(0)->items[1]->selected();
    // The entry keeps the code that was bound when the menu bar was built, so a new binding needs
    // a new menu bar.
    EXPECT_EQ(flight.keys.back(), 'p');
    EXPECT_EQ(menuBar.screenWidth(), 1000);
    flight.paused = true;
    // A paused flight keeps the menu bar in place.
    EXPECT_TRUE(menuBar.holdsMenuBar());
}

} // namespace
