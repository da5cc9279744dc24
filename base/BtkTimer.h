// Interval timer on the monotonic clock, and the wall-clock readers.
#pragma once

#include <cstdint>

class BtkTimer
{
public:
    BtkTimer() = default;

    // Stores and returns the current monotonic time (ns).
    uint64_t start();
    // Milliseconds since the stored time; the timer is unchanged.
    double elapsed() const;
    // Milliseconds since the stored time, then stores now.
    double lap();

    // The monotonic clock (ns), or the source set below.
    static uint64_t nowNs();
    // Replaces the clock of every timer (tests step time by hand); null restores it.
    using TimeSource = uint64_t (*)();
    static void setTimeSource(TimeSource source);

private:
    uint64_t startNs_ = 0;
};

namespace Btk {

// Milliseconds since 1970-01-01 00:00 UTC, fractions kept.
double currentTimeMs();

struct TimeOfDay
{
    int64_t reserved = 0; // always 0
    double ms = 0;        // milliseconds since local midnight
};
TimeOfDay timeOfDay();

} // namespace Btk
