/*
 * Drives VntSimClock with a hand-moved time source to check how real time, scaled by the global
 * timeScale, adds up in total; one last test uses the real timer.
 */
#include "sim/VntSimClock.h"

#include "sim/VntSimGlobals.h"

#include <gtest/gtest.h>

namespace {

class FakeTime
{
public:
    VntSimClock::TimeSource source()
    {
        // The source reads ns through this, so the FakeTime must outlive the clock that uses it.
        return [this] { return ns; };
    }
    void addSeconds(double s) { ns += int64_t(s * 1e9); }
    int64_t ns = 5'000'000'000;
};

class SimClock : public testing::Test
{
protected:
    // timeScale is global, so a changed value would leak into later tests.
    void TearDown() override { timeScale = 1.0; }
};

TEST_F(SimClock, SetTimeGivesSecondsOfTheDay)
{
    VntSimClock clock;
    clock.setTime(10, 30, 15);
    EXPECT_DOUBLE_EQ(clock.total, 37815.0);
}

TEST_F(SimClock, AdvanceScalesRealTimeAndAddsItUp)
{
    FakeTime time;
    VntSimClock clock;
    clock.setTimeSource(time.source());
    clock.setTime(12, 0, 0);
    time.addSeconds(0.25);
    EXPECT_DOUBLE_EQ(clock.advance(), 0.25);
    timeScale = 2.0;
    time.addSeconds(0.5);
    EXPECT_DOUBLE_EQ(clock.advance(), 1.0);
    EXPECT_DOUBLE_EQ(clock.advance(), 0.0) << "no real time, no simulated time";
    EXPECT_DOUBLE_EQ(clock.total, 43200.0 + 1.25);
}

TEST_F(SimClock, TimeBeforeResumeIsNotCounted)
{
    FakeTime time;
    VntSimClock clock;
    clock.setTimeSource(time.source());
    time.addSeconds(0.1);
    clock.advance();
    time.addSeconds(30.0); // paused
    // Moves the clock's reference to now, so the next advance() sees 0.02 s and not 30.02 s.
    clock.resume();
    time.addSeconds(0.02);
    EXPECT_NEAR(clock.advance(), 0.02, 1e-12);
    EXPECT_NEAR(clock.total, 0.12, 1e-12);
}

TEST_F(SimClock, RealTimerRunsForward)
{
    VntSimClock clock;
    double first = clock.advance();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
}

} // namespace
