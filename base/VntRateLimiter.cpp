#include "base/VntRateLimiter.h"

#include "base/BtkLogger.h"

#include <cmath>
#include <iostream>

namespace {

// x moved by whole turns into [-h, h], with the ends the stepwise loops give: a value
// above h lands in (-h, h], one below -h in [-h, h). Constant time for any finite x.
double wrapHalfTurn(double x, double h)
{
    if (x >= -h && x <= h)
        return x;
    double r = std::remainder(x, 2 * h);
    if (x > h && r <= -h)
        r += 2 * h;
    else if (x < -h && r >= h)
        r -= 2 * h;
    return r;
}

} // namespace

double VntRateLimiter::step(double target, double dt)
{
    if (!std::isfinite(target)) {
        if (!warnedBadTarget) {
            logWarning() << "VntRateLimiter::step: target " << target << " is not finite; holding at " << p;
            warnedBadTarget = true;
        }
        return p;
    }
    if (wrap) {
        const double h = degrees ? 180.0 : M_PI;
        target = p + wrapHalfTurn(target - p, h);
        p = wrapHalfTurn(p, h);
    }
    double c = target < p ? -a : a;
    if (trace)
        std::cerr << " trgt=" << target << " a=" << c << " v=" << v << " vmax=" << vmax;
    if (std::fabs(v) > vmax) {
        v = std::copysign(vmax, v);
        c = 0;
    }
    double bx = v * v / (2 * a);
    if (trace)
        std::cerr << " a2=" << c << " v2=" << v << " dx=" << target - p << " bx=" << bx;
    if (bx > target - p && target > p) {
        c = -a;
        if (trace)
            std::cerr << " brake1 " << c;
    } else if (bx > p - target && target < p) {
        c = a;
        if (trace)
            std::cerr << " brake2 " << c;
    }
    if (trace)
        std::cerr << " a3=" << c;
    v += c * dt;
    double next = p + v * dt;
    if (trace)
        std::cerr << " v=" << v << " p=" << next;
    if (std::fabs(next - p) > std::fabs(target - p)) {
        p = target;
        v = 0;
    } else {
        p = next;
    }
    if (trace)
        std::cerr << " p2=" << p << "\n";
    return p;
}
