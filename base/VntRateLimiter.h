// Follows a target with limited acceleration and speed, braking in time to stop on it;
// optionally an angle that takes the short way round.
#pragma once

class VntRateLimiter
{
public:
    double a = 9.81;    // acceleration (units/s^2)
    double v = 0.0;     // speed (units/s)
    double p = 0.0;     // position
    double vmax = 1.0;  // maximum speed (units/s)
    bool wrap = false;  // the position is an angle
    bool degrees = false; // when wrapping: half turn 180 rather than pi
    bool trace = false; // print each step on standard error
    bool warnedBadTarget = false; // a NaN or infinite target has been logged

    // A NaN or infinite target leaves the state alone and returns the last position.
    double step(double target, double dt);
    void reset(double position)
    {
        p = position;
        v = 0.0;
    }
};
