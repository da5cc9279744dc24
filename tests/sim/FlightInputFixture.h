// A flight screen without scene for the input tests: the fakes of the later layers, a
// player aircraft with controls and an autopilot, a recording chat window, windows the
// services hand out, and an application whose exit and restart are only counted.
#pragma once

#include "FlightModuleFakes.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "engine/GngGroup.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntOptions.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Counting in place of ending or restarting the process keeps the test running, so it can check
// afterwards how often each was asked for.
struct CountingApplication : VntApplication
{
    void exitProcess() override { ++exits; }
    void restartProcess() override { ++restarts; }
    int exits = 0, restarts = 0;
};

// A window that takes the keys and clicks it is told to.
struct FakeWindow : VntNullWidget
{
    bool keyPress(int code, const std::string&) override
    {
        // Recorded whether or not the window takes the key, so a test can tell a key that was
        // offered and declined from one that never came.
        keys.push_back(code);
        return takesKeys;
    }
    bool keyRelease(int code) override { return takesKeys; }
    bool mousePress(int x, int y, int buttons) override
    {
        presses.push_back({x, y, buttons});
        return takesMouse;
    }
    bool isResultsMenu() const override { return kind == VntFlightWindowKind::resultsMenu; }
    bool isStandingsPlot() const override { return kind == VntFlightWindowKind::standingsPlot; }

    VntFlightWindowKind kind = VntFlightWindowKind::aircraftMenu;
    int toggleKey = -1;
    bool takesKeys = false, takesMouse = false;
    std::vector<int> keys;
    std::vector<std::vector<int>> presses;
};

struct RecordingChat : VntNullChatWindow
{
    void addMessage(const std::string& sender, const std::string& text, const float*) override
    {
        // Sender and text are joined with nothing between them: "A: " and "hi" are kept as "A:
        // hi".
        lines.push_back(sender + text);
    }
    void open() override { ++opens; }
    std::vector<std::string> lines;
    int opens = 0;
};

struct WindowServices : FakeServices
{
    BtkRefPtr<VntFlightWidget> createWindow(VntFlightModule*, VntFlightWindowKind kind, int toggleKey) override
    {
        BtkRefPtr<FakeWindow> window(new FakeWindow);
        window->kind = kind;
        window->toggleKey = toggleKey;
        // The list holds a reference of its own, so a test can still inspect a window after the
        // flight screen has let go of it.
        made.push_back(window);
        return BtkRefPtr<VntFlightWidget>(window.get());
    }
    std::vector<BtkRefPtr<FakeWindow>> made;
};

class FlightInput : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        theOptions = VntOptions();
        timeScale = 1.0;
        labelMode = 0;
        serverFlags = 0xFF;
        start(nullptr);
    }
    void TearDown() override
    {
        // The flight was given a bare pointer to the application, so it has to be destroyed before
        // the application is.
        flight.reset();
        app.reset();
        theOptions = VntOptions();
        timeScale = 1.0;
        labelMode = 0;
        serverFlags = 0xFF;
    }
    // A new flight, on the application when one is given.
    void start(VntApplication* application)
    {
        // Without this the assignment below would build the new flight while the old one still
        // lived. The fixture's player, controls and pilot pointers refer to the old flight until
        // they are set again further down.
        flight.reset();
        flight = std::make_unique<VntFlightModule>(application, &services);
        flight->paused = false;
        // init() is not called here, so the label group is made by hand; it starts out hidden.
        flight->labels = new GngGroup(nullptr);
        flight->labels->hidden = true;
        player = addAircraft("D-0001");
        flight->playerAircraft = player;
        controls = player->controls;
        pilot = player->pilot;
    }
    // Gives the aircraft its own controls and autopilot. The returned pointer is good until the
    // next start() or TearDown(), when the flight that owns the aircraft goes.
    VntAircraft* addAircraft(const std::string& registration)
    {
        auto* aircraft = new VntAircraft("vt-trainer");
        aircraft->registration = registration;
        aircraft->controls = new VntAircraftControls();
        aircraft->pilot = new VntAutoPilot();
        flight->aircraftList.push_back(aircraft); // the flight screen deletes it
        // Only an aircraft added while none is viewed takes the view. start() adds the player
        // first, so aircraft a test adds later leave the view on the player.
        if (!flight->viewAircraft)
            flight->setViewAircraft(aircraft);
        return aircraft;
    }
    void bind(VntKeyboardMap::Command command, int code) { flight->keyboardMap().setKey(command, code); }
    bool press(int code) { return flight->keyPress(0, 0, code, QString()); }
    void release(int code) { flight->keyRelease(0, 0, code); }
    // Reads the HUD the services handed out last, so it needs a flight that has already asked for
    // one; messages of an earlier flight are not in it.
    std::vector<std::string>& messages() { return services.hud->messages; }

    WindowServices services;
    // Empty until a test makes one and passes it to start().
    std::unique_ptr<CountingApplication> app;
    std::unique_ptr<VntFlightModule> flight;
    VntAircraft* player = nullptr;
    VntAircraftControls* controls = nullptr;
    VntAutoPilot* pilot = nullptr;
};
