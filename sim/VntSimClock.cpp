/*
 * Turns differences between nanosecond readings into scaled seconds.
 */
#include "sim/VntSimClock.h"

#include "sim/VntSimGlobals.h"

VntSimClock::VntSimClock()
{
    // The timer must run before now() reads it.
    timer.start();
    last = now();
}

int64_t VntSimClock::now() const
{
    return source_ ? source_() : timer.nsecsElapsed();
}

double VntSimClock::advance()
{
    int64_t reading = now();
    double dt = double(reading - last) * timeScale * 1e-9;
    last = reading;
    total += dt;
    return dt;
}

void VntSimClock::resume()
{
    last = now();
}

void VntSimClock::setTime(int hours, int minutes, int seconds)
{
    total = (hours * 60.0 + minutes) * 60.0 + seconds;
}

void VntSimClock::setTimeSource(TimeSource source)
{
    source_ = std::move(source);
    // Readings of two sources share no zero point, so the reference is taken anew.
    resume();
}
