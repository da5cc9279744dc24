// The flight screen's keys: routing through widgets, the held map and the quit prompt, the
// command table's order and fall-through, and the commands with limits or messages.
#include "FlightInputFixture.h"
#include "DemoBindings.h"

#include "base/BtkApplicationPaths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using K = VntKeyboardMap;

namespace {
constexpr int keyA = 97, keyB = 98, keyC = 99, keyN = 110, keyP = 112, keyQ = 113, keyR = 114, keyY = 121;
// ctrl is added to a key's code while Ctrl is down, and letters then come as control characters:
// Ctrl+W is 1000000 + 23.
constexpr int keyEscape = 27, keyDelete = 127, keyInsert = 1108, ctrl = 1000000;
} // namespace

TEST_F(FlightInput, ElevatorKeyLimitsElevatorPlusTrim)
{
    struct Case
    {
        double elevator, trim, expected;
    };
    // A press moves the elevator by 0.05. When elevator plus trim then passes 1 or -1, the
    // elevator itself goes to that end: from -0.5 with trim -0.5 the sum is -1.05, so it becomes
    // -1.0 and not -0.55.
    const Case cases[] = {
        {-0.55, 0.5, -0.6}, // sum -0.1: no limit
        {-0.5, -0.5, -1.0}, // sum -1.05 is below -1
        {0.95, 0.0, 1.0},   // up: sum 1.0 is not above 1, the step lands on 1
        {0.5, 0.6, 1.0},    // up: sum 1.15
    };
    bind(K::elevator_down, keyA);
    bind(K::elevator_up, keyB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevator);
        controls->elevator = c.elevator;
        controls->trim = c.trim;
        press(c.elevator < 0 ? keyA : keyB);
        EXPECT_NEAR(controls->elevator, c.expected, 1e-12);
    }
    // The speed hold owns the elevator.
    pilot->speedByPitch = true;
    controls->elevator = 0.2;
    press(keyA);
    EXPECT_DOUBLE_EQ(controls->elevator, 0.2);
}

TEST_F(FlightInput, DeleteAndInsertTrimWhateverTrimIsBoundTo)
{
    bind(K::trim_up, keyA);
    bind(K::trim_down, keyB);
    // Delete and Insert trim by their own codes although trim_up and trim_down are bound
    // elsewhere, 0.01 a press: two up and one down leave 0.01.
    press(keyDelete);
    press(keyDelete);
    EXPECT_NEAR(controls->trim, 0.02, 1e-12);
    press(keyInsert);
    EXPECT_NEAR(controls->trim, 0.01, 1e-12);
    controls->trim = 0.995;
    press(keyA);
    EXPECT_DOUBLE_EQ(controls->trim, 1.0);
}

TEST_F(FlightInput, TimeScaleDoublesUpToSixtyFour)
{
    bind(K::time_scale_up, keyA);
    bind(K::time_scale_down, keyB);
    timeScale = 32;
    press(keyA);
    EXPECT_DOUBLE_EQ(timeScale, 64);
    // Doubling 64 would give 128, above the limit, so the scale stays.
    press(keyA);
    EXPECT_DOUBLE_EQ(timeScale, 64);
    EXPECT_EQ(messages().back(), "Time speedup: x64.0");
    press(keyB);
    EXPECT_DOUBLE_EQ(timeScale, 32);

    // In a shared flight the key only posts the refusal, so the 32 from the last press stays.
    flight->connected = true;
    press(keyA);
    EXPECT_DOUBLE_EQ(timeScale, 32);
    EXPECT_EQ(messages().back(), "Not available in multiplayer");
}

TEST_F(FlightInput, LabelsCycleWithAMessageOnlyWhenTheirVisibilityChanges)
{
    bind(K::toggle_labels, keyA);
    // The mode runs 0, 1, 2 and back to 0, and labels are hidden only in mode 0. The step from 1
    // to 2 changes nothing about that and posts no message, so the counts are 1, 1, 2, 3.
    const int modes[] = {1, 2, 0, 1};
    const bool hidden[] = {false, false, true, false};
    std::vector<size_t> counts;
    for (int i = 0; i < 4; ++i) {
        press(keyA);
        EXPECT_EQ(labelMode, modes[i]);
        EXPECT_EQ(flight->labels->hidden, hidden[i]);
        counts.push_back(messages().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 3}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Aircraft labels: ON", "Aircraft labels: OFF",
                                                    "Aircraft labels: ON"}));
}

TEST_F(FlightInput, ASharedKeyRunsTheFirstCommandThatTakesIt)
{
    // center_rudder comes before right_rudder in the table.
    bind(K::right_rudder, keyC);
    bind(K::center_rudder, keyC);
    controls->pedals = 0.5;
    press(keyC);
    // right_rudder would have moved the pedals to 0.55; zero shows that the table's order decides
    // and not the order of binding.
    EXPECT_DOUBLE_EQ(controls->pedals, 0.0);

    // Without an aerotow towleft passes the key on; inc_towspeed ends it whether or not it acted.
    bind(K::towleft, keyA);
    bind(K::auto_pan, keyA);
    press(keyA);
    EXPECT_TRUE(flight->autoPan);
    bind(K::inc_towspeed, keyB);
    bind(K::auto_pan, keyB);
    press(keyB);
    // autoPan is still on from the first key. Had keyB reached auto_pan too, the toggle would have
    // switched it off.
    EXPECT_TRUE(flight->autoPan);
}

TEST_F(FlightInput, PauseFreezesASoloFlightAndHandsASharedOneToTheAutopilot)
{
    bind(K::pause, keyP);
    press(keyP);
    EXPECT_TRUE(flight->paused);
    press(keyP);
    EXPECT_FALSE(flight->paused);

    flight->connected = true;
    // The autopilot takes its targets from the state at the key press: 25 for the speed hold and
    // 0.2 for the roll hold.
    player->indicatedAirspeed = 25.0;
    player->roll = 0.2;
    press(keyP);
    EXPECT_FALSE(flight->paused);
    EXPECT_TRUE(pilot->speedByPitch && pilot->pitchHold && pilot->rollHold && pilot->rudderCoordination);
    EXPECT_DOUBLE_EQ(pilot->targetSpeed, 25.0);
    EXPECT_DOUBLE_EQ(pilot->targetRoll, 0.2); // rad, what the roll hold's controller compares with
    EXPECT_EQ(messages().back(), "Auto Pilot ON");
    press(keyP);
    EXPECT_FALSE(flight->paused);
    EXPECT_FALSE(pilot->speedByPitch || pilot->pitchHold || pilot->rollHold);
    EXPECT_EQ(messages().back(), "Auto Pilot OFF");
}

TEST_F(FlightInput, UnboundKeysLogTheirCodeButModifiersAlone)
{
    theOptions.debug_mode = false;
    LogCapture log;
    EXPECT_FALSE(press(ctrl));
    EXPECT_FALSE(press(0));
    EXPECT_FALSE(press(keyQ));
    EXPECT_TRUE(log.contains("Pressed key 113"));
    // Three presses ran nothing, yet only q left a line: the bare modifier and code 0 are not
    // logged.
    EXPECT_EQ(log.count("Pressed key"), 1);
    // Ctrl+W toggles the wireframe only in debug mode.
    press(ctrl + 23);
    EXPECT_FALSE(flight->wireframe);
    theOptions.debug_mode = true;
    press(ctrl + 23);
    EXPECT_TRUE(flight->wireframe);
}

TEST_F(FlightInput, AKeyAWidgetTakesIsNotHeld)
{
    BtkRefPtr<FakeWindow> menu(new FakeWindow);
    menu->takesKeys = true;
    flight->rootWidgets.push_back(BtkRefPtr<VntFlightWidget>(menu.get()));
    bind(K::inc_throttle, keyA);
    press(keyA);
    // A taken key stops at the widget: it is neither entered as held nor run as a command.
    EXPECT_FALSE(flight->keyboardMap().isHeld(keyA));
    EXPECT_DOUBLE_EQ(controls->throttle, 0.0);
    EXPECT_EQ(menu->keys, std::vector<int>{keyA});

    // The same widget now refuses the key, which goes on to the held map and to inc_throttle for
    // one step of 0.1.
    menu->takesKeys = false;
    press(keyA);
    EXPECT_TRUE(flight->keyboardMap().isHeld(keyA));
    EXPECT_NEAR(controls->throttle, 0.1, 1e-12);
    release(keyA);
    EXPECT_FALSE(flight->keyboardMap().isHeld(keyA));

    // The chat window is asked before the root widgets.
    BtkRefPtr<RecordingChat> chat(new RecordingChat);
    flight->chatWindow = chat.get();
    bind(K::chat, keyB);
    press(keyB);
    EXPECT_TRUE(chat->isShown());
    EXPECT_EQ(chat->opens, 1);
}

TEST_F(FlightInput, QuitPromptExitsRestartsOrCloses)
{
    app = std::make_unique<CountingApplication>();
    start(app.get());
    bind(K::quit, keyEscape);
    flight->quitMessage = services.hud->createMessage("Really quit? [Y/N] or Restart [R]", 0, 10);
    struct Case
    {
        int key;
        bool connected;
        int exits, restarts;
        bool promptAfter;
    };
    // Y and R leave the prompt flagged as shown; N closes it. In a shared flight R restarts
    // nothing and closes the prompt like N.
    const Case cases[] = {
        {keyY, false, 1, 0, true}, {keyR, false, 0, 1, true}, {keyN, false, 0, 0, false}, {keyR, true, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        app->exits = app->restarts = 0;
        flight->connected = c.connected;
        // Cases with Y and a solo R end with the flag still set, and the next Escape has to open
        // the prompt from a closed state.
        flight->quitPromptShown = false;
        bind(K::inc_throttle, c.key); // a prompt answer never runs the key's command
        controls->throttle = 0;
        press(keyEscape);
        EXPECT_TRUE(flight->quitPromptShown);
        EXPECT_EQ(services.hud->queued.back(), "Really quit? [Y/N] or Restart [R]");
        press(c.key);
        EXPECT_EQ(app->exits, c.exits);
        EXPECT_EQ(app->restarts, c.restarts);
        EXPECT_EQ(flight->quitPromptShown, c.promptAfter);
        EXPECT_DOUBLE_EQ(controls->throttle, 0.0);
        bind(K::inc_throttle, -1);
    }
    // Only the two closing cases, N and R in a shared flight, take the message off the HUD.
    EXPECT_EQ(services.hud->removed.size(), 2u);
}

TEST_F(FlightInput, MomentaryControlsLastWhileTheirKeyIsDown)
{
    bind(K::wheelbrakes, keyA);
    bind(K::mast_extend, keyB);
    controls->parkBrake = true;
    press(keyA);
    press(keyB);
    EXPECT_DOUBLE_EQ(controls->wheelbrakes, 1.0);
    EXPECT_FALSE(controls->parkBrake);
    EXPECT_TRUE(controls->mastExtend);
    release(keyA);
    EXPECT_DOUBLE_EQ(controls->wheelbrakes, 0.0);
    // Each release ends only its own key's control: the mast stays extended until keyB comes up.
    EXPECT_TRUE(controls->mastExtend);
    release(keyB);
    EXPECT_FALSE(controls->mastExtend);
}

TEST_F(FlightInput, ControlKeysStepWithinTheirLimits)
{
    struct Case
    {
        K::Command command;
        double VntAircraftControls::*value;
        double start, expected;
    };
    // Starts near an end show the clamp and others a full step: throttle 0.95 + 0.1 stops at 1.0,
    // pedals 0.5 + 0.05 go to 0.55.
    const Case cases[] = {
        {K::inc_throttle, &VntAircraftControls::throttle, 0.95, 1.0},
        {K::dec_throttle, &VntAircraftControls::throttle, 0.05, 0.0},
        {K::left_aileron, &VntAircraftControls::aileron, -0.98, -1.0},
        {K::right_rudder, &VntAircraftControls::pedals, 0.5, 0.55},
        {K::extend_airbrakes, &VntAircraftControls::airbrakes, 0.3, 0.4},
        {K::inc_prop_speed, &VntAircraftControls::propSpeed, 418.0, 418.87902047863906},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(K::commandName(c.command));
        bind(c.command, keyA);
        controls->*c.value = c.start;
        press(keyA);
        EXPECT_NEAR(controls->*c.value, c.expected, 1e-9);
        // Without this the command would go on sharing keyA with the next one, and the earlier in
        // the table would take the press.
        bind(c.command, -1);
    }
    bind(K::inc_magnetos, keyA);
    press(keyA);
    EXPECT_EQ(controls->magnetos, 3);
    // The roll hold owns the ailerons.
    bind(K::right_aileron, keyB);
    pilot->rollHold = true;
    controls->aileron = 0;
    press(keyB);
    EXPECT_DOUBLE_EQ(controls->aileron, 0.0);
}

TEST_F(FlightInput, AutoRudderAndHeadingHold)
{
    bind(K::auto_rudder, keyA);
    bind(K::auto_heading, keyB);
    // Switching auto rudder on has to centre the pedals, so they start deflected to make the
    // change visible.
    controls->pedals = 0.4;
    press(keyA);
    EXPECT_TRUE(flight->autoRudder);
    EXPECT_TRUE(pilot->rudderCoordination);
    EXPECT_DOUBLE_EQ(controls->pedals, 0.0);
    EXPECT_EQ(messages().back(), "Auto Rudder ON");

    player->heading = M_PI / 2;
    press(keyB);
    EXPECT_TRUE(pilot->headingByRoll && pilot->rollHold && pilot->rollHoldEngage);
    // The heading is kept in radians and the hold's target in degrees: pi / 2 becomes 90.
    EXPECT_NEAR(pilot->targetHeading, 90.0, 1e-9);
    EXPECT_EQ(messages().back(), "Auto Heading ON");
    // Under the roll hold the rudder stays the autopilot's.
    press(keyA);
    EXPECT_TRUE(flight->autoRudder);
    press(keyB);
    // Heading is held by rolling, so ending it ends the roll hold too.
    EXPECT_FALSE(pilot->headingByRoll || pilot->rollHold);
    EXPECT_TRUE(pilot->rudderCoordination); // auto rudder keeps it
    EXPECT_EQ(messages().back(), "Auto Heading OFF");

    // Messages off: the same toggles, silently.
    flight->messagesEnabled = false;
    const size_t before = messages().size();
    press(keyA);
    // With the roll hold gone the key can switch auto rudder off, which it could not do above.
    EXPECT_FALSE(flight->autoRudder);
    EXPECT_EQ(messages().size(), before);
}

TEST_F(FlightInput, MenusOpenFromTheirKeysWithTheirToggleKey)
{
    bind(K::select_aircraft, keyA);
    bind(K::standings_plot, keyB);
    press(keyA);
    ASSERT_EQ(services.made.size(), 1u);
    EXPECT_EQ(services.made[0]->kind, VntFlightWindowKind::aircraftMenu);
    EXPECT_EQ(services.made[0]->toggleKey, keyA);
    EXPECT_TRUE(services.made[0]->isShown());
    EXPECT_EQ(flight->rootWidgets.size(), 1u);
    press(keyB); // the viewed aircraft has no task
    EXPECT_EQ(services.made.size(), 1u);
}

TEST_F(FlightInput, ServerPermissionGatesThermalsAndRibbons)
{
    bind(K::thermal_cheat, keyA);
    bind(K::track_ribbon, keyB);
    // The ribbon key hides or shows this group; it starts visible, so a refused press must leave
    // hidden false and an allowed one sets it.
    flight->ribbons = new GngGroup(nullptr);
    serverFlags = 0;
    press(keyA);
    press(keyB);
    EXPECT_FALSE(flight->showThermals);
    EXPECT_FALSE(flight->ribbons->hidden);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Thermal visuals are not allowed on this server!",
                                                    "Track visuals are not allowed on this server!"}));
    // 3 sets both low bits, which lets both commands through; 0 above refused both.
    serverFlags = 3;
    press(keyA);
    press(keyB);
    EXPECT_TRUE(flight->showThermals);
    EXPECT_TRUE(flight->ribbons->hidden);
    EXPECT_EQ(messages().back(), "Track ribbons: OFF");
}

TEST_F(FlightInput, DemoSpotAndFixedViewKeysSelectTheirCameras)
{
    ASSERT_TRUE(readDemoBindings(flight->keyboardMap()));
    struct Case
    {
        int code; // the demo file's key
        VntViewCamera VntFlightModule::*camera;
    } cases[] = {{'2', &VntFlightModule::spotCamera}, {'3', &VntFlightModule::fixedCamera},
                 {'2', &VntFlightModule::spotCamera}};
    // The third case goes back from the fixed view to the spot view, so key 2 is tried from two
    // different views.
    for (const Case& c : cases) {
        EXPECT_TRUE(press(c.code)) << char(c.code);
        release(c.code);
        EXPECT_EQ(flight->currentCamera, &(flight.get()->*c.camera)) << char(c.code);
    }
}

// Every flight command the demo bindings give a key is taken by the flight screen when its
// key is pressed on a fresh flight: a code that reaches the screen (the key path test) runs
// a command, and none falls through to the unbound-key line.
TEST_F(FlightInput, EveryDemoBindingRunsACommandOnAFreshFlight)
{
    // The bindings are read once into a map of their own, because each start below makes a new
    // flight that has to be bound again.
    VntKeyboardMap demo;
    ASSERT_TRUE(readDemoBindings(demo));
    // The replay keys and force_tp are the map screen's; the tow turns need a towplane ahead.
    const K::Command elsewhere[] = {K::forward_key,        K::backward_key,   K::forward_single_key,
                                    K::backward_single_key, K::forward_10_key, K::backward_10_key,
                                    K::force_tp,            K::towleft,        K::towright};
    int pressed = 0;
    for (int i = 0; i < K::commandCount; ++i) {
        const auto command = K::Command(i);
        const int code = demo.key(command);
        // -1 marks a command the demo leaves without a key.
        if (code == -1 || std::find(std::begin(elsewhere), std::end(elsewhere), command) != std::end(elsewhere))
            continue;
        // A fresh flight for each command keeps pauses, prompts and windows of the one before from
        // taking the key.
        start(nullptr);
        theOptions.movie_capture = true; // the movie key runs only while capturing
        // The whole table is bound, not just this command, so a key shared by several runs through
        // them in the flight's own order.
        for (int j = 0; j < K::commandCount; ++j)
            bind(K::Command(j), demo.key(K::Command(j)));
        LogCapture log;
        EXPECT_TRUE(press(code)) << K::commandName(command) << " = " << code;
        release(code);
        EXPECT_EQ(log.count("Pressed key"), 0) << K::commandName(command) << ": " << log.text();
        ++pressed;
    }
    // Guards against passing with hardly a key pressed, if the bindings came out nearly empty.
    EXPECT_GT(pressed, 80);
}
