// What the server derives from a player's states: speed, track, on the ground, fixes and
// task progress, and the TASK_UPDATE pass every 15 s.
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr double lat0 = 47.09, lon0 = 10.169; // the demo valley floor
// 60 nautical miles of 1852 m make 111120 m per degree, so the 0.1 degree task below is 11112 m
// long.
constexpr double metresPerDegreeNm = 1852.0 * 60; // great-circle distances count nautical miles

VntNetState state(double time, double lat, double lon, double altitude, uint8_t flags = 0)
{
    VntNetState s;
    s.time = time;
    s.latitude = lat;
    s.longitude = lon;
    s.altitude = altitude;
    s.flags = flags;
    return s;
}

// The finish is a copy of the start moved 0.1 degrees north, so the two points differ in name and
// latitude alone.
std::vector<VntTaskPoint> twoPointTask()
{
    VntTaskPoint start, finish;
    start.name = "Start";
    start.lat = lat0;
    start.lon = lon0;
    finish = start;
    finish.name = "Finish";
    finish.lat = lat0 + 0.1;
    return {start, finish};
}

// The server's record of a client joined as machine 0xA.
VntSrvPlayer* joinedPlayer(ServerHarness& h, TestClient& client)
{
    // A failed join gives nullptr, which callers must check before they use the record.
    uint8_t id = 0;
    return h.join(client, 0xA, id) ? h.server->player(id) : nullptr;
}

// The ground the player's own query (no error allowed) finds at the point.
double groundAt(ServerHarness& h, double lat, double lon)
{
    VntSurfaceQuery q;
    EXPECT_TRUE(h.server->findTerrainTriangle(lat, lon, q));
    return q.elevation;
}

} // namespace

TEST(VntSrvPlayer, FirstStateGivesAFixButNoSpeedOrTrack)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    VntSrvPlayer* p = joinedPlayer(h, a);
    ASSERT_NE(p, nullptr);
    const double ground = groundAt(h, lat0, lon0);
    p->updateState(state(43210.7, lat0, lon0, ground + 0.5, STATE_ENGINE_RUNNING | STATE_HOOKED));
    ASSERT_EQ(p->fixes.size(), 1u);
    // Fix times are whole seconds: 43210.7 is cut to 43210, not rounded up. Of the two flags sent,
    // the engine goes into the fix and the hook into the player's own field.
    EXPECT_EQ(p->fixes[0].time, 43210.0f);
    EXPECT_EQ(p->fixes[0].lat, lat0);
    EXPECT_EQ(p->fixes[0].flags, VntTrackFix::ENGINE_RUNNING); // not on the ground: no previous state
    EXPECT_EQ(p->groundSpeed, 0);
    EXPECT_EQ(p->track, 0);
    EXPECT_FALSE(p->onGround);
    EXPECT_TRUE(p->hooked);
    EXPECT_NEAR(p->terrainQuery.elevation, ground, 1e-9);
    p->updateState(state(43211.7, lat0, lon0, ground + 300));
    // The second state carries no flags, and that alone releases the hook.
    EXPECT_FALSE(p->hooked);
    // A repeated time gives no speed of its own: the last one stays (no division by zero).
    p->updateState(state(43212.7, lat0 + 0.0001, lon0, ground + 300));
    const double speed = p->groundSpeed;
    // 0.0001 degrees north is about 11.1 m, flown in one second; the speed is in m/s, so it lies
    // just above 10.
    EXPECT_GT(speed, 10);
    p->updateState(state(43212.7, lat0 + 0.0002, lon0, ground + 300));
    EXPECT_EQ(p->groundSpeed, speed);
}

TEST(VntSrvPlayer, StatesHalfASecondApartGiveAFixEveryTwoSeconds)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    VntSrvPlayer* p = joinedPlayer(h, a);
    ASSERT_NE(p, nullptr);
    // The states run from 43210.3 to 43218.3. After the fix at 43210 the next is due at 43212,
    // which the state with i = 4 (43212.3) is the first to reach.
    for (int i = 0; i <= 16; ++i)
        p->updateState(state(43210.3 + 0.5 * i, lat0 + 0.0001 * i, lon0, 1500));
    std::vector<float> times;
    for (const VntTrackFix& f : p->fixes)
        times.push_back(f.time);
    EXPECT_EQ(times, (std::vector<float>{43210, 43212, 43214, 43216, 43218}));
    // The fix holds the position of the state that caused it, i = 4, and not one interpolated to
    // the whole second.
    EXPECT_NEAR(p->fixes[1].lat, lat0 + 0.0004, 1e-12);
}

TEST(VntSrvPlayer, FixesRunOnPastMidnightWhenTheClockStartsAgain)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    VntSrvPlayer* p = joinedPlayer(h, a);
    ASSERT_NE(p, nullptr);
    // The clock falls from 86399 to 1. A day of 86400 s is added from there on, so 1 becomes 86401
    // and the fix times keep rising.
    for (double t : {86395.0, 86397.0, 86399.0, 1.0, 3.0})
        p->updateState(state(t, lat0, lon0, 1500));
    std::vector<float> times;
    for (const VntTrackFix& f : p->fixes)
        times.push_back(f.time);
    EXPECT_EQ(times, (std::vector<float>{86395, 86397, 86399, 86401, 86403}));
}

TEST(VntSrvPlayer, SpeedTrackAndGroundStateComeFromTheLastTwoStates)
{
    // 10 s apart, moving the given km/h on the given true course; the limits are strict
    // (3 km/h itself is off the ground too, but a computed 3 may come out a hair below).
    struct Case { double kmh, courseDeg, heightM; bool onGround; } cases[] = {
        {2, 0, 1.5, true}, {2, 0, 2.0, false}, {3.01, 0, 1.5, false}, {0, 0, 1.9, true}, {2.9, 90, 0.0, true},
        {100, 225, 1.0, false}};
    for (const Case& c : cases) {
        // A new server for each case, so that the two states below are the player's first and
        // second.
        ServerHarness h;
        ASSERT_TRUE(h.start());
        TestClient a;
        VntSrvPlayer* p = joinedPlayer(h, a);
        ASSERT_NE(p, nullptr);
        // The first state is 50 m up, so a case that ends on the ground shows that the height of
        // the newest state decides, together with the speed between the two.
        p->updateState(state(43200, lat0, lon0, groundAt(h, lat0, lon0) + 50));
        // At 2 km/h the 10 s between the states cover 5.56 m.
        const double metres = c.kmh / 3.6 * 10;
        const double course = c.courseDeg * M_PI / 180;
        const double lat1 = lat0 + metres * std::cos(course) / metresPerDegreeNm;
        // A degree of longitude is shorter than one of latitude by the cosine of the latitude, so
        // the eastward metres are divided by that too.
        const double lon1 = lon0 + metres * std::sin(course) / (metresPerDegreeNm * std::cos(lat0 * M_PI / 180));
        // The height counts from the ground under the new point, which need not be as high as
        // under the first.
        p->updateState(state(43210, lat1, lon1, groundAt(h, lat1, lon1) + c.heightM));
        EXPECT_NEAR(p->groundSpeed * 3.6, c.kmh, 0.01 * c.kmh + 1e-6) << c.kmh;
        // Without movement there is no direction, so the track is checked for moving cases only.
        if (c.kmh > 0) {
            EXPECT_GE(p->track, 0);
            EXPECT_LT(p->track, 360.001);
            // remainder() folds the difference into -180 to 180, so a track of 359.9 on a course
            // of 0 counts as 0.1 off.
            EXPECT_NEAR(std::remainder(p->track - c.courseDeg, 360), 0, 0.5) << c.courseDeg;
        }
        EXPECT_EQ(p->onGround, c.onGround) << c.kmh << " km/h " << c.heightM << " m";
        EXPECT_EQ(p->fixes.back().flags, c.onGround ? VntTrackFix::ON_GROUND : 0);
    }
}

TEST(VntServerTask, UpdatesEvery15sCarryTheFlagsToTheOthersOnly)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    VntSrvPlayer* p = h.server->player(idA);
    // The task is put straight into the server's record of A.
    p->task.points = twoPointTask();
    // Alone, A hears nothing about itself.
    h.clockMs += 15000;
    h.server->tick(0);
    h.pumpRounds(30, {&a});
    EXPECT_TRUE(a.take(VntNet::TASK_UPDATE).empty());

    ASSERT_TRUE(h.join(b, 0xB, idB)); // B has no task: never the subject of an update
    // The expected flags have 1 set as long as the task is not finished, with 4 added in the start
    // zone (5) or 8 after an outlanding (9). A finish gives 2 alone.
    struct Case { bool inStartZone, finished, outlanded; uint8_t flags; } cases[] = {
        {true, false, false, 5}, {false, false, false, 1}, {false, true, false, 2}, {false, false, true, 9}};
    for (const Case& c : cases) {
        p->task.inStartZone = c.inStartZone;
        p->task.finished = c.finished;
        p->task.outlanded = c.outlanded;
        p->task.curr_tp = 1;
        p->task.elapsedTime = 1234.5;
        p->task.distanceAchieved = 8765.25;
        // take() leaves the messages in the client's list, as the repeated calls below rely on, so
        // the lists must be emptied before each case.
        a.received.clear();
        b.received.clear();
        // Starting from 100, a countdown at or below 0 after the ticks shows that the finish
        // pulled it forward.
        h.server->webCountdown = 100;
        // 14 s and then 1 s step to either side of the 15 s limit. Each case advances the clock by
        // 15 s in all, so the next one starts right after an update pass.
        h.clockMs += 14000;
        h.server->tick(0);
        h.pumpRounds(20, {&a, &b});
        EXPECT_TRUE(b.take(VntNet::TASK_UPDATE).empty()) << "before 15 s";
        h.clockMs += 1000;
        h.server->tick(0);
        ASSERT_TRUE(h.pumpUntil([&] { return !b.take(VntNet::TASK_UPDATE).empty(); }, {&a, &b}));
        // More rounds after the first arrival, so that a second update in the same pass would be
        // caught by the count of 1.
        h.pumpRounds(20, {&a, &b});
        std::vector<Received> got = b.take(VntNet::TASK_UPDATE);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].channel, VntNet::UNRELIABLE_CHANNEL);
        VntNetTaskUpdate u;
        VntNetMessage m(got[0].bytes.data(), got[0].bytes.size());
        uint8_t op = 0;
        // The opcode must be read first; readTaskUpdate() starts with the byte after it.
        ASSERT_TRUE(m.readUInt8(op) && readTaskUpdate(m, u));
        EXPECT_EQ(u.playerId, idA);
        EXPECT_EQ(u.flags, c.flags);
        EXPECT_EQ(u.nextPoint, 1);
        EXPECT_FLOAT_EQ(float(u.taskTime), 1234.5f);
        EXPECT_FLOAT_EQ(float(u.taskDistance), 8765.25f);
        EXPECT_TRUE(a.take(VntNet::TASK_UPDATE).empty());
        // The first finish brings the web update forward, once.
        if (c.finished) {
            EXPECT_TRUE(p->finishReported);
        }
        // The outlanding case comes after the finish and has to leave the countdown alone,
        // although finishReported is still set.
        EXPECT_EQ(h.server->webCountdown <= 0, c.finished && c.flags == 2) << int(c.flags);
    }
}

TEST(VntServerTask, FinishIsReportedToTheWebFeedOnlyOnce)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    VntSrvPlayer* p = joinedPlayer(h, a);
    ASSERT_NE(p, nullptr);
    p->task.points = twoPointTask();
    p->task.finished = true;
    // The finished flag stays set for both passes; in the second, finishReported from the first
    // keeps the countdown from being pulled forward again.
    for (bool first : {true, false}) {
        h.server->webCountdown = 100;
        h.clockMs += 15000;
        h.server->tick(0);
        EXPECT_EQ(h.server->webCountdown <= 0, first);
        EXPECT_TRUE(p->finishReported);
    }
}

TEST(VntServerTask, ProgressWaitsForTheCompetitionGate)
{
    ServerHarness h("competition_mode = true\nstart_gate_open_time = 13:00:00\n");
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(h.server->situation.competition_mode);
    // The gate time is held in seconds since midnight: 13 x 3600 = 46800.
    ASSERT_EQ(h.server->situation.start_gate_open_time, 46800);
    TestClient a;
    VntSrvPlayer* p = joinedPlayer(h, a);
    ASSERT_NE(p, nullptr);
    p->task.points = twoPointTask();
    for (int i = 0; i < 5; ++i)
        p->updateState(state(43210 + 2 * i, lat0 + 0.001 * i, lon0, 1500));
    // Fixes are recorded while the gate is closed; only the walk along the task waits.
    EXPECT_EQ(p->fixes.size(), 5u);
    EXPECT_EQ(p->task.lastFixTime, DBL_MAX); // untouched: the gate has not opened
    EXPECT_EQ(p->task.lastFixIndex, 0);

    h.server->curr_time = 46800; // not past it yet
    p->updateState(state(43220, lat0 + 0.005, lon0, 1500));
    EXPECT_EQ(p->task.lastFixTime, DBL_MAX);
    // The gate is compared with the server's curr_time, not with the time in the state: 43222 is
    // still before 46800, yet progress starts. The comparison is strict, as 46800 itself did
    // nothing.
    h.server->curr_time = 46801;
    p->updateState(state(43222, lat0 + 0.006, lon0, 1500));
    EXPECT_EQ(p->task.lastFixTime, 43222); // all the fixes recorded meanwhile were walked
    // Five fixes before the gate test and two during it make seven, so the last one has index 6.
    EXPECT_EQ(p->task.lastFixIndex, 6);
}

TEST(VntSrvPlayer, FixListKeepsAnHourAndWhatProgressStillReadsOverALongFlight)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    VntSrvPlayer* p = joinedPlayer(h, a);
    ASSERT_NE(p, nullptr);
    p->task.points = twoPointTask();
    // Three hours to the finish 0.1 degrees north, one state (and fix) every 2 s.
    const int states = 3 * 3600 / 2;
    size_t largest = 0;
    // 5400 steps cover the 11112 m, about 2 m per state. The loop ends early once the task counts
    // as finished.
    for (int i = 0; i <= states && !p->task.finished; ++i) {
        p->updateState(state(43200 + 2.0 * i, lat0 + 0.1 * (i + 1) / states, lon0, 1500));
        // The size is noted after every state, as the list shrinks again when old fixes are
        // dropped and its final size would hide the peak.
        largest = std::max(largest, p->fixes.size());
    }
    EXPECT_TRUE(p->task.finished) << "the fixes dropped were no longer read";
    EXPECT_NEAR(p->task.distanceAchieved, 0.1 * metresPerDegreeNm, 1000);
    // The list may run half over keptFixes before it is cut, but never further.
    EXPECT_LE(largest, VntSrvPlayer::keptFixes * 3 / 2);
    EXPECT_GE(p->fixes.size(), VntSrvPlayer::keptFixes) << "the last hour stays";
    ASSERT_LT(size_t(p->task.lastFixIndex), p->fixes.size());
    // When fixes are dropped from the front, lastFixIndex has to move down with them. It is still
    // right if the fix it points to has the time of the last one walked; the cast matches the
    // float stored in the fix.
    EXPECT_EQ(p->fixes[size_t(p->task.lastFixIndex)].time, float(p->task.lastFixTime));
}
