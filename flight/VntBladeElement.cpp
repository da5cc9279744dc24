#include "flight/VntBladeElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int maxIterations = 10;
constexpr double convergence = 0.01;           // change of a and b' that ends the iteration
constexpr double minMomentumSpeed = 5.0;       // m/s, floor of the speed in the momentum terms
constexpr double minSwirlOmega = 0.017453292519943295; // rad/s (1 deg/s)
} // namespace

VntBladeElement::VntBladeElement()
{
    std::fputs("Prop reset \n", stderr);
}

void VntBladeElement::reset()
{
    axialInduction = -9999999.0;
    swirlInduction = 0.0;
    thrustPerRadius = torquePerRadius = 0.0;
    elementThrust = elementTorque = 0.0;
    std::fputs("Prop reset \n", stderr);
}

double VntBladeElement::effectiveLift(double cl)
{
    if (cl > 1.3)
        return std::max(0.1, 1.0 - (cl - 1.3));
    return std::clamp(cl, -0.2, 1.0);
}

bool VntBladeElement::iterate(double v, double omega, double rho, double pitchOffset)
{
    const double a = axialInduction, b = swirlInduction;
    const double r = radius;
    const double x = r * omega * (1.0 - b); // m/s, tangential
    const double y = (1.0 + a) * v;         // m/s, axial
    const double phi = std::atan2(y, x);

    const double cl = 6.2 * (pitchAngle - phi + pitchOffset);
    const double cd = profileDrag - 0.003 * cl + 0.01 * cl * cl;
    const double clEffective = effectiveLift(cl);

    const double q = (x * x + y * y) * rho / 2.0 * blades * chord;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    thrustPerRadius = (cosPhi * clEffective - sinPhi * cd) * q;
    torquePerRadius = (sinPhi * clEffective + cosPhi * cd) * q * r;

    const double speed = std::fabs(v) >= minMomentumSpeed ? v : minMomentumSpeed;
    const double aTarget = v != 0.0 ? thrustPerRadius / (4.0 * M_PI * r * rho * speed * speed * (1.0 + a)) : 1.0;
    const double bTarget = std::fabs(omega) > minSwirlOmega
                               ? torquePerRadius / (4.0 * M_PI * r * r * rho * speed * (1.0 + a) * omega)
                               : 0.02;
    axialInduction = std::clamp((a + aTarget) / 2.0, -5.0, 5.0);
    swirlInduction = std::clamp((b + bTarget) / 2.0, -1.0, 1.0);
    return std::fabs(axialInduction - a) <= convergence && std::fabs(swirlInduction - b) <= convergence;
}

void VntBladeElement::solve(double v, double omega, double rho, double pitchOffset)
{
    for (int i = 0; i < maxIterations; ++i) {
        if (iterate(v, omega, rho, pitchOffset))
            break;
    }
    elementThrust = width * thrustPerRadius;
    elementTorque = width * torquePerRadius;
}
