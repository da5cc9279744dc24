#include "base/VntRateLimiter.h"

#include <cmath>
#include <iostream>

double VntRateLimiter::step(double target, double dt)
{
    if (wrap) {
        const double h = degrees ? 180.0 : M_PI;
        while (target - p > h)
            target -= 2 * h;
        while (target - p < -h)
            target += 2 * h;
        while (p > h)
            p -= 2 * h;
        while (p < -h)
            p += 2 * h;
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
