// The flight step on a hand-driven clock: sub-steps and their carried remainder, their
// order, the pause, the fixed frame time, the start gate and the output rates.
#include "FlightModuleFakes.h"

#include "aircraft/IGCLib.h"
#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "base/BtkMutex.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "sim/VntFlightModule.h"
#include "sim/VntNMEA.h"
#include "sim/VntSimContext.h"
#include "sim/VntSimGlobals.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Stands in for an aircraft's sound. Each update appends "sound " and the name to the shared log,
// so a test can see where sound falls relative to flying. The log is held by reference and has to
// outlive the object.
struct LoggedSound : VntAircraftSoundBase
{
    LoggedSound(std::string soundName, Log& soundLog) : name(std::move(soundName)), log(soundLog) {}
    bool initialize(VntFlightContext*, VntAircraft*, const std::string&) override { return true; }
    void update(VntAircraft*, VntFlightContext*) override { log.push_back("sound " + name); }
    std::string name;
    Log& log;
};

// Records its sub-steps instead of flying.
class LoggedAircraft : public VntAircraft
{
public:
    LoggedAircraft(const std::string& aircraftName, Log& aircraftLog)
        : VntAircraft("vt-trainer"), name(aircraftName), log(aircraftLog)
    {
        // The sound writes to the same log as its aircraft, so sub-steps and sound updates form
        // one sequence that a test can compare as a whole.
        sound = new LoggedSound(aircraftName, aircraftLog);
    }
    // The base update is not called, so nothing moves the aircraft; a test that needs motion
    // derives from this class and adds it. The name shows the order of calls, and stepSeconds gets
    // one entry a sub-step, so its size is the sub-step count.
    void update(double dt, VntFlightContext*) override
    {
        log.push_back(name);
        stepSeconds.push_back(dt);
    }
    std::string name;
    Log& log;
    std::vector<double> stepSeconds;
};

// Runs the module's own step() with its side effects replaced by records and counters. The
// overrides do not call the base, so the tests see when and how often each one is reached, not
// what the real one would do.
class SteppedFlight : public VntFlightModule
{
public:
    SteppedFlight(VntFlightServices* flightServices, Log& flightLog)
        : VntFlightModule(nullptr, flightServices), log(flightLog)
    {
    }
    // The lock is tried rather than taken, so a lock that is still held shows up as false beside
    // the line. One that was obtained is given back at once, leaving the lock as it was found.
    bool command(const std::string& line) override
    {
        // Remote lines run outside the simulation lock.
        bool unlocked = simulationLock().tryLock();
        if (unlocked)
            simulationLock().unlock();
        commands.emplace_back(line, unlocked);
        return true;
    }
    void updateLighting() override { ++lightingUpdates; }
    void updateMultiplayer() override { ++multiplayerUpdates; }

    std::vector<std::pair<std::string, bool>> commands;
    std::vector<int> sleeps;
    int lightingUpdates = 0, multiplayerUpdates = 0, gpsWrites = 0, instrumentWrites = 0;
    std::vector<std::string> gpsSets; // what the port got, with a player aircraft
    Log& log;

protected:
    void stepLaunchObjects(double) override { log.push_back("launch"); }
    // Notes the requested wait without waiting. The hand-driven clock does not move either, so a
    // frame's measured time is exactly what frame() added.
    void sleepMilliseconds(int milliseconds) override { sleeps.push_back(milliseconds); }
    // Every due write counts, but the text is built only for a player aircraft with controls.
    // Tests of the rates alone can therefore run without any aircraft.
    void writeNmeaSentences() override
    {
        ++gpsWrites;
        if (playerAircraft && playerAircraft->controls)
            gpsSets.push_back(VntNMEA::gpsSentences(nmeaInput()));
    }
    void writeInstrumentSentences() override { ++instrumentWrites; }
};

// Holds the clock, the log, the fake services and the flight under test. Options, simulated time,
// time scale and server flags live outside the fixture and would leak from test to test, so SetUp
// and TearDown put them back. Tests with a case table also call both by hand in each round, on top
// of the framework's own calls, so both must bear being run repeatedly.
class FlightStep : public testing::Test
{
protected:
    void SetUp() override
    {
        theOptions = VntOptions();
        theOptions.enable_sound = true;
        theOptions.master_volume = 0.7;
        serverFlags = 0xFF;
        simulatedTime = 0;
        log.clear();
        // Each case gets a new flight, so no remainder or output timer carries over from the last
        // one. When SetUp runs again over a living flight, the new one is built before the old one
        // is destroyed.
        flight = std::make_unique<SteppedFlight>(&services, log);
        // The clock reads nowNs through the fixture, so time passes only when frame() adds to it.
        // Noon is second 43200 of the day, the base of the times expected in the tests.
        flight->simClock.setTimeSource([this] { return nowNs; });
        flight->simClock.setTime(12, 0, 0);
        flight->paused = false;
    }
    // After a round that ended with a call by hand, the framework calls this once more; resetting
    // the empty pointer then does nothing.
    void TearDown() override
    {
        flight.reset();
        theOptions = VntOptions();
        // SetUp does not touch the time scale. A test that changes it inside a case loop has to
        // set it again in each round, because this line puts it back to 1.
        timeScale = 1.0;
        serverFlags = 0xFF;
    }
    // The order of the calls is the order of the list, and with it the order in which the aircraft
    // run within a sub-step.
    LoggedAircraft* addAircraft(const std::string& name)
    {
        auto* aircraft = new LoggedAircraft(name, log);
        flight->aircraftList.push_back(aircraft); // the flight screen deletes it
        return aircraft;
    }
    // The GPS set at 1 Hz from a player's aircraft with its controls.
    void flyWithNmeaAtOneHertz()
    {
        theOptions.use_nmea = true;
        theOptions.nmea_frequency = 1;
        theOptions.use_nmea_special = 0;
        auto* player = addAircraft("player");
        // Without controls the write would be counted but no text stored in gpsSets, which the
        // NMEA tests read.
        player->controls = new VntAircraftControls; // the aircraft deletes it
        flight->playerAircraft = player;
    }
    // One frame of s real seconds.
    void frame(double seconds)
    {
        // Rounded to whole nanoseconds: 1/60 s becomes 16666667 ns, a third of a nanosecond too
        // long. Comparisons over many frames have to allow for that drift.
        nowNs += int64_t(std::llround(seconds * 1e9));
        flight->step();
    }
    // The texts the HUD got, each with the second of the day it came in.
    std::vector<std::pair<std::string, int>> gateTexts(double frameSeconds, int endSecond)
    {
        // Each text is paired with the time after the frame that produced it. The frame that
        // reaches endSecond still runs and its texts are kept. The loop ends only if the time of
        // day advances, so a paused flight must not be passed in here.
        std::vector<std::pair<std::string, int>> shown;
        while (int(timeOfDayMs / 1000) < endSecond) {
            size_t before = services.hud->messages.size();
            frame(frameSeconds);
            for (size_t i = before; i < services.hud->messages.size(); ++i)
                shown.emplace_back(services.hud->messages[i], int(timeOfDayMs / 1000));
        }
        return shown;
    }
    void armGate(int gateTime, bool regatta, int startSecond)
    {
        // The clock and the time of day are set together: gateTexts reads the time of day before
        // its first frame, while the step derives it from the clock. The product stays well within
        // 32 bits, since a whole day is 86400000 ms.
        flight->simClock.total = startSecond;
        timeOfDayMs = uint32_t(startSecond) * 1000u;
        flight->competitionMode = true;
        flight->regattaStart = regatta;
        flight->startGateOpened = false;
        flight->startGateTime = gateTime;
    }

    int64_t nowNs = 0;
    Log log;
    FakeServices services;
    std::unique_ptr<SteppedFlight> flight;
};

TEST_F(FlightStep, SubStepsCarryTheRemainderFromFrameToFrame)
{
    struct Case
    {
        double frameSeconds;
        int frames;
        std::vector<int> subSteps;
    };
    // Worked for 0.05 s: the first frame gives two sub-steps of 0.02 s and leaves 0.01 s, the
    // second has 0.06 s to spend and gives three with nothing left, and so the pattern repeats. At
    // 1/60 s the first frame is too short for a sub-step, six frames make 0.1 s and so five
    // sub-steps in all, and the seventh starts again with none.
    const Case cases[] = {
        {0.05, 8, {2, 3, 2, 3, 2, 3, 2, 3}},
        {2.0, 2, {100, 100}},
        {0.06, 3, {3, 3, 3}},
        {0.015, 4, {0, 1, 1, 1}}, // 0.015, 0.03, 0.045, 0.06 in all
        {1.0 / 60.0, 7, {0, 1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        SetUp();
        LoggedAircraft* glider = addAircraft("glider");
        std::vector<int> subSteps;
        size_t before = 0;
        for (int i = 0; i < c.frames; ++i) {
            frame(c.frameSeconds);
            // The difference to the count before the frame is this frame's share; it has to agree
            // with what the module itself reports in lastSubSteps.
            subSteps.push_back(int(glider->stepSeconds.size() - before));
            before = glider->stepSeconds.size();
            EXPECT_EQ(subSteps.back(), flight->lastSubSteps);
        }
        EXPECT_EQ(subSteps, c.subSteps);
        for (double dt : glider->stepSeconds)
            EXPECT_DOUBLE_EQ(dt, 0.02);
        EXPECT_NEAR(simulatedTime, 0.02 * double(glider->stepSeconds.size()), 1e-12);
        // Time is neither lost nor invented: what the sub-steps have not used is still in the
        // remainder. Seven frames of 1/60 s make 0.11667 s, of which 0.1 s is simulated and
        // 0.01667 s is carried.
        EXPECT_NEAR(flight->stepRemainder, c.frames * c.frameSeconds - simulatedTime, 1e-6); // frames are whole ns
        TearDown();
    }
}

TEST_F(FlightStep, FiftyHertzHoldsOverALongFlightOfTwentyHertzFrames)
{
    LoggedAircraft* glider = addAircraft("glider");
    for (int i = 0; i < 2000; ++i)
        frame(0.05);
    EXPECT_EQ(glider->stepSeconds.size(), 5000u); // 100 s at 50 Hz, no sub-step lost to rounding
    // The remainder may sit a hair below zero, when a sub-step is taken although rounding left
    // slightly less than 0.02 s. Refusing that sub-step would shift it to the next frame and could
    // make the total fall short of 5000.
    EXPECT_GE(flight->stepRemainder, -1e-9);
    EXPECT_LT(flight->stepRemainder, 0.02);
}

TEST_F(FlightStep, EachSubStepRunsEveryAircraftInOrderThenTheLaunchObjects)
{
    addAircraft("player");
    addAircraft("towplane");
    addAircraft("other");
    frame(0.05); // two sub-steps
    // Within a sub-step every aircraft moves before the launch objects do, so these see the new
    // positions. Sound follows once per aircraft after the last sub-step, not once per sub-step.
    const Log expected = {"player", "towplane", "other", "launch", "player", "towplane", "other", "launch",
                          "sound player", "sound towplane", "sound other"};
    EXPECT_EQ(log, expected);
}

TEST_F(FlightStep, AFrameShorterThanASubStepStillUpdatesSoundAndHud)
{
    addAircraft("glider");
    frame(0.015);
    // 0.015 s is less than one sub-step, so neither the aircraft nor the launch objects appear in
    // the log, while sound and HUD still run once for the frame.
    EXPECT_EQ(log, (Log{"sound glider"}));
    ASSERT_EQ(services.hud->updates.size(), 1u);
    EXPECT_NEAR(services.hud->updates[0], 0.015, 1e-12);
    EXPECT_EQ(services.sound->updates, 1);
    ASSERT_FALSE(services.sound->gains.empty());
    EXPECT_FLOAT_EQ(services.sound->gains.back(), 0.7f);
}

TEST_F(FlightStep, HudAndOutputRatesRunOnRealTimeWhileSubStepsRunOnSimulatedTime)
{
    timeScale = 4.0;
    LoggedAircraft* glider = addAircraft("glider");
    frame(0.05); // 0.2 s simulated
    EXPECT_EQ(glider->stepSeconds.size(), 10u);
    // frameTime is simulated time, 0.05 s times 4, and gives ten sub-steps. The HUD is handed the
    // real 0.05 s, so its messages stay up equally long at any time scale.
    EXPECT_NEAR(flight->frameTime, 0.2, 1e-12);
    ASSERT_EQ(services.hud->updates.size(), 1u);
    EXPECT_NEAR(services.hud->updates[0], 0.05, 1e-12);
}

TEST_F(FlightStep, PausedOrPromptedTheSimulationStandsStillButMultiplayerGoesOn)
{
    for (bool prompt : {false, true}) {
        SCOPED_TRACE(prompt);
        SetUp();
        LoggedAircraft* glider = addAircraft("glider");
        theOptions.use_nmea = true;
        theOptions.use_output_udp = true;
        flight->connected = true;
        // The gate is 15 s ahead and 30 s of frames follow, so a clock that kept running would
        // bring countdown texts and open the gate. The outputs are switched on above for the same
        // reason: their zero counts then come from the standstill.
        armGate(43210, true, 43195);
        // One condition at a time, the pause in the first round and the quit prompt in the second,
        // so each is shown to stop the simulation by itself.
        flight->paused = !prompt;
        flight->quitPromptShown = prompt;
        uint32_t timeOfDay = timeOfDayMs;
        for (int i = 0; i < 30; ++i)
            frame(1.0);
        EXPECT_EQ(timeOfDayMs, timeOfDay);
        EXPECT_EQ(simulatedTime, 0.0);
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(glider->stepSeconds.empty());
        EXPECT_TRUE(services.hud->updates.empty()); // messages do not time out
        EXPECT_TRUE(services.hud->messages.empty());
        EXPECT_FALSE(flight->startGateOpened);
        EXPECT_EQ(flight->gpsWrites, 0);
        EXPECT_EQ(services.output->packets, 0);
        EXPECT_EQ(services.sound->updates, 0);
        ASSERT_FALSE(services.sound->gains.empty());
        // Sound is not updated while the flight stands still, but the gain is set to zero, so that
        // nothing keeps playing.
        EXPECT_EQ(services.sound->gains.back(), 0.0f);
        EXPECT_EQ(flight->multiplayerUpdates, 30);
        TearDown();
    }
}

TEST_F(FlightStep, ResumingDoesNotCountThePauseAsFrameTime)
{
    LoggedAircraft* glider = addAircraft("glider");
    flight->setPaused(true);
    // These 5 s pass on the clock while paused. If they were still counted on resuming, the next
    // frame would be 5.05 s long and run 252 sub-steps instead of two.
    frame(5.0);
    flight->setPaused(false);
    frame(0.05);
    EXPECT_NEAR(flight->frameTime, 0.05, 1e-12);
    EXPECT_EQ(glider->stepSeconds.size(), 2u);
    EXPECT_EQ(timeOfDayMs, 43200050u);
    EXPECT_FLOAT_EQ(services.sound->gains.back(), 0.7f);
}

TEST_F(FlightStep, FixedFrameTimeAdvancesFiftyMillisecondsAndSleepsTheRest)
{
    struct Case
    {
        double measured;
        std::vector<int> sleeps;
    };
    // The sleep is what is missing to 50 ms, cut to whole milliseconds: 10 ms measured leaves 40,
    // and 49.5 ms leaves 0.5, which becomes a sleep of 0. A frame that already took 200 ms asks
    // for no sleep at all.
    const Case cases[] = {{0.010, {40}}, {0.0495, {0}}, {0.2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measured);
        SetUp();
        flight->fixedFrameTime = true;
        LoggedAircraft* glider = addAircraft("glider");
        frame(c.measured);
        EXPECT_EQ(flight->sleeps, c.sleeps);
        // The simulation advances by 0.05 s whatever was measured, so the 0.2 s frame also gives
        // two sub-steps and moves the clock by 50 ms.
        EXPECT_NEAR(flight->frameTime, 0.05, 1e-12);
        EXPECT_EQ(glider->stepSeconds.size(), 2u);
        EXPECT_EQ(timeOfDayMs, 43200050u);
        EXPECT_NEAR(flight->simClock.total, 43200.05, 1e-9);
        TearDown();
    }
}

// Summing each frame's truncated milliseconds lost up to 1 ms a frame; the time of day
// follows the simulation clock instead.
TEST_F(FlightStep, TimeOfDayFollowsTheSimulationClockAtSixtyFramesASecond)
{
    for (int i = 0; i < 600; ++i)
        frame(1.0 / 60.0);
    // 600 frames of 16666667 ns make 10.0000002 s, which floors to exactly ten seconds past noon.
    // Adding up 16 whole milliseconds a frame would have given 9600 ms.
    EXPECT_EQ(timeOfDayMs, 43210000u);
    EXPECT_EQ(timeOfDayMs, uint32_t(std::floor(flight->simClock.total * 1000.0)));
}

TEST_F(FlightStep, RegattaGateCountsDownAndStarts)
{
    LogCapture capture;
    armGate(43200, true, 43000);
    // Four frames fall in each second, so a text that was not limited to one showing would appear
    // up to four times. Running on to 43202 also shows that nothing follows the start.
    auto shown = gateTexts(0.25, 43202);
    std::vector<std::pair<std::string, int>> expected = {
        {"The start gate will open in 3 minutes!", 43020},
        {"The start gate will open in 60 seconds!", 43140},
    };
    // The countdown begins at 11 seconds, not 10, and each text comes in the second that is that
    // far before the gate: 11 at 43189, 1 at 43199.
    for (int remaining = 11; remaining >= 1; --remaining)
        expected.emplace_back("Race Start in " + std::to_string(remaining) + " seconds", 43200 - remaining);
    expected.emplace_back("The race has started!", 43200);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(flight->startGateOpened);
    EXPECT_EQ(capture.count("Flightmodule: Start gate was opened. "), 1);
    for (int priority : services.hud->clearedPriorities)
        EXPECT_EQ(priority, 0);
    // The HUD is cleared once for each of the fourteen texts, always at priority 0, so a new text
    // replaces the one before it instead of stacking up.
    EXPECT_EQ(services.hud->clearedPriorities.size(), expected.size());
}

TEST_F(FlightStep, GateAnnouncementsByWhenTheFlightStarts)
{
    struct Case
    {
        bool regatta;
        int startSecond;
        std::vector<std::pair<std::string, int>> shown;
    };
    // A flight that starts late gets only the latest announcement that applies, in its first
    // frame. At 43100 there are 99 s left after one frame, so the three-minute text still comes;
    // at 43170 that one is skipped and the 60-second text comes instead; at 43300 the gate has
    // passed and is reported open straight away. Without a regatta there is no countdown by the
    // second.
    const Case cases[] = {
        {false, 43000, {{"The start gate will open in 3 minutes!", 43020},
                        {"The start gate will open in 60 seconds!", 43140},
                        {"The start gate is open!", 43200}}},
        {true, 43100, {{"The start gate will open in 3 minutes!", 43101},
                       {"The start gate will open in 60 seconds!", 43140}}},
        {false, 43170, {{"The start gate will open in 60 seconds!", 43171}, {"The start gate is open!", 43200}}},
        {false, 43300, {{"The start gate is open!", 43301}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startSecond);
        SetUp();
        armGate(43200, c.regatta, c.startSecond);
        // The regatta case stops at 43150, before its countdown begins at 43189. The others run
        // past the gate, or for one frame if the flight starts after it.
        auto shown = gateTexts(1.0, c.regatta ? 43150 : std::max(43201, c.startSecond + 1));
        EXPECT_EQ(shown, c.shown);
        TearDown();
    }
}

TEST_F(FlightStep, AnOutputIsDueOnceItsPeriodIsMet)
{
    theOptions.use_nmea = true;
    theOptions.nmea_frequency = 1;
    theOptions.use_nmea_special = 2;
    theOptions.use_output_udp = true;
    theOptions.output_udp_rate = 4;
    // Quarters and halves add up without rounding in binary, so a timer lands exactly on its
    // period and the exact comparisons below hold. That is the case under test: a period that is
    // met, not exceeded, is already due.
    flight->nmeaGpsRate.elapsed = 0.5;
    flight->nmeaInstrRate.elapsed = 0.25;
    frame(0.25); // UDP and instruments exactly at their period, GPS at 0.75
    EXPECT_EQ(services.output->packets, 1);
    EXPECT_EQ(flight->instrumentWrites, 1);
    EXPECT_EQ(flight->gpsWrites, 0);
    frame(0.25); // GPS exactly at 1 s, the instruments half-way
    EXPECT_EQ(services.output->packets, 2);
    EXPECT_EQ(flight->instrumentWrites, 1);
    EXPECT_EQ(flight->gpsWrites, 1);
    EXPECT_EQ(flight->nmeaGpsRate.elapsed, 0.0);
    EXPECT_EQ(flight->nmeaInstrRate.elapsed, 0.25);
}

// A minute of the 1 Hz GPS set from a flight heading due north: every second once, in
// order, with the situation's date and the track 0.0, at the frame rates pilots fly. The
// first set goes out half a second into the flight.
TEST_F(FlightStep, AMinuteOfNmeaAtOneHertzHoldsEverySecond)
{
    // The last rate is not a whole number, so its frames never line up with the seconds.
    const double frameRates[] = {60, 50, 30, 20, 57.3};
    for (double framesPerSecond : frameRates) {
        SCOPED_TRACE(framesPerSecond);
        SetUp();
        theOptions.use_nmea = true;
        theOptions.nmea_frequency = 1;
        theOptions.use_nmea_special = 0;
        flight->year = 2025;
        flight->day = 21;
        flight->month = 6;
        auto* player = addAircraft("player");
        player->controls = new VntAircraftControls; // the aircraft deletes it
        player->latitude = 47.0;
        player->longitude = 8.0;
        // The small westward part puts the track just under 360 degrees, which would print as
        // 360.0 when rounded to one decimal. The sentence must carry 0.0.
        player->localVelocity = BtkVec3d(25.0, -1e-9, 0.0); // due north, a hair west
        flight->playerAircraft = player;
        // Frames of uneven length around the rate, as a loaded machine gives them.
        const int64_t start = nowNs;
        // Factors 1.3, 0.85 and 0.85 average to 1, so the mean rate is kept. Sets fall due at 0.5,
        // 1.5 and so on to 59.5 s, which makes 60 of them in the minute.
        for (int i = 0; nowNs - start < int64_t(60.0e9); ++i)
            frame((i % 3 == 0 ? 1.3 : 0.85) / framesPerSecond);
        const std::vector<std::string>& sets = flight->gpsSets;
        ASSERT_EQ(sets.size(), 60u);
        for (size_t i = 0; i < sets.size(); ++i) {
            const size_t rmcAt = sets[i].find("$GPRMC,");
            ASSERT_NE(rmcAt, std::string::npos);
            // Takes the sentence from after the dollar sign up to the asterisk, leaving out the
            // checksum. Its first 12 characters are "GPRMC," and the six digits of the time.
            const std::string rmc = sets[i].substr(rmcAt + 1, sets[i].find('*', rmcAt) - rmcAt - 1);
            char expected[32];
            const int second = 43200 + int(i); // the first half a second in
            snprintf(expected, sizeof expected, "GPRMC,%02d%02d%02d", second / 3600, second / 60 % 60, second % 60);
            EXPECT_EQ(rmc.substr(0, 12), expected) << i;
            EXPECT_NE(rmc.find(",0.0,210625,000.0,E"), std::string::npos) << rmc;
        }
        TearDown();
    }
}

// The time and the date fields of a GPS set's RMC sentence: "hhmmss", "ddmmyy".
std::pair<std::string, std::string> rmcTimeAndDate(const std::string& set)
{
    const size_t at = set.find("$GPRMC,");
    if (at == std::string::npos)
        return {};
    std::vector<std::string> fields;
    const std::string body = set.substr(at + 1, set.find('*', at) - at - 1);
    // Splits at every comma and keeps empty fields, since the positions count: the sentence name
    // is field 0, the time 1 and the date 9. The last field is stored when no further comma is
    // found, which also ends the loop.
    for (size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
        comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    }
    // A sentence with too few fields gives two empty strings, so a malformed set fails the
    // comparison instead of reading past the end.
    return fields.size() > 9 ? std::make_pair(fields[1], fields[9]) : std::make_pair(std::string(), std::string());
}

// A 1 Hz GPS set across midnight, from a clock on UTC and from one two hours ahead of it:
// the sentences carry UTC, and the date turns with the UTC clock at 00:00:00.
TEST_F(FlightStep, NmeaCarriesUtcAndItsDateTurnsAtMidnight)
{
    struct Case { int day, hour, minute, second, utcOffset; };
    // Both cases are the same moment: 01:59:57 on the 22nd, two hours ahead of UTC, is 23:59:57 on
    // the 21st in UTC. The expected sets are therefore shared.
    const Case cases[] = {{21, 23, 59, 57, 0}, {22, 1, 59, 57, 7200}};
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"235957", "210625"}, {"235958", "210625"}, {"235959", "210625"},
        {"000000", "220625"}, {"000001", "220625"}, {"000002", "220625"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utcOffset);
        SetUp();
        flyWithNmeaAtOneHertz();
        flight->year = 2025;
        flight->setUtcOffset(c.utcOffset);
        flight->setDateTime(6, c.day, c.hour, c.minute, c.second);
        // Six seconds of frames, with sets half a second into each, give six sets: three before
        // midnight and three after.
        for (int i = 0; i < 6 * 50; ++i)
            frame(0.02);
        std::vector<std::pair<std::string, std::string>> seen;
        for (const std::string& set : flight->gpsSets)
            seen.push_back(rmcTimeAndDate(set));
        EXPECT_EQ(seen, expected);
        TearDown();
    }
}

// A frame that stalls the loop for more than a period: the late set carries the second it
// was due for, so no two sets of a 1 Hz stream carry the same second.
TEST_F(FlightStep, ALateNmeaSetCarriesTheSecondItWasDueFor)
{
    struct Case { double stall; std::vector<std::string> times; };
    // The stall starts at 1.5 s. After 1.9 s the clock is at 3.4 s and the set due at 2.5 s goes
    // out with second 2; stamped with the current time it would carry second 3, as would the one
    // due at 3.5 s. After 2.3 s the clock is at 3.8 s, both have fallen due, and a single set goes
    // out for the later one.
    const Case cases[] = {
        {1.9, {"120000", "120001", "120002", "120003", "120004"}},  // late 0.9 s, then on time
        {2.3, {"120000", "120001", "120003", "120004", "120005"}},  // two missed: the later one
        {0.02, {"120000", "120001", "120002", "120003", "120004"}}, // no stall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall);
        SetUp();
        flyWithNmeaAtOneHertz();
        for (int i = 0; i < 75; ++i) // sets at 0.5 and 1.5 s
            frame(0.02);
        frame(c.stall);
        // Frames run until enough sets have arrived, as the stalls differ in length; the loop
        // relies on the sets continuing to come.
        while (flight->gpsSets.size() < c.times.size())
            frame(0.02);
        std::vector<std::string> times;
        for (const std::string& set : flight->gpsSets)
            times.push_back(rmcTimeAndDate(set).first);
        EXPECT_EQ(times, c.times);
        TearDown();
    }
}

// Ten real seconds of frames give each output its rate exactly, whatever the frame rate.
TEST_F(FlightStep, OutputsKeepTheirRatesAtCommonFrameRates)
{
    struct Case
    {
        int framesPerSecond, instrumentRate, udpRate;
    };
    // Each output rate divides its frame rate, so a write is due after a whole number of frames:
    // at 60 frames a second, every 12th for 5 Hz and every 2nd for 30 Hz. Rounding that pushed a
    // write to the next frame would lower the totals.
    const Case cases[] = {{50, 5, 10}, {60, 5, 30}, {20, 5, 10}, {25, 5, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesPerSecond);
        SetUp();
        // The GPS set is off while the instrument sentences still go out, so the two are switched
        // independently.
        theOptions.use_nmea = false;
        theOptions.use_nmea_special = c.instrumentRate;
        theOptions.use_output_udp = true;
        theOptions.output_udp_rate = c.udpRate;
        flight->nmeaInstrRate.elapsed = 0;
        for (int i = 0; i < 10 * c.framesPerSecond; ++i)
            frame(1.0 / c.framesPerSecond);
        EXPECT_EQ(flight->gpsWrites, 0);
        EXPECT_EQ(flight->instrumentWrites, 10 * c.instrumentRate);
        EXPECT_EQ(services.output->packets, 10 * c.udpRate);
        TearDown();
    }
}

TEST_F(FlightStep, LightingEverySixtySimulatedSecondsUnlessTheServerHoldsTheTime)
{
    struct Case
    {
        bool connected;
        int flags;
        int updates;
    };
    // 0xDF is every bit of the byte except 0x20, so the last two cases show that this one bit
    // decides while connected. Offline the flags are ignored, even when all are clear.
    const Case cases[] = {{false, 0, 2}, {true, 0x20, 2}, {true, 0xDF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SetUp();
        timeScale = 4.0;
        flight->connected = c.connected;
        serverFlags = c.flags;
        for (int i = 0; i < 30; ++i)
            frame(1.0); // 120 s simulated
        // 30 frames at four times speed make 120 simulated seconds, hence two updates. Counted in
        // real time there would be none.
        EXPECT_EQ(flight->lightingUpdates, c.updates);
        TearDown();
    }
}

TEST_F(FlightStep, RemoteLinesRunOldestFirstAfterTheLockIsReleased)
{
    services.remote->lines = {"pause", "time 14:00"};
    flight->paused = true; // they run while paused too
    frame(0.05);
    const std::vector<std::pair<std::string, bool>> expected = {{"pause", true}, {"time 14:00", true}};
    EXPECT_EQ(flight->commands, expected);
}

TEST_F(FlightStep, AerotowEndsOnceEitherHookLetsGo)
{
    struct Case
    {
        bool towplaneEngaged, gliderEngaged, ends;
    };
    const Case cases[] = {{true, true, false}, {false, true, true}, {true, false, true}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.towplaneEngaged << c.gliderEngaged);
        SetUp();
        VntAircraft* glider = addAircraft("glider");
        VntAircraft* tug = addAircraft("towplane");
        glider->towHook = new VntTowHook;
        tug->towHook = new VntTowHook;
        glider->towHook->engaged = c.gliderEngaged;
        tug->towHook->engaged = c.towplaneEngaged;
        flight->playerAircraft = glider;
        flight->towplane = tug;
        flight->aerotowLaunch = new VntAerotowLaunch;
        frame(0.05);
        EXPECT_EQ(flight->aerotowLaunch == nullptr, c.ends);
        // When the tow ends both hooks are open, including the one that had not let go itself.
        // While both hold, neither is touched.
        EXPECT_EQ(glider->towHook->engaged, !c.ends);
        EXPECT_EQ(tug->towHook->engaged, !c.ends);
        EXPECT_EQ(flight->towplane, tug); // the towplane flies on
        TearDown();
    }
}

TEST_F(FlightStep, WinchLaunchEndsWhenTheWinchStops)
{
    struct Case
    {
        bool haveWinch, active, ends;
    };
    // A launch without any winch counts as one whose winch has stopped, so it ends too instead of
    // waiting for an object that is not there.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.haveWinch << c.active);
        SetUp();
        VntAircraft* glider = addAircraft("glider");
        glider->winchHook = new VntTowHook;
        glider->winchHook->engaged = true;
        flight->playerAircraft = glider;
        if (c.haveWinch) {
            flight->winch = new VntWinch(nullptr);
            flight->winch->active = c.active;
        }
        flight->winchLaunch = new VntWinchLaunch;
        frame(0.05);
        EXPECT_EQ(flight->winchLaunch == nullptr, c.ends);
        EXPECT_EQ(glider->winchHook->engaged, !c.ends) << "the glider lets go with the end";
        EXPECT_EQ(log, (Log{"glider", "launch", "glider", "launch", "sound glider"})) << "the launch stepped first";
        flight->winch = nullptr;
        TearDown();
    }
}

TEST_F(FlightStep, AFinishedTowplaneLeavesInTheSameStepAndTheServerIsTold)
{
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        SetUp();
        addAircraft("glider");
        LoggedAircraft* tug = addAircraft("towplane");
        auto* pilot = new VntTowPilot;
        tug->pilot = pilot;
        flight->towplane = tug;
        flight->connected = confirmed;
        flight->connectOk = confirmed;
        flight->playerId = 7;
        frame(0.05);
        EXPECT_EQ(flight->aircraftList.size(), 2u); // still towing
        // Nothing leaves until the pilot reports being done; the frame after that clears the
        // towplane pointer and takes the aircraft off the list together.
        pilot->done = true;
        frame(0.05);
        EXPECT_EQ(flight->towplane, nullptr);
        ASSERT_EQ(flight->aircraftList.size(), 1u);
        if (confirmed) {
            ASSERT_EQ(services.client->sent.size(), 1u);
            // The second byte is the player id set above. The message goes out reliable and is
            // flushed once; without a confirmed connection nothing is sent.
            EXPECT_EQ(services.client->sent[0].bytes, (std::vector<uint8_t>{17, 7}));
            EXPECT_TRUE(services.client->sent[0].reliable);
            EXPECT_EQ(services.client->flushes, 1);
        } else {
            EXPECT_TRUE(services.client->sent.empty());
        }
        flight->connected = flight->connectOk = false;
        TearDown();
    }
}

} // namespace

// The chase camera gets one pose after every sub-step of the viewed aircraft, in degrees, and
// none while another view is in use.
TEST_F(FlightStep, TheChaseCameraTrailsTheViewedAircraftSubStepBySubStep)
{
    struct Moving : LoggedAircraft
    {
        using LoggedAircraft::LoggedAircraft;
        void update(double dt, VntFlightContext* context) override
        {
            LoggedAircraft::update(dt, context);
            latitude += 0.001;
            // The base update has already stored this sub-step, so the pitch is 0.1 rad after the
            // first and 0.2 rad after the second. Position and pitch change inside the update, so
            // a pose taken before it would show the old values.
            pitch = 0.1 * double(stepSeconds.size());
        }
    };
    addAircraft("other"); // not viewed: adds no pose
    auto* viewed = new Moving("viewed", log);
    flight->aircraftList.push_back(viewed);
    flight->viewAircraft = viewed;
    viewed->latitude = 47.0;
    flight->currentCamera = &flight->chaseCamera;
    flight->chaseCamera.reset();

    frame(0.05); // two sub-steps
    ASSERT_EQ(flight->chaseCamera.poses.size(), 2u);
    EXPECT_DOUBLE_EQ(flight->chaseCamera.poses[0].time, 0.02);
    EXPECT_DOUBLE_EQ(flight->chaseCamera.poses[1].time, 0.04);
    EXPECT_DOUBLE_EQ(flight->chaseCamera.poses[0].latitude, 47.001);
    EXPECT_DOUBLE_EQ(flight->chaseCamera.poses[1].latitude, 47.002);
    // 0.2 rad times 180/pi is about 11.46 degrees: the aircraft keeps radians, the camera gets
    // degrees.
    EXPECT_FLOAT_EQ(flight->chaseCamera.poses[1].pitch, float(0.2 * 57.29577951308232));

    flight->currentCamera = &flight->insideCamera;
    // With 0.01 s carried over this frame runs three sub-steps, yet the number of poses stays at
    // two.
    frame(0.05);
    EXPECT_EQ(flight->chaseCamera.poses.size(), 2u);
}

// Flight-log records and track fixes carry the time of their own sub-step: at eight times
// speed one frame holds many records, and a frame's single time stamped them all alike, so
// the IGC export, keeping a fix 4 s after the last, kept one a frame.
TEST_F(FlightStep, RecordsOfOneFrameCarryTheirOwnSubStepsTime)
{
    struct Recording : VntAircraft
    {
        Recording() : VntAircraft("vt-trainer") {}
        void update(double dt, VntFlightContext* context) override
        {
            latitude += 1e-5;
            record(dt, *context);
        }
    };
    // The simulator's clock, so that what does not take the sub-step's time takes the frame's.
    struct Installed
    {
        // The destructor takes the context out again even when a failed ASSERT leaves the test
        // early; otherwise a pointer to a dead local would stay installed.
        VntSimContext context;
        Installed() { BtkSimContext::install(&context); }
        ~Installed() { BtkSimContext::install(nullptr); }
    } clock;
    TempDir dir;
    auto* glider = new Recording;
    flight->aircraftList.push_back(glider);
    ASSERT_TRUE(glider->flightLog.open(dir.file("flight.log"), false));
    timeScale = 8.0;
    // 16.01 s of flight a frame: 800 sub-steps, and the 0.01 s left over moves the next
    // frame's sub-steps (each ends at the clock less what is left after it).
    for (int i = 0; i < 4; ++i)
        frame(16.01 / 8.0);
    // Four frames of 16.01 s make 64.04 s. The sub-steps alternate between 800 and 801, as the
    // 0.01 s left by one frame completes another sub-step in the next: 3202 in all.
    EXPECT_EQ(timeOfDayMs, 43264040u); // the frame's clock
    const int32_t count = glider->flightLog.getRecordCount();
    ASSERT_EQ(count, 128); // 3202 sub-steps, a record every 25
    std::vector<float> times;
    glider->flightLog.rewind();
    for (int32_t i = 0; i < count; ++i) {
        VntFlightLogRecord record;
        ASSERT_TRUE(glider->flightLog.readRecord(record));
        times.push_back(record.time);
    }
    // Record i follows sub-step 25 * (i + 1), so the first is at 0.5 s and the others are 0.5 s
    // apart. Floats of this size are about 0.004 s apart and the comparison allows four such
    // steps, less than one sub-step, so a time that is one sub-step off still fails.
    for (int32_t i = 0; i < count; ++i)
        ASSERT_FLOAT_EQ(times[size_t(i)], 43200.5f + 0.5f * float(i)) << "record " << i;
    ASSERT_GE(glider->trackFixes.size(), 31u);
    // Fixes are 2 s apart, with room for one sub-step of 0.02 s either way.
    for (size_t i = 1; i < glider->trackFixes.size(); ++i)
        EXPECT_NEAR(glider->trackFixes[i].time - glider->trackFixes[i - 1].time, 2.0, 0.021) << "fix " << i;

    IGCLib igc;
    ASSERT_TRUE(glider->flightLog.writeIgc(dir.file("flight.igc"), *glider, IgcDate()));
    ASSERT_TRUE(igc.readFile(dir.file("flight.igc")));
    ASSERT_EQ(igc.fixes.size(), 16u); // every eighth record, from the first
    // Eight records of 0.5 s make the 4 s between fixes. The first record is at 43200.5 s, and the
    // file holds whole seconds, so the half is dropped.
    for (size_t i = 0; i < igc.fixes.size(); ++i)
        EXPECT_EQ(igc.fixes[i].secondsOfDay(), 43200 + 4 * int(i)) << "fix " << i;
}
