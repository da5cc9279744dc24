// The instant an air query holds: the thermals' simulation clock and the sinks' time of day
// and time scale are read once, at first use, and stay for the rest of the query; outside a
// hold every read asks the clocks.
#include "WeatherTestSupport.h"

#include "weather/VntAirmassClock.h"
#include "weather/VntSink.h"
#include "weather/VntThermal.h"

#include <gtest/gtest.h>

TEST(AirmassClock, HoldKeepsTheFirstReadingOfEachClock)
{
    TestSimContext clock;
    clock.clockMs = 1000.0;
    clock.scale = 2.0;
    {
        const VntAirmassClock::Hold instant;
        clock.clockMs = 2000.0; // before the first read: that read sees it
        EXPECT_EQ(VntThermal::now(), 2000u);
        clock.clockMs = 3000.0;
        clock.scale = 5.0;
        EXPECT_EQ(VntAirmassClock::simulationMs(), 2000u);
        EXPECT_EQ(VntAirmassClock::timeScale(), 5.0);
        clock.scale = 6.0;
        EXPECT_EQ(VntAirmassClock::timeScale(), 5.0);
        {
            const VntAirmassClock::Hold inner(9u, 9.0, 9.0); // the outer instant stays
            EXPECT_EQ(VntAirmassClock::simulationMs(), 2000u);
            EXPECT_EQ(VntAirmassClock::timeScale(), 5.0);
        }
        EXPECT_EQ(VntAirmassClock::simulationMs(), 2000u);
    }
    EXPECT_EQ(VntThermal::now(), 3000u);
    EXPECT_EQ(VntAirmassClock::timeScale(), 6.0);
}

TEST(AirmassClock, FixedInstantAgesThermalsAndSinks)
{
    TestSimContext clock;
    clock.clockMs = 0.0;
    // 2 m/s, born at 0 s, a life of 1000 s; a sink of 2.5 m/s with a life of 1000 s.
    BtkRefPtr<VntThermal> thermal = new VntThermal(nullptr, 47.0, 10.0, 1000.0, 2000.0f, 500.0f, 2.0f, 0.0f,
                                                   1000.0f, 0.0f);
    BtkRefPtr<VntSink> sink = new VntSink(47.0, 10.0, 500.0, 4500.0, 800.0f, 2.5f, 1000.0f);
    sink->birth = 1000000.0;
    struct Case
    {
        double seconds, timeScale, thermalLift, sinkLift;
    } cases[] = {
        {300.0, 1.0, 2.0, -2.5},  // the thermal's core at 30 % of its life; the sink's middle
        {1000.0, 1.0, 0.0, 0.0},  // both at the end of their lives
        {250.0, 4.0, 2.0 * 0.975, 0.0}, // the sink ages four times as fast
    };
    for (const Case& c : cases) {
        // The thermal ages by the simulation clock, the sink by the time of day.
        const VntAirmassClock::Hold instant(uint32_t(c.seconds * 1000.0), sink->birth + c.seconds * 1000.0,
                                            c.timeScale);
        clock.clockMs = 5.0e7; // not read under a fixed instant
        EXPECT_NEAR(thermal->verticalSpeed(47.0, 10.0, 1500.0), c.thermalLift, 1e-6) << c.seconds;
        EXPECT_NEAR(sink->verticalSpeed(47.0, 10.0, 2000.0), c.sinkLift, 1e-6) << c.seconds;
    }
}
