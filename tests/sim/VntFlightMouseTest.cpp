// The flight screen's mouse without a scene: widget routing, mouse look, the wheel, the
// picked instrument across press and release, and the choice of the viewed aircraft.
#include "FlightInputFixture.h"

#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "sim/VntPanelDisplay.h"

namespace {
constexpr int left = 1, right = 4;

// Every docked pick hits the instrument node of the aircraft it is asked about; the events
// the instruments get are recorded by name.
struct FakePanelDisplay : VntNullPanelDisplay
{
    // The position arguments are ignored, so which instrument is hit depends on the aircraft
    // alone: a test can press at (10, 10) and release at (200, 200) and still be over the same
    // one.
    bool pickDocked(VntAircraft* aircraft, int, int, int, int, BtkRefPtr<GngNode>& instrument,
                    BtkRefPtr<GngNode>& hit) override
    {
        // Without an aircraft or a panel the pick misses and leaves both output pointers as they
        // were.
        if (!aircraft || !aircraft->instrumentPanel)
            return false;
        instrument = aircraft->instrumentPanel.get();
        hit = aircraft->instrumentPanel.get();
        return true;
    }
    void instrumentMouse(GngNode* instrument, Mouse event, int, int, int, GngNode*) override
    {
        // Indexed by the numeric value of the event, so the order here must match the enumerators
        // of Mouse.
        static const char* names[] = {"press", "release", "double", "drag"};
        events.push_back(std::string(names[int(event)]) + " " + instrument->name());
    }
    std::vector<std::string> events;
};

struct PanelServices : WindowServices
{
    // The display belongs to the caller; panel only observes it, so the tests can read the
    // recorded events through it.
    std::unique_ptr<VntPanelDisplay> createPanelDisplay() override { return own(panel); }
    FakePanelDisplay* panel = nullptr;
};

// Makes an aircraft whose last state is dataAge seconds old. It is not in the flight's list yet;
// the caller has to insert it.
VntMPAircraft* remoteAircraft(double dataAge)
{
    auto* aircraft = new VntMPAircraft("vt-trainer");
    aircraft->lastState.time = 100;
    // Age is clock minus lastState.time: with dataAge 25 the clock reads 125 against a state from
    // 100.
    aircraft->clock = 100 + dataAge;
    return aircraft;
}
} // namespace

class FlightMouse : public FlightInput
{
protected:
    void SetUp() override
    {
        FlightInput::SetUp();
        // Destroys the base fixture's module before the next one is built; the assignment alone
        // would construct the new one while the old still exists.
        flight.reset();
        flight = std::make_unique<VntFlightModule>(nullptr, &panelServices);
        // The expected numbers below rest on this size: 900 pixels across for the turn, 600 down
        // for the pitch and the flipped y.
        flight->resize(900, 600);
        player = addAircraft("D-0001");
        flight->playerAircraft = player;
    }
    // Gives the aircraft an interior and a panel the fake pick can hit; the name is what turns up
    // in the recorded events.
    void giveCockpit(VntAircraft* aircraft, const std::string& instrumentName)
    {
        aircraft->interiorVisual = new VntAircraftVisual();
        aircraft->instrumentPanel = new VntNullInstrumentPanel(nullptr);
        aircraft->instrumentPanel->setName(instrumentName);
    }
    PanelServices panelServices;
};

TEST_F(FlightMouse, RightDragTurnsHalfARoundPerWindowWidth)
{
    struct Case
    {
        double heading0, pitch0;
        int dx, dy;
        double heading, pitch;
    };
    // Across, 180 degrees over 900 pixels is 0.2 per pixel, so 100 pixels turn 20. Down, 90
    // degrees over 600 pixels is 0.15 per pixel: 300 pixels take pitch 10 to -35, and 600 up would
    // take 80 to 170 but stop at 90.
    const Case cases[] = {
        {0, 0, 900, 0, 180, 0},      // the full width
        {170, 0, 100, 0, -170, 0},   // 170 + 20 wraps
        {-170, 0, -100, 0, 170, 0},  // -170 - 20 wraps the other way
        {0, 10, 0, 300, 0, -35},     // half the height: 45 degrees down
        {0, 80, 0, -600, 0, 90},     // limited at straight up
    };
    flight->setSpotView(); // an outside view turns freely
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading0);
        flight->currentCamera->heading = c.heading0;
        flight->currentCamera->pitch = c.pitch0;
        flight->mousePress(100, 300, right);
        // The first case drags to x = 1000, outside the window, and must still count in full.
        flight->mouseDrag(100 + c.dx, 300 + c.dy);
        EXPECT_NEAR(flight->currentCamera->heading, c.heading, 1e-9);
        EXPECT_NEAR(flight->currentCamera->pitch, c.pitch, 1e-9);
        // Ends the look, so the next case measures its drag from its own press.
        flight->mouseRelease(100 + c.dx, 300 + c.dy, right);
        EXPECT_FALSE(flight->mouseLook);
    }
}

TEST_F(FlightMouse, WheelOfZeroZoomsOut)
{
    flight->setSpotView();
    VntViewCamera& spot = *flight->currentCamera;
    spot.distance = 20;
    flight->wheel(0, 10, 10, 0);
    const double out = spot.distance;
    EXPECT_NE(out, 20);
    flight->wheel(120, 10, 10, 0);
    // One positive step undoes the zero step exactly, and the negative step below lands on the
    // same distance as zero did.
    EXPECT_DOUBLE_EQ(spot.distance, 20);
    flight->wheel(-120, 10, 10, 0);
    EXPECT_DOUBLE_EQ(spot.distance, out);
}

TEST_F(FlightMouse, WidgetsTakeTheMouseFirstWithYFromTheBottom)
{
    BtkRefPtr<FakeWindow> menu(new FakeWindow);
    menu->takesMouse = true;
    flight->rootWidgets.push_back(BtkRefPtr<VntFlightWidget>(menu.get()));
    flight->setSpotView();
    flight->mousePress(100, 150, right);
    // y is counted from the bottom: 600 - 150 = 450.
    EXPECT_EQ(menu->presses, (std::vector<std::vector<int>>{{100, 450, right}}));
    // The same right press would start mouse look in this view had the widget not taken it.
    EXPECT_FALSE(flight->mouseLook);
}

TEST_F(FlightMouse, CyclingSkipsOneStaleAircraft)
{
    VntAircraft* stale = remoteAircraft(25);
    flight->aircraftList.push_back(stale);
    VntAircraft* b = addAircraft("B");
    flight->cycleVisibleAircraft();
    EXPECT_EQ(flight->viewAircraft, b);
    flight->cycleVisibleAircraft();
    EXPECT_EQ(flight->viewAircraft, player);

    // Two stale ones in a row: the second is viewed.
    VntAircraft* second = remoteAircraft(21);
    // The list is now player, stale, second, B. From the player only one entry is skipped, so
    // second is viewed despite its 21 s.
    flight->aircraftList.insert(std::next(flight->aircraftList.begin(), 2), second);
    flight->cycleVisibleAircraft();
    EXPECT_EQ(flight->viewAircraft, second);
    // A remote aircraft heard from 5 s ago is not stale.
    static_cast<VntMPAircraft*>(stale)->clock = 105;
    flight->setViewAircraft(player);
    flight->cycleVisibleAircraft();
    EXPECT_EQ(flight->viewAircraft, stale);
}

TEST_F(FlightMouse, NearestAircraftAndPadlock)
{
    VntAircraft* far = addAircraft("FAR");
    VntAircraft* near = addAircraft("NEAR");
    VntAircraft* stale = remoteAircraft(30);
    flight->aircraftList.push_back(stale);
    // Distances from the player are 900 m to far, 300 m to near and 10 m to stale, so near wins
    // only because the stale aircraft is left out.
    player->earthPosition = BtkVec3d(6378000, 0, 0);
    far->earthPosition = BtkVec3d(6378000, 900, 0);
    near->earthPosition = BtkVec3d(6378000, 0, 300);
    stale->earthPosition = BtkVec3d(6378000, 10, 0);
    EXPECT_EQ(flight->nearestAircraft(), near);
    EXPECT_EQ(flight->nearestAircraft(near), player);
    flight->padlockNearest();
    // The target is an iterator into the list, with end() for no target, so it is checked before
    // it is dereferenced.
    ASSERT_NE(flight->padlockTarget, flight->aircraftList.end());
    EXPECT_EQ(*flight->padlockTarget, near);
    // Cycling the target from NEAR skips the stale one and wraps to the player.
    flight->cyclePadlockTarget();
    EXPECT_EQ(*flight->padlockTarget, player);
}

TEST_F(FlightMouse, ReleaseGoesToThePressedInstrumentUntilItsAircraftLeaves)
{
    giveCockpit(player, "vario");
    flight->setInsideView();
    flight->mousePress(10, 10, left);
    flight->mouseRelease(200, 200, left);
    flight->mouseDoubleClick(300, 300, left);
    EXPECT_EQ(panelServices.panel->events, (std::vector<std::string>{"press vario", "release vario", "double vario"}));

    // A towplane viewed and pressed, then gone before the release.
    VntAircraft* towplane = addAircraft("TOW");
    giveCockpit(towplane, "tow altimeter");
    flight->towplane = towplane;
    flight->setViewAircraft(towplane);
    flight->setInsideView();
    flight->mousePress(10, 10, left);
    // The module's pointer and list entry both go before the delete, so neither is left dangling.
    flight->towplane = nullptr;
    flight->removeAircraft(towplane);
    delete towplane;
    // Drops the recorded press on the tow altimeter, so whatever is found below came after the
    // removal.
    panelServices.panel->events.clear();
    flight->mouseRelease(10, 10, left);
    flight->mouseDoubleClick(10, 10, left);
    EXPECT_TRUE(panelServices.panel->events.empty());
    EXPECT_FALSE(flight->pickedInstrument);
}
