// The simulation clock of the flight screen: the simulated time of day in seconds, advanced
// by the real time between two calls times the time scale. It has no paused state: while
// the flight is paused nobody calls advance, and resume forgets the time in between.
#pragma once

#include <cstdint>
#include <functional>

#include <QElapsedTimer>

class VntSimClock
{
public:
    // A monotonic reading in nanoseconds; tests set their own.
    using TimeSource = std::function<int64_t()>;

    VntSimClock();

    // Real seconds since the last advance or resume, times timeScale; added to total.
    double advance();
    // Starts counting from now, dropping the time since the last advance.
    void resume();
    // total := the time of day (s).
    void setTime(int hours, int minutes, int seconds);
    // Replaces the monotonic timer (an empty source restores it) and resumes from it.
    void setTimeSource(TimeSource source);

    double total = 0; // s, the time of day
    int64_t last = 0; // ns, reading at the last advance or resume
    QElapsedTimer timer;

private:
    int64_t now() const;

    TimeSource source_;
};
