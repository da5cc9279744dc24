/*
 * Drives a real server inside the test process: the harness supplies the situation text, the log
 * and a manual clock, and test clients talk to the server over ENet on loopback. A test starts the
 * harness, connects a client, logs it in and sends CONNECT, or lets join do these steps, since
 * later messages need a slot that belongs to the sending peer. Results are read from the packets a
 * client has collected, the server's own fields and the log. Time-dependent behaviour is reached
 * by advancing clockMs and then ticking, so minutes pass without waiting. Where nothing should
 * happen, a fixed number of pump rounds replaces a wait for a condition.
 */
#include "ServerHarness.h"

#include "engine/GngGLCalls.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads the opcode byte before the body, because the body reader continues from the message's
// current position. A wrong packet only records a failure: gtest's ASSERT macros cannot be used in
// a function that returns a value, so the caller still gets an info object and goes on.
VntNetServerInfo serverInfo(const Received& r)
{
    VntNetServerInfo info;
    VntNetMessage m(r.bytes.data(), r.bytes.size());
    uint8_t op = 0;
    EXPECT_TRUE(m.readUInt8(op) && op == VntNet::SERVER_INFO && readServerInfo(m, info));
    return info;
}

} // namespace

TEST(VntServer, LoginAnswersByVersionAndMachine)
{
    // The 2 is the number of slots. Machines 0x111 and 0x222 fill them, so the login of 0x333 at
    // the end meets a full server and is answered with the single byte 0xA6.
    ServerHarness h("", 2);
    ASSERT_TRUE(h.start());
    TestClient a, b, c;
    ASSERT_TRUE(h.connectClient(a));

    // Version 1.7 is one below the oldest accepted 1.x version. The refusal must not use up a
    // slot, or the login with 1.8 below would not get ID 0.
    Received old = h.login(a, 0x111, 1, 7);
    EXPECT_EQ(old.bytes, std::vector<uint8_t>{0xA8});
    EXPECT_EQ(h.server->numPlayers(), 0);

    Received first = h.login(a, 0x111, 1, 8);
    EXPECT_EQ(first.channel, 0);
    EXPECT_EQ(serverInfo(first).playerId, 0);
    ASSERT_EQ(h.connectPlayer(a, 0x111, 0).opcode(), VntNet::CONNECT_OK);

    // The same machine again gets its slot back with its aircraft data kept.
    Received again = h.login(a, 0x111, 1, 8);
    EXPECT_EQ(serverInfo(again).playerId, 0);
    // The registration came with the CONNECT above. A repeated login that cleared the slot would
    // lose it, although the player ID would still look right.
    EXPECT_EQ(h.server->player(0)->registration, "D-0");
    EXPECT_TRUE(h.log().find("Reconnect player: ID = 0") != std::string::npos);

    ASSERT_TRUE(h.connectClient(b));
    // Version 2.0 is accepted although its minor number is below 8, so the minor number cannot be
    // judged without the major one.
    EXPECT_EQ(serverInfo(h.login(b, 0x222, 2, 0)).playerId, 1);

    ASSERT_TRUE(h.connectClient(c));
    EXPECT_EQ(h.login(c, 0x333).bytes, std::vector<uint8_t>{0xA6});
    EXPECT_EQ(h.server->numPlayers(), 2);
}

TEST(VntServer, ConnectNeedsTheSlotsMachineAndAnnouncesThePlayers)
{
    ServerHarness h("", 3);
    ASSERT_TRUE(h.start());
    TestClient a, b;
    uint8_t idA = 99;
    ASSERT_TRUE(h.join(a, 0xA, idA, START_AEROTOW, "towplane"));
    ASSERT_TRUE(h.connectClient(b));
    ASSERT_EQ(serverInfo(h.login(b, 0xB)).playerId, 1);

    // Each case breaks one condition: a foreign machine for slot 1, a slot nobody has logged in
    // to, the first ID past the three slots (0 to 2), and an ID far outside. The last two would
    // index past the slots if the range were not checked first.
    struct Case { uint32_t machine; uint8_t id; } refused[] = {{0xC, 1}, {0xB, 2}, {0xB, 3}, {0xB, 200}};
    for (const Case& c : refused) {
        EXPECT_EQ(h.connectPlayer(b, c.machine, c.id).bytes, std::vector<uint8_t>{0xA7}) << int(c.id);
        // This is the registration of a slot that has logged in but not yet connected, so finding
        // it unchanged shows that the refused CONNECT stored no aircraft data.
        EXPECT_EQ(h.server->player(1)->registration, "XX-XXX");
        EXPECT_EQ(h.server->numPlayers(), 2);
    }

    // Taken before the CONNECT goes out, so that the wait below can tell a packet caused by b's
    // arrival from those a already holds.
    size_t aBefore = a.received.size();
    Received ok = h.connectPlayer(b, 0xB, 1);
    VntNetConnectOk decoded;
    VntNetMessage m(ok.bytes.data(), ok.bytes.size());
    uint8_t op = 0;
    ASSERT_TRUE(m.readUInt8(op) && op == VntNet::CONNECT_OK && readConnectOk(m, decoded));
    EXPECT_EQ(decoded.channel, 218);
    EXPECT_EQ(decoded.day, 15);
    EXPECT_EQ(decoded.month, 6);

    // Calling take in the condition does not use the packets up: the same call below still finds
    // them. Both clients are pumped, because each has to receive its own part of the exchange.
    ASSERT_TRUE(h.pumpUntil([&] { return !b.take(VntNet::EXISTING_AIRCRAFT).empty() && a.received.size() > aBefore; },
                            {&a, &b}));
    std::vector<Received> existing = b.take(VntNet::EXISTING_AIRCRAFT);
    ASSERT_EQ(existing.size(), 1u);
    VntNetAircraftInfo other;
    VntNetMessage e(existing[0].bytes.data(), existing[0].bytes.size());
    ASSERT_TRUE(e.readUInt8(op) && readAircraftInfo(e, VntNet::EXISTING_AIRCRAFT, other));
    EXPECT_EQ(other.playerId, idA);
    // Client a has sent no state since joining, so nothing has told the server of a release and
    // the launch data go out as a gave them.
    EXPECT_EQ(other.launch.startMethod, START_AEROTOW); // still on the rope
    EXPECT_EQ(other.launch.towplaneId, "towplane");
    std::vector<Received> announced = a.take(VntNet::NEW_AIRCRAFT);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].channel, 0);
}

TEST(VntServer, ExistingAircraftReleasedFromTheRopeIsSentWithMethodZero)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA, START_AEROTOW, "towplane"));
    a.sendBytes(stateBytes(idA), false); // flags 0: not hooked
    // The release must be stored before b joins. If b came first, it would be sent the aerotow
    // launch with its towplane, as in the test above.
    ASSERT_TRUE(h.pumpUntil([&] { return !h.server->player(idA)->hooked; }, {&a}));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    ASSERT_TRUE(h.pumpUntil([&] { return !b.take(VntNet::EXISTING_AIRCRAFT).empty(); }, {&a, &b}));
    Received r = b.take(VntNet::EXISTING_AIRCRAFT)[0];
    VntNetMessage m(r.bytes.data(), r.bytes.size());
    VntNetAircraftInfo info;
    uint8_t op = 0;
    ASSERT_TRUE(m.readUInt8(op) && readAircraftInfo(m, VntNet::EXISTING_AIRCRAFT, info));
    EXPECT_EQ(info.launch.startMethod, START_OTHER);
    // The towplane's ID is dropped together with the method, so the newcomer has no rope to attach
    // to the aircraft.
    EXPECT_EQ(info.launch.towplaneId, "");
}

TEST(VntServer, StatesAndChatReachTheOthersOnly)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b, c;
    uint8_t idA = 0, idB = 0, idC = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    ASSERT_TRUE(h.join(c, 0xC, idC));

    // Kept as raw bytes because the forwarded packet is compared byte for byte: the server must
    // pass a state on unchanged rather than encode it anew.
    const std::vector<uint8_t> state = stateBytes(idA);
    a.sendBytes(state, false);
    a.send(chat(idA, "thermal at the ridge"));
    ASSERT_TRUE(h.pumpUntil([&] { return !b.take(VntNet::CHAT_MSG).empty() && !c.take(VntNet::CHAT_MSG).empty(); },
                            {&a, &b, &c}));
    // The chat travels on channel 0 and the state on channel 1, and ENet keeps order only within a
    // channel, so having the chat does not mean the state is there. The extra rounds also give a
    // duplicate or an echo to the sender time to show up before the counts are checked.
    h.pumpRounds(20, {&a, &b, &c});
    for (TestClient* other : {&b, &c}) {
        std::vector<Received> states = other->take(VntNet::AIRCRAFT_STATE);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0].bytes, state);
        EXPECT_EQ(states[0].channel, 1);
        Received text = other->take(VntNet::CHAT_MSG)[0];
        EXPECT_EQ(text.channel, 0);
        VntNetMessage m(text.bytes.data(), text.bytes.size());
        VntNetChat decoded;
        uint8_t op = 0;
        ASSERT_TRUE(m.readUInt8(op) && readChat(m, decoded));
        EXPECT_EQ(decoded.sender, idA);
        EXPECT_EQ(decoded.text, "thermal at the ridge");
    }
    EXPECT_TRUE(a.take(VntNet::AIRCRAFT_STATE).empty());
    EXPECT_TRUE(a.take(VntNet::CHAT_MSG).empty());
    // Forwarding is not enough: the server must also keep the state in the sender's slot, where
    // later messages and checks read it.
    EXPECT_DOUBLE_EQ(h.server->player(idA)->currentState.altitude, 900);
}

// A broadcast is one packet the recipients share: an active player without a peer gets the
// send rule's error lines, and the players behind it still get the message.
TEST(VntServer, BroadcastPassesOverAnActivePlayerWithoutAPeer)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b, c;
    uint8_t idA = 0, idB = 0, idC = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    ASSERT_TRUE(h.join(c, 0xC, idC));
    // The slot order is part of the test. With b between a and c, a broadcast that gave up at the
    // missing peer would never get to c; with b last, the same mistake would go unnoticed.
    ASSERT_LT(idA, idB);
    ASSERT_LT(idB, idC);
    // Only the server's pointer is cleared. The slot stays occupied and is not marked idle, so the
    // broadcast still tries to send to it.
    h.server->player(idB)->setPeer(nullptr);

    a.send(chat(idA, "behind the gap"));
    ASSERT_TRUE(h.pumpUntil([&] { return !c.take(VntNet::CHAT_MSG).empty(); }, {&a, &b, &c}));
    EXPECT_TRUE(b.take(VntNet::CHAT_MSG).empty());
    const std::string log = h.log();
    EXPECT_NE(log.find("Trying to send data to empty peer"), std::string::npos);
    EXPECT_NE(log.find("packet signature = 0xB"), std::string::npos);
}

// Loopback clients share one address: B must never act as A, whether A is idle or not.
TEST(VntServer, APeerCannotActAsAnotherPlayerIdleOrNot)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    // Held by pointer so that the client can be destroyed halfway through, while b and c live on
    // to the end of the test.
    auto a = std::make_unique<TestClient>();
    TestClient b, c;
    uint8_t idA = 0, idB = 0, idC = 0;
    ASSERT_TRUE(h.join(*a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    ASSERT_TRUE(h.join(c, 0xC, idC));

    // Sends three kinds of message from b's connection under a's ID. Client c is the witness for
    // the forwarded ones, and the slot itself shows the rest: the radio channel must stay at 218
    // instead of 300, and a negative time means that no state has been stored. The lambda returns
    // nothing, so its ASSERT is allowed, but it leaves only the lambda and not the test.
    auto impersonate = [&] {
        b.sendBytes(stateBytes(idA, 46.5), false);
        b.send(chat(idA, "not from A"));
        VntNetMessage frq;
        writeCommFrq(frq, VntNetCommFrq{idA, 300});
        b.send(frq);
        h.pumpRounds(60, {&b, &c});
        EXPECT_TRUE(c.take(VntNet::AIRCRAFT_STATE).empty());
        EXPECT_TRUE(c.take(VntNet::CHAT_MSG).empty());
        ASSERT_NE(h.server->player(idA), nullptr);
        EXPECT_EQ(h.server->player(idA)->radioChannel, 218);
        EXPECT_LT(h.server->player(idA)->currentState.time, 0);
    };
    impersonate();

    h.vanish(*a);
    a.reset();
    // Waits for the server to notice the loss. From here the slot has no peer to compare a sender
    // with, which is the harder case for the second round.
    ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(idA)->idle; }, {&b, &c}));
    impersonate();
    EXPECT_TRUE(h.server->player(idA)->idle);
    // The attempt must neither wake the slot nor attach b's connection to it, otherwise b's next
    // message would count as a's.
    EXPECT_EQ(h.server->player(idA)->peer, nullptr);
}

TEST(VntServer, LogoutOfAnIdleSlotNeedsAConnectionThatProvedItsMachine)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    auto launcher = std::make_unique<TestClient>();
    ASSERT_TRUE(h.connectClient(*launcher));
    ASSERT_EQ(serverInfo(h.login(*launcher, 0xA)).playerId, 0);
    // Tells the server at once and resets the local peer without waiting for an answer, so the
    // client can be destroyed straight away. The slot then turns idle instead of being freed.
    enet_peer_disconnect_now(launcher->peer, 0);
    launcher.reset();
    ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(0)->idle; }, {}));

    // Anyone behind the same address could send this.
    TestClient leave;
    ASSERT_TRUE(h.connectClient(leave));
    VntNetMessage m;
    writePlayerMessage(m, VntNet::LOGOUT, 0);
    leave.send(m);
    h.pumpRounds(60, {&leave});
    ASSERT_NE(h.server->player(0), nullptr);
    EXPECT_TRUE(h.server->player(0)->idle);

    // Logging in with the slot's machine ID ties this connection to slot 0. The very same LOGOUT
    // bytes that had no effect above are then obeyed.
    ASSERT_EQ(serverInfo(h.login(leave, 0xA)).playerId, 0);
    leave.send(m);
    EXPECT_TRUE(h.pumpUntil([&] { return h.server->player(0) == nullptr; }, {&leave}));
}

TEST(VntServer, IdleSlotIsFreed360SecondsAfterTheLoss)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    auto a = std::make_unique<TestClient>();
    uint8_t id = 0;
    ASSERT_TRUE(h.join(*a, 0xA, id));
    h.vanish(*a);
    a.reset();
    ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(id) && h.server->player(id)->idle; }, {}));
    EXPECT_FLOAT_EQ(h.server->player(id)->idleTimeLeft, 360);

    // After 359 s one second is left and the slot must still exist. Another 1.5 s brings the total
    // to 360.5 s, past the limit, and that tick frees it.
    h.clockMs += 359000;
    h.server->tick(0);
    ASSERT_NE(h.server->player(id), nullptr);
    h.clockMs += 1500;
    h.server->tick(0);
    EXPECT_EQ(h.server->player(id), nullptr);
    EXPECT_NE(h.log().find("Idle timeout for player 0, disconnecting"), std::string::npos);
}

TEST(VntServer, PingCycleIsFivePingsThenTheClockPlusHalfTheRoundTrip)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    a.received.clear();
    // Written straight into the ENet peer because the real round trip on loopback is close to
    // zero. Half of 120 ms is 0.06 s, so a clock of 43200 has to go out as 43200.06. pingPlayers
    // follows at once, before ENet can measure a new value.
    h.server->player(id)->peer->roundTripTime = 120; // ms
    h.server->curr_time = 43200;
    h.server->pingPlayers();
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::SERVER_TIME).empty(); }, {&a}));
    // The list was cleared after the join, so these six are the whole cycle: five pings at indexes
    // 0 to 4 and the time message last.
    ASSERT_EQ(a.received.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.received[size_t(i)].bytes, std::vector<uint8_t>{VntNet::PING});
    VntNetMessage m(a.received[5].bytes.data(), a.received[5].bytes.size());
    uint8_t op = 0;
    double time = 0;
    ASSERT_TRUE(m.readUInt8(op) && readServerTime(m, time));
    EXPECT_FLOAT_EQ(float(time), 43200.06f);
}

TEST(VntServer, PeriodsRunFromTheTickClock)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    a.received.clear();
    // The cycles are running totals, since take leaves the packets in the list. The clock reaches
    // 999, 1001, 5991, 6011 and 16011 ms: the first cycle is due after 1 s and the second 5 s
    // after that one ran, at 6001. The last step spans two periods but yields one cycle, because a
    // tick does not catch up on those it missed.
    struct Step { double advanceMs; size_t cycles; } steps[] = {{999, 0}, {2, 1}, {4990, 1}, {20, 2}, {10000, 3}};
    for (const Step& s : steps) {
        h.clockMs += s.advanceMs;
        h.server->tick(0);
        h.pumpRounds(30, {&a});
        EXPECT_EQ(a.take(VntNet::SERVER_TIME).size(), s.cycles) << h.clockMs;
    }
    EXPECT_FLOAT_EQ(h.server->pingCountdown, 5); // set back to its period, not increased by it
}

TEST(VntServer, StartGateAboveGroundAddsTheTerrainUnderTheFirstTurnPoint)
{
    const std::string task = "task {\n   turnpoint {\n      name = Start\n      lat = 47.1\n      lon = 10.2\n   }\n}\n";
    for (const char* ref : {"AGL", "MSL"}) {
        ServerHarness h(std::string("start_gate_altitude = 500\nstart_gate_altitude_ref = ") + ref + "\n" + task);
        ASSERT_TRUE(h.start());
        // Without a turn point there would be no place to look up the ground, and the comparison
        // below would say nothing about the sum.
        ASSERT_EQ(h.server->situation.task.size(), 1u) << "the fixture's task block was not read";
        TestClient a;
        ASSERT_TRUE(h.connectClient(a));
        const int32_t sent = serverInfo(h.login(a, 0xA)).startGateAltitude;
        // The lookup has loaded the tile under the point to 10 m error; ask it the same.
        const double ground = h.server->terrain->getElevation(47.1, 10.2, 10);
        ASSERT_GT(ground, 100); // the demo valley floor, so the sum is not 500 by chance
        // The sum is cut to a whole number, not rounded: a ground of 612.7 would give 1112.7 and
        // be sent as 1112. With MSL the terrain plays no part.
        const int32_t expected = std::string(ref) == "MSL" ? 500 : int32_t(std::trunc(500 + ground));
        EXPECT_EQ(sent, expected) << ref;
    }
}

TEST(VntServer, CompetitionConnectWithATaskKeepsTheSituationsStartGate)
{
    const std::string task = "task {\n   turnpoint {\n      name = Start\n      lat = 47.1\n      lon = 10.2\n   }\n}\n";
    ServerHarness h("competition_mode = true\nstart_gate_altitude = 500\nstart_gate_altitude_ref = AGL\n" + task);
    ASSERT_TRUE(h.start());
    TestClient a, b;
    ASSERT_TRUE(h.connectClient(a));
    const VntNetServerInfo before = serverInfo(h.login(a, 0xA));
    // The pilot's CONNECT carries the task as the codec sends it: no altitude limit.
    VntNetConnect connect;
    connect.machineId = 0xA;
    connect.playerId = before.playerId;
    connect.aircraftId = "trainer";
    // The task is handed back exactly as the server sent it, as a simulator would do, so any
    // change to the start gate can only come from handling the CONNECT.
    connect.task = before.task;
    VntNetMessage m;
    writeConnect(m, connect);
    a.send(m);
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::CONNECT_OK).empty(); }, {&a}));

    ASSERT_TRUE(h.connectClient(b));
    const VntNetServerInfo after = serverInfo(h.login(b, 0xB));
    EXPECT_EQ(after.startGateAltitude, before.startGateAltitude);
    // Equality alone would also hold if both logins had been given the same absurd height, so the
    // value itself is bounded too.
    EXPECT_LT(after.startGateAltitude, 2000);
    // The terrain is added only to the number that is sent. If the sum were written back to the
    // situation, the next login would add the ground a second time.
    EXPECT_DOUBLE_EQ(h.server->situation.start_gate_altitude, 500);
}

TEST(VntServer, ClockWrapsAtMidnightWithTheDateAndTheThermalsLives)
{
    struct Case
    {
        int day, month, year;
        // Covers an ordinary day, the end of a month and the end of a year, then February: 2024 is
        // a leap year, 2023 is not, and 2100 is not either, since it divides by 100 but not by
        // 400.
        int nextDay, nextMonth, nextYear;
    } cases[] = {{15, 6, 2025, 16, 6, 2025}, {30, 6, 2025, 1, 7, 2025},  {31, 12, 2025, 1, 1, 2026},
                 {28, 2, 2024, 29, 2, 2024}, {28, 2, 2023, 1, 3, 2023}, {28, 2, 2100, 1, 3, 2100}};
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." + std::to_string(c.year));
        VntSituation& s = h.server->situation;
        s.day = c.day;
        s.month = c.month;
        s.year = c.year;
        // Half a second before midnight, so the tick of one second gives 86400.5, which must wrap
        // to 0.5 and keep the remainder.
        h.server->curr_time = 86399.5f;
        auto& thermals = h.server->thermalGrid.area(0, 0)->thermals;
        thermals.clear();
        thermals.push_back(new VntSrvThermal(47.1f, 10.2f, 600, 1500, 300, 3, 2, 1200, 86000));
        const float remainingBefore = thermals[0]->remaining(h.server->curr_time);
        h.clockMs += 1000;
        h.server->tick(0);
        EXPECT_NEAR(h.server->curr_time, 0.5f, 1e-3);
        EXPECT_EQ(s.day, c.nextDay);
        EXPECT_EQ(s.month, c.nextMonth);
        EXPECT_EQ(s.year, c.nextYear);
        // The birth moves back by one day with the clock. Before the tick the age is 86399.5 -
        // 86000 = 399.5 s, after it 0.5 - (-400) = 400.5 s, one second more as it should be. An
        // unchanged birth would lie almost a day in the future.
        EXPECT_FLOAT_EQ(thermals[0]->birth, 86000.0f - 86400.0f);
        EXPECT_NEAR(thermals[0]->remaining(h.server->curr_time), remainingBefore - 1, 1e-3);
    }
    // The next time message carries the new day's clock, which a simulator takes.
    a.received.clear();
    h.server->pingPlayers();
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::SERVER_TIME).empty(); }, {&a}));
    VntNetMessage m(a.take(VntNet::SERVER_TIME)[0].bytes.data(), a.take(VntNet::SERVER_TIME)[0].bytes.size());
    uint8_t op = 0;
    double time = -1;
    ASSERT_TRUE(m.readUInt8(op) && readServerTime(m, time));
    EXPECT_LT(time, 5);
}

TEST(VntServer, StateOfAnyOtherLengthIsNeitherStoredNorForwarded)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    // One byte short and one byte long, the nearest wrong lengths on both sides, so a check for a
    // minimum length alone would let the second one through.
    std::vector<uint8_t> shorter = stateBytes(idA), longer = stateBytes(idA);
    shorter.pop_back();
    longer.push_back(0);
    for (int i = 0; i < 3; ++i) {
        a.sendBytes(shorter);
        a.sendBytes(longer);
        // A CONNECT cut off after two bytes and a LOGIN with no body at all must be dropped in the
        // same way, without disturbing the slot.
        a.sendBytes({VntNet::CONNECT, 1, 2});
        a.sendBytes({VntNet::LOGIN});
    }
    h.pumpRounds(80, {&a, &b});
    EXPECT_TRUE(b.take(VntNet::AIRCRAFT_STATE).empty());
    EXPECT_LT(h.server->player(idA)->currentState.time, 0);
    const std::string log = h.log();
    size_t drops = 0;
    // Counts the log lines by searching on from one character past the last hit. Twelve bad
    // packets were sent, three rounds of four, yet one line is expected.
    for (size_t at = log.find("Dropped "); at != std::string::npos; at = log.find("Dropped ", at + 1))
        ++drops;
    EXPECT_EQ(drops, 1u); // rate-limited per peer
}

TEST(VntServer, LogoutHandledInsideThatPlayersOwnTerrainLookupIsSafe)
{
    const std::string task = "task {\n   turnpoint {\n      name = Start\n      lat = 47.1\n      lon = 10.2\n   }\n}\n";
    // The start gate must be relative to the ground and there must be a turn point, otherwise the
    // LOGIN would need no terrain lookup and the LOGOUT could not be handled in the middle of it.
    ServerHarness h("start_gate_altitude = 500\nstart_gate_altitude_ref = AGL\n" + task);
    ASSERT_TRUE(h.start());
    TestClient a;
    ASSERT_TRUE(h.connectClient(a));
    VntNetMessage login, logout;
    writeLogin(login, VntNetLogin{1, 8, 0xA, "Pilot", "nick"});
    // The ID can be written before any answer arrives, because the first login on an empty server
    // gets slot 0.
    writePlayerMessage(logout, VntNet::LOGOUT, 0);
    a.send(login);
    a.send(logout);
    // Both packets wait at the server: the LOGIN's terrain lookup ticks and handles the LOGOUT.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(h.pumpUntil([&] { return h.log().find("logged out") != std::string::npos; }, {&a}));
    EXPECT_EQ(h.server->player(0), nullptr);
    // When the lookup returns, the login it belonged to has lost its slot. It must not bring the
    // player back or leave the count out of step.
    EXPECT_EQ(h.server->numPlayers(), 0);
}

TEST(VntServer, KillFileMessageReachesMinorVersions8AndUpThenShutsDown)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b, c;
    ASSERT_TRUE(h.connectClient(a));
    ASSERT_TRUE(h.connectClient(b));
    ASSERT_TRUE(h.connectClient(c));
    const uint8_t idA = serverInfo(h.login(a, 0xA, 1, 8)).playerId;
    const uint8_t idB = serverInfo(h.login(b, 0xB, 2, 0)).playerId;
    const uint8_t idC = serverInfo(h.login(c, 0xC, 1, 9)).playerId;
    ASSERT_NE(idA, idB);
    ASSERT_NE(idB, idC);
    // The first line holds the minutes until shutdown and the second the text for the players.
    h.dir.write("servers/VTServer.kill", "1\nServer closing\n");
    h.dir.write("servers/VTServer.pid", "1234 0\n");
    h.clockMs += 1100;
    h.server->tick(0);
    // A chat sent after the notice reaches b behind it: once b has the chat, it would have the notice.
    h.server->bcastChatMessage(idA, "after the notice");
    bool aGot = false, cGot = false;
    ASSERT_TRUE(h.pumpUntil(
        [&] {
            aGot = aGot || !a.take(VntNet::SERVER_MSG).empty();
            cGot = cGot || !c.take(VntNet::SERVER_MSG).empty();
            return aGot && cGot && !b.take(VntNet::CHAT_MSG).empty();
        },
        {&a, &b, &c}));
    EXPECT_TRUE(b.take(VntNet::SERVER_MSG).empty()) << "a 2.0 client has minor version 0, below 8";
    EXPECT_NE(h.log().find("Shutdown: 1 min, msg = Server closing"), std::string::npos);
    h.dir.write("servers/VTServer.kill", "0\nchanged\n"); // not read again
    // The notice gave one minute. After 58 s the server must still run, which the exit code -1
    // shows, and 2 s later the minute is over and it ends with 0.
    h.clockMs += 58000;
    h.server->tick(0);
    EXPECT_EQ(h.exitCode, -1);
    h.clockMs += 2000;
    h.server->tick(0);
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(h.dir.file("servers/VTServer.kill")));
    EXPECT_FALSE(std::filesystem::exists(h.dir.file("servers/VTServer.pid")));
    EXPECT_EQ(h.log().find("changed"), std::string::npos);
}

TEST(VntServer, KillFileWithoutANumberShutsDownAtTheNextTickWithoutAMessage)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    // Neither line is usable: a word in place of the minutes counts as 0, and an empty text is
    // logged as (no message). The first tick reads the file and the next one, 10 ms later, already
    // ends the server.
    h.dir.write("servers/VTServer.kill", "soon\n\n");
    h.clockMs += 1100;
    h.server->tick(0);
    EXPECT_NE(h.log().find("Shutdown: 0 min, msg = (no message)"), std::string::npos);
    h.clockMs += 10;
    h.server->tick(0);
    EXPECT_EQ(h.exitCode, 0);
}

TEST(VntServer, EmptyServerPastTheGateReturnsToItsStartTime)
{
    // The server starts at 43200 and has run to 43202 by the time of the check. A gate opening at
    // 43000 has passed, so the clock goes back to 43200; one opening at 50000 is still ahead, so
    // the clock is left alone.
    struct Case { int gateOpen; float expected; } cases[] = {{43000, 43200}, {50000, 43202}};
    for (const Case& c : cases) {
        ServerHarness h("start_gate_open_time = " + std::to_string(c.gateOpen) + "\n");
        ASSERT_TRUE(h.start());
        h.clockMs += 2000;
        h.server->tick(0); // the clock runs to 43202
        h.server->mainLoopPass();
        EXPECT_FLOAT_EQ(h.server->curr_time, c.expected) << c.gateOpen;
    }
}

TEST(VntServer, CommandLineNamesTheServerAndRefusesUnknownOptions)
{
    // The name is the file name without folder and extension, and the leading dot of .hidden does
    // not start an extension. Reading stops at the first argument that is not an option, so the
    // -stn after extra is ignored and the default stays. An unknown option makes the start fail.
    struct Case { std::vector<std::string> args; bool ok; std::string situation; std::string name; } cases[] = {
        {{"vtserver", "-stn=cup/Race1.stn"}, true, "cup/Race1.stn", "Race1"},
        {{"vtserver", "-stn=.hidden"}, true, ".hidden", ".hidden"},
        {{"vtserver", "-lan", "extra", "-stn=x.stn"}, true, "VTServer.stn", "VTServer"},
        {{"vtserver", "-debug"}, true, "VTServer.stn", "VTServer"},
        {{"vtserver", "-verbose"}, false, "VTServer.stn", ""},
    };
    for (const Case& c : cases) {
        ServerHarness h;
        // The harness's default situation is copied under the name the case asks for, so that a
        // failed start can only be due to the command line.
        const std::string body = TempDir::read(h.dir.file("servers/VTServer.stn"));
        h.dir.write("servers/" + c.situation, body);
        EXPECT_EQ(h.start(c.args), c.ok) << c.args[1];
        if (c.ok) {
            EXPECT_EQ(h.server->serverName, c.name);
            EXPECT_EQ(h.server->situationFile, c.situation);
        }
    }
}

TEST(VntServer, RadioChannelAndSlotsComeFromTheSituation)
{
    // Asks for 50 slots, but the server is expected to stop at 32.
    ServerHarness h("mp_comm_frq = 122.5\n", 50);
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.server->defaultRadioChannel, 180);
    EXPECT_EQ(h.server->players.size(), 32u);
}

TEST(VntServer, StartsAndServesWithoutTouchingGL)
{
    GngGLRecorder recorder(false);
    recorder.start();
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    // The result does not matter. The call makes the server look up terrain while the recorder is
    // running, so drawing calls made along the way would be counted.
    h.server->findTerrainTriangle(47.1, 10.2);
    h.server->mainLoopPass();
    recorder.stop();
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    EXPECT_TRUE(GgTerrain::geometryOnly());
    EXPECT_NE(h.log().find("protocol V1.08"), std::string::npos);
}
