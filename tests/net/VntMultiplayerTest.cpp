// The flight screen's multiplayer session over a scripted client: what it sends on its
// ticks, what each message of the server does to the remote tables, the chat, the clocks
// and the weather, and the loaders of joining players.
#include "MultiplayerTestSupport.h"

#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGroup.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntTowHook.h"
#include "navdata/VntTask.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntChatWindow.h"
#include "simui/windows/VntFlightWindows.h"
#include "support/LogCapture.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Takes ints so that opcodes, ids and characters can stand in one list without casts; each value
// is cut to its low eight bits.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// A thermal of the server at the valley's foot (900 m), born as it comes.
VntNetThermal valleyThermal(double height, double radius, double strength, double lifetime)
{
    VntNetThermal thermal;
    thermal.latitude = 47.09;
    thermal.longitude = 10.17;
    thermal.base = 900;
    thermal.height = height;
    thermal.radius = radius;
    thermal.strength = strength;
    thermal.lifetime = lifetime;
    thermal.birthTime = -1;
    return thermal;
}

VntNetMessage chatFrom(uint8_t sender, const std::string& text)
{
    VntNetMessage message;
    writeChat(message, VntNetChat{sender, text});
    return message;
}

// Builds a state whose numbers are in range except, where a test wants it, the latitude. The time
// of 50000 s lies within the day, so a refusal can only come from the latitude, and a state that
// gets through shows by its new time.
VntNetMessage stateOf(uint8_t opcode, uint8_t id, double latitude)
{
    VntNetState state;
    state.playerId = id;
    state.time = 50000;
    state.latitude = latitude;
    state.longitude = 10.1649;
    state.altitude = 1500;
    VntNetMessage message;
    writeState(message, opcode, state);
    return message;
}

// Sets the two coordinates and leaves the other fields of the task point at their defaults.
VntTaskPoint point(double latitude, double longitude)
{
    VntTaskPoint p;
    p.lat = latitude;
    p.lon = longitude;
    return p;
}

} // namespace

// ---- the state on the wire

TEST(MultiplayerEncode, StateBytesOfAKnownAircraft)
{
    // Each value is picked so that its encoding can be worked out by hand: whole numbers for the
    // f32 fields, and a movement along one axis for the packed vectors.
    VntAircraft aircraft("vt-trainer");
    aircraft.latitude = 47.0;
    aircraft.longitude = 10.0;
    aircraft.altitude = 1000.0;
    aircraft.roll = 0;
    aircraft.pitch = 0;
    aircraft.heading = M_PI / 2;
    aircraft.localVelocity = BtkVec3d(30, 0, 0);
    aircraft.localAcceleration = BtkVec3d(0, 0, 2);
    auto* controls = new VntAircraftControls;
    controls->aileron = 0.5;
    controls->elevator = 0.8;
    // 0.8 + 0.5 would be 1.3, beyond what the four bits of the elevator can hold.
    controls->trim = 0.5; // elevator + trim clamps at 1
    controls->rudder = -1;
    controls->flaps = 0.4;
    controls->airbrakes = 1;
    controls->gearDown = true;
    controls->canopyOpen = false;
    aircraft.controls = controls;

    VntNetState state;
    state.playerId = 5;
    state.time = 43200;
    VntMultiplayer::encodeState(aircraft, true, state);
    VntNetMessage message;
    writeState(message, VntNet::AIRCRAFT_STATE, state);
    // The whole message is compared, so a moved field or a changed rounding shows. Numbers are
    // little-endian: 43200 as f32 is 0x4728C000 and goes out as 00 C0 28 47. Vectors are a length
    // and a direction: 30 m/s becomes 6000 (200 per m/s), 2 m/s^2 becomes 1000 (500 per m/s^2),
    // and a full component of the direction is 32767. The parts add up to 61 bytes.
    const std::vector<uint8_t> expected = bytesOf({
        0x07, 0x05,
        0x00, 0xC0, 0x28, 0x47, // 43200 s
        0x00, 0x00, 0x3C, 0x42, // 47 degrees
        0x00, 0x00, 0x20, 0x41, // 10 degrees
        0x00, 0x00, 0x7A, 0x44, // 1000 m
        0x00, 0x00, 0x00, 0x00, // roll, pitch
        0xFF, 0x3F,             // heading pi/2: trunc(16383.75)
        0x70, 0x17, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00, // 30 m/s north: 6000, (32767, 0, 0)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // no rotation
        0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x7F, // 2 m/s^2 down: 1000, (0, 0, 32767)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xFB, 0x61, 0xF0, 0x01, // aileron 11, elevator 15, rudder 1, flaps 6, throttle 0, brakes 15, rudder 1
        0x29,                   // gear down, canopy closed, thermal visuals
    });
    EXPECT_EQ(message.bytes(), expected);
    // The clamp is already in the state, so it happens in encodeState and not in the writing of
    // the bytes.
    EXPECT_DOUBLE_EQ(state.controls.elevator, 1.0);
}

TEST(MultiplayerEncode, EachFlagHasItsCondition)
{
    // One condition of the flag byte: what is changed on an aircraft that would otherwise give 0,
    // and the byte that must follow.
    struct Case
    {
        const char* name;
        std::function<void(VntAircraft&)> set;
        bool thermalVisuals;
        uint8_t expected;
    };
    // Three flags need more than one look. The water bit wants an open valve and water above a
    // small remainder: 0.01 counts, 0.0005 does not. The canopy bit is set by a closed canopy, not
    // an open one. The hooks of tow and winch share bit 16, and a hook that is there but not
    // engaged leaves it clear.
    const Case cases[] = {
        {"gear up, canopy open", [](VntAircraft&) {}, false, 0},
        {"gear down", [](VntAircraft& a) { a.controls->gearDown = true; }, false, 1},
        {"valve open with water", [](VntAircraft& a) { a.controls->waterValve = 1; a.massModel->waterMass = 0.01; }, false, 2},
        {"valve open, tanks empty", [](VntAircraft& a) { a.controls->waterValve = 1; a.massModel->waterMass = 0.0005; }, false, 0},
        {"water, valve closed", [](VntAircraft& a) { a.massModel->waterMass = 50; }, false, 0},
        {"canopy closed", [](VntAircraft& a) { a.controls->canopyOpen = false; }, false, 8},
        {"tow hook engaged", [](VntAircraft& a) { a.towHook = new VntTowHook; a.towHook->engaged = true; }, false, 16},
        {"winch hook engaged", [](VntAircraft& a) { a.winchHook = new VntTowHook; a.winchHook->engaged = true; }, false, 16},
        {"hook not engaged", [](VntAircraft& a) { a.towHook = new VntTowHook; }, false, 0},
        {"thermal visuals", [](VntAircraft&) {}, true, 32},
    };
    for (const Case& c : cases) {
        // A fresh aircraft for each case, so that no setting of an earlier one adds its bit.
        VntAircraft aircraft("vt-trainer");
        aircraft.controls = new VntAircraftControls;
        // Gear up and canopy open are written out because together they are the state that encodes
        // to 0; any bit then comes from the case itself.
        aircraft.controls->gearDown = false;
        aircraft.controls->canopyOpen = true;
        aircraft.massModel = new VntAircraftMass;
        c.set(aircraft);
        VntNetState state;
        VntMultiplayer::encodeState(aircraft, c.thermalVisuals, state);
        // The casts make a failure print numbers, since gtest shows a uint8_t as a character.
        EXPECT_EQ(int(state.flags), int(c.expected)) << c.name;
    }
}

// ---- ticks and the message loop

TEST_F(MultiplayerFlight, MessagesBeforeTheConfirmationEveryStepAfterItOnTicks)
{
    ASSERT_TRUE(join());
    VntNetMessage notice;
    writeServerMessage(notice, "welcome");
    receive(notice);
    // A thousandth of a second is far less than a tick, so the line can only have come through
    // because nothing waits for ticks before the confirmation.
    step(0.001);
    EXPECT_EQ(chat().count("<server>", "welcome"), 1) << "handled on the very next step";

    confirm();
    ASSERT_TRUE(flight->connectOk);
    receive(notice);
    step(0.02);
    EXPECT_EQ(chat().count("<server>", "welcome"), 2) << "the first step after it ticks";
    receive(notice);
    // Counts the steps until the third line appears; the limit of 20 ends the loop if it never
    // does. The countdown of 0.1 s is used up by five steps of 0.02 s.
    int steps = 0;
    while (chat().count("<server>", "welcome") < 3 && steps < 20) {
        step(0.02);
        ++steps;
    }
    EXPECT_EQ(steps, 5) << "the next tick, 0.1 s later";
    // Compared exactly on purpose: adding 0.1 to what was left of the countdown would carry over
    // the rounding of the five subtractions.
    EXPECT_EQ(session().tickCountdown, 0.1) << "set back to 0.1, not increased by it";
}

TEST_F(MultiplayerFlight, FirstTickSendsTheStateThenOnlyWhenItChangedOrASecondWent)
{
    ASSERT_TRUE(join());
    // Takes away what the join itself sent, so that the next look shows what came after it.
    client().takeOpcodes();
    confirm();
    EXPECT_TRUE(client().takeOpcodes().empty()) << "the confirming step itself does not tick";
    step(0.02);
    EXPECT_EQ(client().takeOpcodes(), std::vector<int>{VntNet::AIRCRAFT_STATE}) << "the first tick always sends";
    // States go out unreliable, unlike the notice of inactivity and the logout, which are sent
    // reliably.
    ASSERT_FALSE(client().sent.back().reliable);
    // The same 61 bytes as in the encoding test; byte 0 is the opcode and byte 1 the own player
    // id.
    EXPECT_EQ(client().sent.back().bytes.size(), 61u);
    EXPECT_EQ(client().sent.back().bytes[1], 5);
    // Nine steps of 0.1 s tick each time but reach only 0.9 s since the last state, and nothing
    // has changed. The 0.15 s that follow bring it to 1.05 s, clear of the one second limit
    // whatever the rounding.
    for (int i = 0; i < 9; ++i)
        step(0.1);
    EXPECT_TRUE(client().takeOpcodes().empty()) << "steady flight, under a second";
    step(0.15);
    EXPECT_EQ(client().takeOpcodes(), std::vector<int>{VntNet::AIRCRAFT_STATE});
    EXPECT_GT(client().rateUpdates, 0);
}

TEST_F(MultiplayerFlight, AnInactiveAircraftSaysSoOnEveryTick)
{
    ASSERT_TRUE(join());
    confirm();
    client().takeOpcodes();
    // Switched off before the first tick, so not even the state that this tick otherwise sends
    // goes out: the three ticks give three notices and nothing else.
    flight->playerAircraft->setActive(false);
    for (int i = 0; i < 3; ++i)
        step(0.1);
    const int inactive = VntNet::AIRCRAFT_INACTIVE;
    EXPECT_EQ(client().takeOpcodes(), (std::vector<int>{inactive, inactive, inactive}));
    EXPECT_TRUE(client().sent.back().reliable);
    EXPECT_EQ(client().sent.back().bytes, bytesOf({inactive, 5}));
}

TEST_F(MultiplayerFlight, LostAndRestoredLinesOncePerOutageAndTheClientRejoinsWithTheJoin)
{
    ASSERT_TRUE(join());
    // Copied here, because the join must be the very first message sent and is compared with what
    // the client holds for a reconnect.
    const std::vector<uint8_t> connect = client().sent.front().bytes;
    ASSERT_EQ(connect[0], VntNet::CONNECT);
    EXPECT_EQ(client().rejoin, connect) << "the client sends it first on a connection it makes itself";
    confirm();
    client().takeOpcodes();
    // The session reads the state of the connection from the client: 1 stands for reconnecting and
    // 2 for connected.
    client().connectionState = 1;
    // Three steps in the same outage, to show that the lines come with the change of the
    // connection and not with every step spent without it.
    for (int i = 0; i < 3; ++i)
        step(0.1);
    EXPECT_EQ(chat().count("<system>", "Lost connection to server!"), 1);
    EXPECT_EQ(chat().count("<system>", "reconnect..."), 1);
    EXPECT_TRUE(client().takeOpcodes().empty()) << "nothing is sent while reconnecting";

    client().connectionState = 2;
    // More than a second, so a state is due even in steady flight. It must be the only message: a
    // CONNECT here would mean that the session joins a second time beside the client.
    step(1.1);
    EXPECT_EQ(chat().count("<system>", "Connection to server restored"), 1);
    EXPECT_EQ(client().takeOpcodes(), std::vector<int>{VntNet::AIRCRAFT_STATE}) << "the join is the client's";

    // Losing the connection again must bring both lines again; a mark that was set once and not
    // cleared on the restored connection would leave the counts at 1.
    client().connectionState = 1;
    step(0.1);
    client().connectionState = 2;
    step(0.1);
    EXPECT_EQ(chat().count("<system>", "Lost connection to server!"), 2) << "a second outage";
    EXPECT_EQ(chat().count("<system>", "Connection to server restored"), 2);
}

// ---- the server's messages

TEST_F(MultiplayerFlight, ConfirmationTakesFlagsClockDateAndChannel)
{
    // A confirmation with and without a channel in it. With one the flight changes to 300; without
    // one the 188 set before must stay.
    struct Case
    {
        bool withChannel;
        uint16_t expectedChannel;
    } cases[] = {{true, 300}, {false, 188}};
    for (const Case& c : cases) {
        ASSERT_TRUE(join());
        flight->commChannel = 188;
        // Drops the join's messages, so that the loop below sees only what the confirmation
        // caused.
        client().takeOpcodes();
        confirm(c.withChannel, 300);
        EXPECT_TRUE(flight->connectOk);
        EXPECT_EQ(serverFlags, 0x21);
        EXPECT_EQ(flight->commChannel, c.expectedChannel) << c.withChannel;
        EXPECT_EQ(session().clock, 50000.0);
        // The clock of the session counts seconds and the global time of day milliseconds: 50000 s
        // are 50000000 ms.
        EXPECT_EQ(timeOfDayMs, 50000000u);
        EXPECT_EQ(flight->month, 7);
        EXPECT_EQ(flight->day, 14);
        for (int opcode : client().takeOpcodes())
            EXPECT_NE(opcode, VntNet::COMM_FRQ) << "the server's channel is not announced back";
        // Lets the flight screen go, so that the next case joins with a new one and not with the
        // flags and channel of this one.
        flight.reset();
    }
}

TEST_F(MultiplayerFlight, ServerTimeSetsEveryClock)
{
    ASSERT_TRUE(join());
    // A remote aircraft carries a clock of its own, so one has to be there to see that it is set
    // as well.
    announce(player(3, "bob"));
    VntNetMessage time;
    writeServerTime(time, 43200.5);
    receive(time);
    // A step of no length handles the message without moving the clocks on, which allows exact
    // comparisons. 43200.5 also has an exact f32, so nothing is lost on the wire.
    step(0.0);
    EXPECT_EQ(session().clock, 43200.5);
    EXPECT_EQ(timeOfDayMs, 43200500u);
    ASSERT_NE(session().aircraft(3), nullptr);
    EXPECT_EQ(session().aircraft(3)->clock, 43200.5);
}

TEST_F(MultiplayerFlight, ChatLinesNameTheirSender)
{
    ASSERT_TRUE(join());
    announce(player(3, "bob"));
    // Four kinds of sender: 255 is the server, 3 a player who is there, 7 an empty slot and 40 a
    // number beyond the table of slots, which must not be used as an index. The two last read
    // "<Unknown>".
    receive(chatFrom(255, "from the server"));
    receive(chatFrom(3, "hello"));
    receive(chatFrom(7, "who?"));
    receive(chatFrom(40, "far out"));
    VntNetMessage notice;
    writeServerMessage(notice, "Server shuts down in 5 minutes");
    receive(notice);
    step(0.0);
    const std::vector<std::string> senders = {"<server>", "<bob>", "<Unknown>", "<Unknown>", "<server>"};
    const std::vector<std::string> texts = {"from the server", "hello", "who?", "far out",
                                            "Server shuts down in 5 minutes"};
    // Earlier lines, such as the one for bob joining, are in the list too, so only the last five
    // are compared, in the order in which they were sent.
    ASSERT_GE(chat().lines.size(), 5u);
    const size_t first = chat().lines.size() - 5;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chat().lines[first + i].sender, senders[i]);
        EXPECT_EQ(chat().lines[first + i].text, texts[i]);
    }
    EXPECT_TRUE(chat().lines[first + 1].ownColour) << "a player's line in the window's colour";
    EXPECT_FALSE(chat().lines[first].ownColour);
}

TEST_F(MultiplayerFlight, StatesReachOnlyFilledSlots)
{
    ASSERT_TRUE(join());
    announce(player(3, "bob"));
    // Held across the loop: the states must change this very aircraft and not put another one in
    // its place.
    VntMPAircraft* bob = session().aircraft(3);
    ASSERT_NE(bob, nullptr);
    const double before = bob->lastState.time;
    // The case that reaches bob stands last, since the time is compared with the one from before
    // the loop and would stay different for any case after it.
    struct Case
    {
        uint8_t opcode, id;
        bool reaches;
    } cases[] = {
        {VntNet::AIRCRAFT_STATE, 4, false},   // empty slot
        {VntNet::AIRCRAFT_STATE, 32, false},  // outside the table
        {VntNet::AIRCRAFT_STATE, 254, false},
        {VntNet::TOWPLANE_STATE, 3, false},   // bob has no towplane
        {VntNet::AIRCRAFT_STATE, 3, true},
    };
    // A state for an empty slot must not create an aircraft; only an announcement does that.
    const size_t listedBefore = flight->aircraftList.size();
    for (const Case& c : cases) {
        receive(stateOf(c.opcode, c.id, 47.1));
        step(0.0);
        EXPECT_EQ(bob->lastState.time != before, c.reaches) << int(c.opcode) << " " << int(c.id);
    }
    EXPECT_EQ(flight->aircraftList.size(), listedBefore);
    // The latitude is an f32 on the wire. Near 47 its steps are about 0.000004 degrees, so 47.1
    // comes back within the tolerance but not exactly.
    EXPECT_NEAR(bob->lastState.lat, 47.1, 1e-5);
}

TEST_F(MultiplayerFlight, ASecondInactiveNoticeCrashesNoMore)
{
    ASSERT_TRUE(join());
    announce(player(3, "bob"));
    // Both notices wait together and are handled in one step, so the second already finds bob
    // inactive. The one for slot 9 finds no aircraft to switch off and must simply pass.
    receive(playerMessage(VntNet::AIRCRAFT_INACTIVE, 3));
    receive(playerMessage(VntNet::AIRCRAFT_INACTIVE, 3));
    receive(playerMessage(VntNet::AIRCRAFT_INACTIVE, 9)); // empty slot
    step(0.0);
    EXPECT_EQ(chat().count("<system>", "bob crashed!"), 1);
    // He is inactive but still in his slot; leaving the slot takes a disconnect.
    EXPECT_FALSE(session().aircraft(3)->active);
}

TEST_F(MultiplayerFlight, ThermalReachesTheWeatherWithTheTenthsUndone)
{
    ASSERT_TRUE(join());
    // Counted first, so that the test does not depend on how many thermals the weather already
    // holds.
    const size_t before = flight->atmosphere->thermals.size();
    VntNetThermal thermal;
    thermal.latitude = 47.09;
    thermal.longitude = 10.17;
    thermal.base = 900;
    thermal.height = 1200;
    thermal.radius = 250;
    thermal.strength = 3.5;
    thermal.extra = 1.2;
    thermal.lifetime = 600;
    thermal.birthTime = 50000;
    VntNetMessage message;
    writeThermal(message, thermal);
    receive(message);
    step(0.0);
    ASSERT_EQ(flight->atmosphere->thermals.size(), before + 1);
    // New thermals are appended, so the last one is the one just sent.
    const VntThermal& added = *flight->atmosphere->thermals.back();
    EXPECT_FLOAT_EQ(added.strength, 3.5f);
    EXPECT_FLOAT_EQ(added.extra, 1.2f);
    EXPECT_FLOAT_EQ(added.radius, 250.0f);
    // The server gives the life in seconds and the weather keeps it in milliseconds: 600 s are
    // 600000.
    EXPECT_EQ(added.life, 600000);
}

TEST_F(MultiplayerFlight, TaskUpdatesSetTheRemoteProgress)
{
    ASSERT_TRUE(join());
    VntNetAircraftInfo bob = player(3, "bob");
    // Three points have the indexes 0 to 2, so the updates below, which name 1 and 2 as the next
    // point, stay inside the task.
    bob.task = {point(47.0, 10.0), point(47.1, 10.1), point(47.0, 10.2)};
    announce(bob);
    // Taken once: the updates change the task that came with the announcement and do not replace
    // it.
    VntTask* task = session().aircraft(3)->task;
    ASSERT_NE(task, nullptr);
    // Updates in the order of a flight. The numbers of lines are running totals, so a line said
    // twice, or one said at the wrong update, shows at once.
    struct Case
    {
        uint8_t flags, next;
        double time, distance;
        double speed;
        int outlandedLines, finishedLines;
    } cases[] = {
        {TASK_NOT_FINISHED | TASK_IN_START_ZONE, 1, 600, 5000, -1, 0, 0},
        {TASK_NOT_FINISHED, 2, 1000, 20000, 72, 0, 0},
        {TASK_OUTLANDED, 2, 1200, 25000, 75, 1, 0},
        {TASK_OUTLANDED, 2, 1200, 25000, 75, 1, 0}, // said once
        {TASK_FINISHED, 2, 1800, 30000, 60, 1, 1},
    };
    for (const Case& c : cases) {
        VntNetMessage message;
        writeTaskUpdate(message, VntNetTaskUpdate{3, c.flags, c.next, c.time, c.distance});
        receive(message);
        step(0.0);
        EXPECT_EQ(task->curr_tp, c.next);
        EXPECT_DOUBLE_EQ(task->averageSpeed, c.speed) << c.distance;
        EXPECT_EQ(task->inStartZone, bool(c.flags & TASK_IN_START_ZONE));
        EXPECT_EQ(task->elapsedTime, c.time);
        EXPECT_EQ(task->distanceAchieved, c.distance);
        EXPECT_EQ(chat().count("<system>", "bob has outlanded"), c.outlandedLines);
        EXPECT_EQ(chat().count("<system>", "bob has finished the task"), c.finishedLines);
    }
}

TEST_F(MultiplayerFlight, TaskUpdateBeyondTheTaskIsDropped)
{
    ASSERT_TRUE(join());
    VntNetAircraftInfo bob = player(3, "bob");
    // Two points, so the only valid indexes are 0 and 1.
    bob.task = {point(47.0, 10.0), point(47.1, 10.1)};
    announce(bob);
    VntTask* task = session().aircraft(3)->task;
    ASSERT_NE(task, nullptr);
    LogCapture log;
    VntNetMessage message;
    // The next point 2 is one past the end. The update also carries the finished flag, a time and
    // a distance, to show that it is refused as a whole before any of these is taken over.
    writeTaskUpdate(message, VntNetTaskUpdate{3, TASK_FINISHED, 2, 900, 9000});
    receive(message);
    step(0.0);
    EXPECT_EQ(task->curr_tp, 0);
    EXPECT_FALSE(task->finished) << "nothing of it applied";
    EXPECT_EQ(task->distanceAchieved, 0.0);
    EXPECT_EQ(chat().count("<system>", "bob has finished the task"), 0);
    EXPECT_TRUE(log.contains("outside the task")) << log.text();
}

TEST_F(MultiplayerFlight, UnknownPlayerShowsTheErrorWindow)
{
    ASSERT_TRUE(join());
    // The error window is recognised by the one widget it adds to the screen's list, where it
    // comes last.
    const size_t widgets = flight->rootWidgets.size();
    VntNetMessage refused;
    writeSignal(refused, VntNet::UNKNOWN_PLAYER);
    receive(refused);
    step(0.0);
    ASSERT_EQ(flight->rootWidgets.size(), widgets + 1);
    EXPECT_TRUE(flight->rootWidgets.back()->isShown());
    EXPECT_FALSE(flight->connectOk);
}

TEST_F(MultiplayerFlight, BrokenAndUnknownMessagesAreRefused)
{
    ASSERT_TRUE(join());
    LogCapture log;
    // Messages that end too early, and the words by which the log tells which kind it was. The
    // first has no opcode at all, the second one that the session does not know, and the rest
    // break off inside their fields.
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* logged;
    } cases[] = {
        {{}, "VntClient: Read opcode failed!"},
        {{0x77}, "VntClient: Unknown opcode: 0x77 received"},
        {{VntNet::AIRCRAFT_DISCONNECT}, "missing player ID"},
        {{VntNet::SERVER_TIME, 0, 0}, "VntNet::SERVER_TIME"},
        {{VntNet::CONNECT_OK, 1, 2}, "VntNet::CONNECT_OK"},
        {{VntNet::AIRCRAFT_STATE, 3, 0, 0}, "VntNet::AIRCRAFT_STATE"},
        {{VntNet::NEW_AIRCRAFT, 3, 'a'}, "VntNet::NEW_AIRCRAFT"},
    };
    for (const Case& c : cases) {
        // Handed to handleMessage directly and not through the client, because the return value is
        // what is checked. The message must be rewound first so that reading starts at its opcode.
        VntNetMessage message(c.bytes.data(), c.bytes.size());
        message.rewind();
        EXPECT_FALSE(flight->handleMessage(message)) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged << "\n" << log.text();
    }
    // The broken confirmation did not confirm anything, and the broken announcement started no
    // loader: a message is read to its end before it is acted on.
    EXPECT_FALSE(flight->connectOk);
    EXPECT_TRUE(session().loaders().empty());
}

// Whoever runs the server, or sits between, picks the numbers: out of range the message
// is dropped before anything is cast, with one line a second per kind of message.
TEST_F(MultiplayerFlight, NumbersOutOfRangeDropTheirMessage)
{
    ASSERT_TRUE(join());
    LogCapture log;
    // What the messages would change is noted first and compared after the loop.
    const size_t thermals = flight->atmosphere->thermals.size();
    const uint32_t clockMs = timeOfDayMs;
    VntNetMessage serverTime, connectOk, thermal, taskUpdate, state, rope, winch;
    // 4.4 million seconds are 4.4e9 ms, more than the 4294967295 that the 32 bits of the time of
    // day can hold.
    writeServerTime(serverTime, 4.4e6);
    VntNetConnectOk ok;
    ok.serverTime = 3.0e9f;
    writeConnectOk(connectOk, ok);
    VntNetThermal bigBirth;
    bigBirth.latitude = 47.09;
    bigBirth.longitude = 10.17;
    // A usable place and life, which leaves the birth time as the number to refuse.
    bigBirth.lifetime = 600;
    bigBirth.birthTime = 1.0e9;
    writeThermal(thermal, bigBirth);
    // Nobody has been announced in this test, so slot 3 is empty. The update, and the state below,
    // are still refused for their numbers, which shows that the range is checked whether or not
    // there is anyone to apply them to.
    writeTaskUpdate(taskUpdate, VntNetTaskUpdate{3, 0, 0, 1.0e30f, 1000.0f});
    VntNetMessage farNorth = stateOf(VntNet::AIRCRAFT_STATE, 3, 91.0);
    // Launch data travels inside the announcement. A bad rope length or winch direction therefore
    // drops the whole player, and no loader starts for the aircraft that came with it.
    VntNetAircraftInfo towed = player(3, "bob");
    towed.launch.startMethod = START_AEROTOW;
    towed.launch.towplaneId = "vt-tug";
    towed.launch.ropeLength = 30000;
    writeAircraftInfo(rope, VntNet::NEW_AIRCRAFT, towed);
    VntNetAircraftInfo winched = player(4, "eve");
    winched.launch.startMethod = START_WINCH;
    winched.launch.winchModel = "winch";
    winched.launch.cableLength = 800;
    winched.launch.winchDirection = -20;
    writeAircraftInfo(winch, VntNet::EXISTING_AIRCRAFT, winched);
    // Points to the messages instead of copying them, since they are rewound and the server time
    // is used again further down.
    struct Case
    {
        VntNetMessage* message;
        const char* logged;
    } cases[] = {
        {&serverTime, "VntNet::SERVER_TIME: server time 4.4e+06 outside 0..129600"},
        {&connectOk, "VntNet::CONNECT_OK: server time"},
        {&thermal, "VntNet::THERMAL: birth time 1e+09 outside"},
        {&taskUpdate, "VntNet::TASK_UPDATE: task time"},
        {&farNorth, "VntNet::AIRCRAFT_STATE: latitude 91 outside -90..90"},
        {&rope, "VntNet::NEW_AIRCRAFT: tow rope length 30000 outside 0..1000"},
        {&winch, "VntNet::EXISTING_AIRCRAFT: winch direction -20 outside 0..360"},
    };
    for (const Case& c : cases) {
        c.message->rewind();
        EXPECT_FALSE(flight->handleMessage(*c.message)) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged << "\n" << log.text();
    }
    EXPECT_FALSE(flight->connectOk);
    EXPECT_EQ(flight->atmosphere->thermals.size(), thermals);
    EXPECT_TRUE(session().loaders().empty());
    EXPECT_EQ(timeOfDayMs, clockMs);
    // With the one from the table this makes 201 refusals of the same kind, which may leave one
    // line in the log, or two if the loop runs into the next second.
    for (int i = 0; i < 200; ++i) {
        serverTime.rewind();
        flight->handleMessage(serverTime);
    }
    EXPECT_LE(log.count("VntNet::SERVER_TIME: server time"), 2); // a slow machine may pass a second
}

// ---- what a server can make the session do

// Names, chat and server lines reach the window, the aircraft and its label as UTF-8: a
// peer's bytes that are not UTF-8 become U+FFFD, the operator's Latin-1 line is read as
// Latin-1, and a line longer than a relayed chat line is cut at a whole character.
TEST_F(MultiplayerFlight, TextFromTheServerIsKeptAsUtf8)
{
    ASSERT_TRUE(join());
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the letter b is one.
    VntNetAircraftInfo info = player(3, "b\xC0" "b");
    info.registration = "D-\xFF";
    info.competitionId = "\xFE";
    // Two-byte sequences of UTF-8 need a second byte from 80 to BF. Here the lead byte C8 is
    // followed by EB, so the text cannot pass as UTF-8.
    info.pilotName = "\xC8\xEB\xFC\xFF"; // Windows-1251
    announce(info);
    VntMPAircraft* bob = session().aircraft(3);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->nick, "b" + bad + "b");
    EXPECT_EQ(bob->registration, "D-" + bad);
    EXPECT_EQ(bob->competitionId, bad);
    EXPECT_EQ(chat().count("<system>", "b" + bad + "b has joined"), 1);

    struct Case
    {
        VntNetMessage message;
        std::string sender, shown;
    };
    VntNetMessage latin1, utf8, longChat;
    // Split before the e for the same reason, whereas the n after FC is no hex digit and ends the
    // escape by itself.
    writeServerMessage(latin1, "Gr\xFC\xDF" "e vom Server: Neustart in f\xFCnf Minuten");
    writeServerMessage(utf8, "Gr\xC3\xBC\xC3\x9F" "e");
    std::string umlauts;
    for (int i = 0; i < 2500; ++i)
        umlauts += "\xC3\xBC";
    // The single x shifts the two-byte umlauts to odd offsets, so a cut at an even number of bytes
    // would fall inside one. Whole characters give 1 + 511 * 2 = 1023 bytes.
    writeChat(longChat, VntNetChat{3, "x" + umlauts});
    VntNetMessage longNotice;
    writeServerMessage(longNotice, "x" + umlauts);
    // The last case depends on the order of cutting and judging: a half umlaut left at the end
    // would make the notice invalid UTF-8, and all of it would then be read as Latin-1.
    const Case cases[] = {
        {chatFrom(3, "hi\xFF"), "<b" + bad + "b>", "hi" + bad},
        {chatFrom(255, "\xC0"), "<server>", bad},
        {latin1, "<server>", "Gr\xC3\xBC\xC3\x9F" "e vom Server: Neustart in f\xC3\xBCnf Minuten"},
        {utf8, "<server>", "Gr\xC3\xBC\xC3\x9F" "e"},
        {longChat, "<b" + bad + "b>", "x" + umlauts.substr(0, 1022)}, // 1023 bytes: no half umlaut
        {longNotice, "<server>", "x" + umlauts.substr(0, 1022)}, // still UTF-8 where it is cut
    };
    for (const Case& c : cases) {
        // One message for each step, so the last line of the chat belongs to the case at hand.
        receive(c.message);
        step(0.0);
        ASSERT_FALSE(chat().lines.empty());
        EXPECT_EQ(chat().lines.back().sender, c.sender);
        EXPECT_EQ(chat().lines.back().text, c.shown);
    }
}

// The same texts through the real chat window and the interface's face: the operator's
// Latin-1 kill-file line reads "Grüße" ("chat-server-message-latin1.png" in the build folder),
// and the peer's bad bytes show as "?".
TEST_F(MultiplayerFlight, KillFileLineInLatin1ReadsRightInTheChatWindow)
{
    Btk::dataDir = demoData();
    ASSERT_TRUE(VntWidget::initStyle(12, 1.0));
    ASSERT_TRUE(join());
    auto* window = new VntChatWindow(flight.get(), 240, 100, 460, 180, nullptr, VntWindow::CloseButton);
    // From here on the lines of the flight screen go to a real window, whose history is read
    // below.
    flight->chatWindow = new VntFlightChatWindow(window);
    announce(player(3, "b\xC0" "b"));
    receive(chatFrom(3, "hi\xFF"));
    VntNetMessage notice;
    writeServerMessage(notice, "Gr\xFC\xDF" "e vom Server: Neustart in f\xFCnf Minuten");
    receive(notice);
    step(0.0);
    // The window keeps its history in lines of its own making, so their texts are joined again
    // before searching. The two ends of the notice are looked for separately, since a line break
    // may fall between them.
    std::string shown;
    for (auto it = window->history->lines.rbegin(); it != window->history->lines.rend(); ++it)
        shown += (*it)->text;
    EXPECT_NE(shown.find("Gr\xC3\xBC\xC3\x9F" "e vom Server: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("f\xC3\xBCnf Minuten"), std::string::npos) << shown;

    gl.pixelProjection();
    // The background stays at 0.45 or less in each channel, about 115 of 255, and so can never
    // count as light in the pixel loop.
    glClearColor(0.35f, 0.45f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    window->open();
    // Shown at once and fully opaque, with no fading, so that a single draw gives the finished
    // picture.
    window->shown = true;
    window->opacity = 1;
    window->fadeRate = 0;
    EXPECT_TRUE(window->draw());
    const QImage picture = gl.grabFrame();
    picture.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/chat-server-message-latin1.png"));
    // Counts the pixels that are bright in red and green. The strings above show that the text is
    // right; this shows that something is drawn for it.
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            light += qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) > 200;
    EXPECT_GT(light, 200) << "the lines' text";
    // Taken off the screen before the fonts go, so that no later line reaches a window that has
    // nothing left to draw it with.
    flight->chatWindow = nullptr;
    VntWidget::cleanupFonts();
}

// A server's thermal keeps to a real thermal's radius, height and life, and the session
// holds no more of them than a real server keeps near a player.
TEST_F(MultiplayerFlight, ServerThermalsKeepToARealThermalsSizeAndCount)
{
    ASSERT_TRUE(join());
    LogCapture log;
    VntAtmosphere& weather = *flight->atmosphere;
    // The counts below are absolute, which holds only if the weather starts without thermals.
    ASSERT_TRUE(weather.thermals.empty());
    // Far larger in radius, height and life than the limits. It is not refused but taken with each
    // of the three cut to its limit.
    const VntNetThermal huge = valleyThermal(65535, 65535, 25.5, 65535);
    VntNetMessage message;
    writeThermal(message, huge);
    receive(message);
    step(0.0);
    ASSERT_EQ(weather.thermals.size(), 1u);
    const VntThermal& added = *weather.thermals.back();
    EXPECT_FLOAT_EQ(added.radius, float(VntAtmosphere::maxThermalRadiusM));
    // The core runs from the foot to the top of the thermal, so the difference of its ends is the
    // height that was really built.
    EXPECT_NEAR(added.core.back().z - added.core.front().z, VntAtmosphere::maxThermalHeightM, 1e-6);
    EXPECT_EQ(added.life, int32_t(VntMultiplayer::maxThermalLifeS * 1000));

    // Small ones over the valley, beyond the count.
    VntNetThermal small = huge;
    small.height = 1500;
    small.radius = 300;
    small.strength = 3;
    // Lays them out in rows of 64, about 350 m apart to the north and 290 m to the east, so that
    // the limit for thermals on one point does not strike before the one for the total.
    for (size_t i = 0; i < VntMultiplayer::maxServerThermals + 50; ++i) {
        small.latitude = 47.0 + 0.2 * double(i % 64) / 64;
        small.longitude = 10.05 + 0.25 * double(i / 64) / 66;
        VntNetMessage next;
        writeThermal(next, small);
        receive(next);
    }
    // One update handles a limited number of messages, so steps are made until the client has none
    // left.
    while (!client().incoming.empty())
        step(0.0);
    EXPECT_EQ(weather.thermals.size(), VntMultiplayer::maxServerThermals);
    // One line for all that were dropped. The huge thermal takes one of the places, so of the
    // small ones 51 are too many.
    EXPECT_EQ(log.count("further ones dropped"), 1);
}

// A server piling thermals onto one point gets a few there; one beside them still rises,
// and the warning comes again once one was taken.
TEST_F(MultiplayerFlight, ThermalsPiledOnOnePointStopAtAFew)
{
    ASSERT_TRUE(join());
    LogCapture log;
    VntAtmosphere& weather = *flight->atmosphere;
    const VntNetThermal piled = valleyThermal(2000, 1000, 3, 3600);
    // Queues the same thermal a number of times and steps until the session has read them all, so
    // that the checks after it see the outcome.
    auto send = [&](const VntNetThermal& thermal, int times) {
        for (int i = 0; i < times; ++i) {
            VntNetMessage message;
            writeThermal(message, thermal);
            receive(message);
        }
        while (!client().incoming.empty())
            step(0.0);
    };
    // Twenty more than one point may have: the first ones are taken, the other twenty share a
    // single warning.
    send(piled, int(VntMultiplayer::maxThermalsAtAPoint) + 20);
    EXPECT_EQ(weather.thermals.size(), VntMultiplayer::maxThermalsAtAPoint);
    EXPECT_EQ(log.count("further ones there dropped"), 1);

    VntNetThermal beside = piled;
    beside.latitude += 0.03; // 3.3 km north, clear of the pile
    send(beside, 1);
    EXPECT_EQ(weather.thermals.size(), VntMultiplayer::maxThermalsAtAPoint + 1);
    // The order matters: the thermal beside the pile has just been accepted, which arms the
    // warning again, so this refusal is logged as the second.
    send(piled, 1);
    EXPECT_EQ(weather.thermals.size(), VntMultiplayer::maxThermalsAtAPoint + 1);
    EXPECT_EQ(log.count("further ones there dropped"), 2);
}

// However much waits, one update handles a bounded number of messages and leaves the rest
// for the next.
TEST_F(MultiplayerFlight, OneUpdateHandlesABoundedNumberOfMessages)
{
    ASSERT_TRUE(join());
    // Pings fill the queue without changing anything else that is checked. With 100 above the
    // limit, the first step must leave exactly those and the second must take them.
    const int waiting = VntMultiplayer::maxMessagesPerUpdate + 100;
    for (int i = 0; i < waiting; ++i)
        receive(playerMessage(VntNet::PING, 0));
    step(0.0);
    EXPECT_EQ(client().incoming.size(), 100u);
    step(0.0);
    EXPECT_TRUE(client().incoming.empty());
}

// Players announced again and again, or from outside the slots, load once per slot and no
// more than two at a time: the newest announcement of a slot wins, one from outside loads
// nothing, and a player who leaves while loading never joins.
TEST_F(MultiplayerFlight, EachSlotLoadsOnceForItsNewestAnnouncement)
{
    ASSERT_TRUE(join());
    LogCapture log;
    // The message is built in a lambda that is called on the spot. Id 40 lies beyond the table,
    // whose slots end at 31.
    receive([&] {
        VntNetMessage m;
        writeAircraftInfo(m, VntNet::NEW_AIRCRAFT, player(40, "far"));
        return m;
    }());
    step(0.0);
    EXPECT_TRUE(session().loaders().empty());
    EXPECT_TRUE(log.contains("VntMPLoaderThread: Illegal player ID: 40"));

    // Queues the announcement and returns at once, so that several can pile up while loaders are
    // still at work.
    auto announceOnly = [&](int id, const std::string& nick) {
        VntNetMessage m;
        writeAircraftInfo(m, VntNet::NEW_AIRCRAFT, player(id, nick));
        receive(m);
    };
    announceOnly(3, "first");
    // The loader for "first" has to be under way before "second" arrives. It can then no longer be
    // replaced in the queue, and its result must be thrown away when it is done.
    step(0.0); // starts its loader
    ASSERT_FALSE(session().loaders().empty());
    EXPECT_TRUE(session().loaders().front()->isStarted());
    // Fifty announcements for each of the slots 4 to 7. The last for slot 4 is number 196, for
    // slot 7 number 199, and these are the names that must remain.
    for (int i = 0; i < 200; ++i)
        announceOnly(4 + i % 4, "n" + std::to_string(i));
    announceOnly(3, "second");
    announceOnly(9, "gone");
    step(0.0);
    announceOnly(10, "late");
    // Slot 9 has been announced but has not joined yet. The disconnect must cancel its loading;
    // otherwise the player would appear after having left.
    receive(playerMessage(VntNet::AIRCRAFT_DISCONNECT, 9));
    step(0.0);
    size_t mostLoaders = 0;
    // Ends when no loader is left, or after 4000 rounds of 5 ms, about 20 s, so that a stuck
    // loader fails the test and does not hang it.
    for (int i = 0; i < 4000 && !session().loaders().empty(); ++i) {
        int running = 0;
        // A loader counts as running once it is started and until its state reaches FAILED; the
        // end states are the highest, so one comparison covers them.
        for (const BtkRefPtr<VntMPLoaderThread>& loader : session().loaders())
            running += loader->isStarted() && loader->state() < VntMPLoaderThread::FAILED;
        EXPECT_LE(running, VntMultiplayer::maxRunningLoaders);
        mostLoaders = std::max(mostLoaders, session().loaders().size());
        // Gives the loader threads time to work; the step after it takes over what they have
        // finished and starts the next ones.
        BtkThread::usleep(5000);
        step(0.0);
    }
    ASSERT_TRUE(session().loaders().empty());
    EXPECT_LE(mostLoaders, 8u); // slots 3 (twice), 4 to 7, 9 and 10
    const std::pair<int, const char*> joined[] = {{3, "second"}, {4, "n196"}, {5, "n197"}, {6, "n198"}, {7, "n199"}, {10, "late"}};
    for (const auto& [id, nick] : joined) {
        ASSERT_NE(session().aircraft(id), nullptr) << id;
        EXPECT_EQ(session().aircraft(id)->nick, nick);
    }
    EXPECT_EQ(session().aircraft(9), nullptr);
    // Counts every line of someone joining, whoever it is. Six means that neither "first" nor
    // "gone" nor any of the replaced names was ever announced.
    int joins = 0;
    for (const ChatLine& line : chat().lines)
        joins += line.text.find(" has joined") != std::string::npos;
    EXPECT_EQ(joins, 6);
}

// ---- joining and leaving players

TEST_F(MultiplayerFlight, JoiningPlayerIsLoadedAndAnnounced)
{
    ASSERT_TRUE(join());
    confirm();
    VntNetAircraftInfo bob = player(3, "bob");
    bob.task = {point(47.0, 10.0)}; // one point: no task
    // Sent as a player who was there already. Such a player goes through the same loading and the
    // same chat line as a new one.
    announce(bob, VntNet::EXISTING_AIRCRAFT);
    VntMPAircraft* aircraft = session().aircraft(3);
    ASSERT_NE(aircraft, nullptr);
    EXPECT_TRUE(listed(aircraft));
    EXPECT_EQ(aircraft->playerId, 3);
    EXPECT_EQ(aircraft->nick, "bob");
    EXPECT_EQ(aircraft->registration, "D-bob");
    EXPECT_EQ(aircraft->competitionId, "Cbob");
    EXPECT_EQ(aircraft->task, nullptr);
    // The new aircraft starts on the session's clock and does not wait for the next server time.
    EXPECT_EQ(aircraft->clock, session().clock);
    // The flight screen has a table of its own by slot, which must point to the same aircraft as
    // the session's.
    EXPECT_EQ(flight->remoteAircraft[3], aircraft);
    EXPECT_EQ(chat().count("<system>", "bob has joined"), 1);
}

TEST_F(MultiplayerFlight, LaunchesBringTheirTowplaneRopeOrWinch)
{
    // Launch data and what must come of it. The start method alone brings nothing: without a
    // towplane id or a winch model the player joins without either. An unknown tug is replaced by
    // the default one.
    struct Case
    {
        const char* name;
        uint8_t startMethod;
        std::string towplaneId, winchModel;
        bool towplane, winch;
    } cases[] = {
        {"aerotow", START_AEROTOW, "vt-tug", "", true, false},
        {"aerotow, unknown tug", START_AEROTOW, "no-such-tug", "", true, false}, // default_tp
        {"aerotow without towplane id", START_AEROTOW, "", "", false, false},
        {"winch", START_WINCH, "", "winch", false, true},
        {"winch without id", START_WINCH, "", "", false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(join());
        // Rope and winch values are filled in for all cases, so that only the start method and the
        // ids decide what is built.
        VntNetAircraftInfo bob = player(3, "bob");
        bob.launch.startMethod = c.startMethod;
        bob.launch.ropeLength = 60;
        bob.launch.towplaneId = c.towplaneId;
        bob.launch.cableLength = 900;
        bob.launch.winchModel = c.winchModel;
        bob.launch.winchLatitude = 47.08;
        bob.launch.winchLongitude = 10.16;
        bob.launch.winchAltitude = 700;
        bob.launch.winchDirection = 180;
        announce(bob);
        ASSERT_NE(session().aircraft(3), nullptr) << c.name;
        VntMPAircraft* tug = session().towplane(3);
        EXPECT_EQ(tug != nullptr, c.towplane) << c.name;
        // The rope belongs to the tug: there is one exactly when there is a towplane.
        EXPECT_EQ(session().rope(3) != nullptr, c.towplane) << c.name;
        EXPECT_EQ(session().winch(3) != nullptr, c.winch) << c.name;
        if (tug) {
            EXPECT_TRUE(tug->towplane);
            EXPECT_EQ(tug->nick, "bob (tug)");
            EXPECT_TRUE(listed(tug));
            EXPECT_EQ(session().rope(3)->length, 60);
            EXPECT_TRUE(inScene(session().rope(3)));
        }
        if (VntWinch* winch = session().winch(3)) {
            EXPECT_TRUE(inScene(winch));
            EXPECT_EQ(winch->direction, 180);
            EXPECT_NEAR(winch->latitude, 47.08, 1e-5); // f32 on the wire
        }
        // A new flight for the next case, so that the slot starts without the tug or winch of this
        // one.
        flight.reset();
    }
}

TEST_F(MultiplayerFlight, LeavingPlayerTakesEverythingOutOfTheScene)
{
    struct Case
    {
        uint8_t startMethod;
        const char* towplaneId;
        const char* winchModel;
    } cases[] = {{START_AEROTOW, "vt-tug", ""}, {START_WINCH, "", "winch"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(join());
        VntNetAircraftInfo bob = player(3, "bob");
        bob.launch.startMethod = c.startMethod;
        bob.launch.ropeLength = 60;
        bob.launch.towplaneId = c.towplaneId;
        bob.launch.cableLength = 900;
        bob.launch.winchModel = c.winchModel;
        announce(bob);
        // Taken while bob is in, so that the differences below are what his leaving removes.
        const size_t listedBefore = flight->aircraftList.size();
        const size_t groupBefore = flight->aircraftGroup->childCount();
        const bool tug = session().towplane(3) != nullptr;
        receive(playerMessage(VntNet::AIRCRAFT_DISCONNECT, 3));
        step(0.0);
        EXPECT_EQ(session().aircraft(3), nullptr);
        EXPECT_EQ(session().towplane(3), nullptr);
        EXPECT_EQ(session().rope(3), nullptr);
        EXPECT_EQ(session().winch(3), nullptr);
        EXPECT_EQ(flight->remoteAircraft[3], nullptr);
        // The tug is listed as an aircraft of its own, so an aerotow takes two entries away. A
        // winch is not listed, which leaves one.
        EXPECT_EQ(flight->aircraftList.size(), listedBefore - (tug ? 2 : 1));
        // Only compared as smaller, which does not depend on how many nodes a player brings into
        // the scene.
        EXPECT_LT(flight->aircraftGroup->childCount(), groupBefore);
        EXPECT_EQ(chat().count("<system>", "bob has logged off"), 1);
        flight.reset();
    }
}

TEST_F(MultiplayerFlight, TowplaneInactiveTakesTugAndRope)
{
    ASSERT_TRUE(join());
    VntNetAircraftInfo bob = player(3, "bob");
    bob.launch.startMethod = START_AEROTOW;
    bob.launch.ropeLength = 60;
    bob.launch.towplaneId = "vt-tug";
    announce(bob);
    ASSERT_NE(session().towplane(3), nullptr);
    // Fetched before the notice, because the slot is empty afterwards and could no longer say
    // which rope to look for in the scene.
    VntTowRope* rope = session().rope(3);
    receive(playerMessage(VntNet::TOWPLANE_INACTIVE, 3));
    step(0.0);
    EXPECT_EQ(session().towplane(3), nullptr);
    EXPECT_EQ(session().rope(3), nullptr);
    EXPECT_FALSE(inScene(rope));
    EXPECT_NE(session().aircraft(3), nullptr) << "the glider flies on";
}

TEST_F(MultiplayerFlight, RefilledSlotDropsTheOldTowplaneRopeAndWinch)
{
    ASSERT_TRUE(join());
    VntNetAircraftInfo bob = player(3, "bob");
    bob.launch.startMethod = START_AEROTOW;
    bob.launch.ropeLength = 60;
    bob.launch.towplaneId = "vt-tug";
    announce(bob);
    // Tug and rope are noted now, since after the second announcement the session no longer leads
    // to them.
    VntMPAircraft* oldTug = session().towplane(3);
    ASSERT_NE(oldTug, nullptr);
    VntTowRope* oldRope = session().rope(3);
    const size_t listedBefore = flight->aircraftList.size();

    announce(player(3, "bob")); // joins again, no launch
    EXPECT_NE(session().aircraft(3), nullptr);
    EXPECT_EQ(session().towplane(3), nullptr);
    EXPECT_EQ(session().rope(3), nullptr);
    EXPECT_FALSE(inScene(oldRope));
    EXPECT_FALSE(listed(oldTug));
    // The new bob takes the place of the old one in the list, so the tug is the only entry less.
    EXPECT_EQ(flight->aircraftList.size(), listedBefore - 1);
}

TEST_F(MultiplayerFlight, UnknownOrUnsafeAircraftIdsLoadTheDefault)
{
    // A data folder whose aircraft folder holds only the default glider, with a decoy
    // aircraft beside it that a path escaping the folder would reach.
    TempDir data;
    // Everything but the aircraft folder is linked from the demo data, so the loaders find the
    // rest as usual.
    for (const auto& entry : std::filesystem::directory_iterator(demoData()))
        if (entry.path().filename() != "aircraft")
            std::filesystem::create_directory_symlink(entry.path(), data.file(entry.path().filename().string()));
    std::filesystem::create_directories(data.file("aircraft"));
    std::filesystem::create_directory_symlink(demoData() + "/aircraft/vt-trainer", data.file("aircraft/vt-trainer"));
    // Seen from the aircraft folder this is "../x", the second id below. It holds a complete
    // aircraft, so a path that got out would load without an error and show only in the log.
    std::filesystem::create_directory_symlink(demoData() + "/aircraft/vt-trainer", data.file("x"));
    ASSERT_TRUE(join());
    Btk::dataDir = data.path();
    theOptions.default_ac = "vt-trainer";
    LogCapture log;
    // The first id is well formed and merely not there. The other five are not valid as ids, the
    // empty one included, and each of them must be logged as refused.
    const char* ids[] = {"no-such-glider", "../x", "a/b", "a\\b", "..", ""};
    for (int i = 0; i < 6; ++i) {
        announce(player(i, "p" + std::to_string(i), ids[i]));
        VntMPAircraft* aircraft = session().aircraft(i);
        ASSERT_NE(aircraft, nullptr) << ids[i];
        EXPECT_EQ(aircraft->playerId, i);
        // Whatever came over the wire, the id kept in the aircraft can be used as a folder name.
        EXPECT_TRUE(VntAircraft::isValidAircraftId(aircraft->aircraftId)) << aircraft->aircraftId;
    }
    EXPECT_EQ(session().aircraft(0)->aircraftId, "no-such-glider") << "shown under the player's id";
    EXPECT_FALSE(log.contains(data.file("x"))) << log.text();
    EXPECT_FALSE(log.contains("/aircraft/../")) << log.text();
    EXPECT_EQ(log.count("refused aircraft id"), 5);
}

TEST_F(MultiplayerFlight, FailedLoaderLeavesTheSlotAndFreesWhatItBuilt)
{
    ASSERT_TRUE(join());
    // Loaded while the defaults still exist, so that there is a good aircraft in the slot to lose.
    announce(player(3, "bob"));
    VntMPAircraft* bob = session().aircraft(3);
    // Normally an unknown id falls back to the default. With defaults that do not exist either,
    // the loader has nothing left to try and must fail.
    theOptions.default_ac = "no-such-default";
    theOptions.default_tp = "no-such-tug";
    LogCapture log;
    struct Case
    {
        const char* aircraftId;
        const char* towplaneId;
        const char* error;
    } cases[] = {
        {"no-such-glider", "", "VntMPLoaderThread failed: aircraft initialization failed ("},
        // The glider was built before the towplane failed; the sanitizer sees it freed.
        {"vt-trainer", "no-such-tug-either", "VntMPLoaderThread failed: towplane initialization failed ("},
    };
    for (const Case& c : cases) {
        VntNetAircraftInfo again = player(3, "bob", c.aircraftId);
        again.launch.startMethod = START_AEROTOW;
        again.launch.towplaneId = c.towplaneId;
        announce(again);
        // The old aircraft is replaced only when a loader has succeeded, so the slot must hold the
        // same object and not merely another bob.
        EXPECT_EQ(session().aircraft(3), bob) << "a failed loader leaves the slot as it was";
        EXPECT_TRUE(log.contains(c.error)) << log.text();
    }
}

TEST_F(MultiplayerFlight, LoaderMakesNoGlCall)
{
    ASSERT_TRUE(join());
    // Records from before the announcement until the loader is done, which covers the loader's
    // whole run.
    GngGLRecorder recorder(false);
    recorder.start();
    VntNetAircraftInfo bob = player(3, "bob");
    bob.launch.startMethod = START_AEROTOW;
    bob.launch.towplaneId = "vt-tug";
    VntNetMessage message;
    writeAircraftInfo(message, VntNet::NEW_AIRCRAFT, bob);
    receive(message);
    step(0.0);
    ASSERT_EQ(session().loaders().size(), 1u);
    // The plain pointer holds because no step is made while waiting, and it is a step that takes a
    // finished loader out of the list.
    VntMPLoaderThread* loader = session().loaders().front().get();
    // Waits for the thread alone, at most about 20 s. Stepping here would let the main thread take
    // the result over and mix its own work into the recording.
    for (int i = 0; i < 2000 && loader->state() < VntMPLoaderThread::FAILED; ++i)
        BtkThread::usleep(10000);
    // Stopped before waitForLoaders, which puts the aircraft into the scene on the main thread,
    // where GL calls are allowed.
    recorder.stop();
    EXPECT_EQ(loader->state(), VntMPLoaderThread::FINISHED);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    waitForLoaders();
    EXPECT_NE(session().towplane(3), nullptr);
}

TEST_F(MultiplayerFlight, CleanupJoinsLoadersStillRunning)
{
    ASSERT_TRUE(join());
    // Five players are more than may load at a time, so the cleanup meets loaders that are running
    // as well as some that were never started.
    for (int id = 0; id < 5; ++id) {
        VntNetMessage message;
        writeAircraftInfo(message, VntNet::NEW_AIRCRAFT, player(id, "p" + std::to_string(id)));
        receive(message);
    }
    step(0.0);
    // a loader may finish before the step, which takes at most one of them over
    EXPECT_GE(session().loaders().size(), 4u);
    flight->cleanup();
    EXPECT_TRUE(session().loaders().empty());
    // Loaders that were cut off must not deliver their aircraft after all.
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(session().aircraft(id), nullptr);
}

TEST_F(MultiplayerFlight, ExitSendsTheLogout)
{
    ASSERT_TRUE(join());
    confirm();
    // The logout has to go out before the client is stopped: it is the last message sent, and
    // stopping and disconnecting follow it.
    flight->cleanup();
    ASSERT_FALSE(client().sent.empty());
    EXPECT_EQ(client().sent.back().bytes, bytesOf({VntNet::LOGOUT, 5}));
    EXPECT_TRUE(client().sent.back().reliable);
    EXPECT_TRUE(client().stopped);
    EXPECT_TRUE(client().disconnected);
}
