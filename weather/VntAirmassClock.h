// The instant the airmass items are asked at: the simulation clock the thermals age by and
// the wall-clock time of day and time scale the sinks age by. One air query asks many items;
// while a Hold lives, each clock is read once, at its first use, and every item sees the
// same instant. Without a hold every read asks the clock.
#pragma once

#include <cstdint>

class VntAirmassClock
{
public:
    // ms of the simulation clock (what a thermal ages by).
    static uint32_t simulationMs();
    // Wall-clock ms since local midnight and simulated seconds per wall-clock second (what
    // a sink ages by).
    static double timeOfDayMs();
    static double timeScale();

    // Holds the instant for the reads made while it lives. A hold inside another keeps the
    // outer one's instant.
    class Hold
    {
    public:
        Hold();
        // A fixed instant (tests: two queries at the very same moment).
        Hold(uint32_t simulationMs, double timeOfDayMs, double timeScale);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};
