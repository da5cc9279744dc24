#include "flight/VntBladeElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int maxIterations = 10;
constexpr double convergence = 0.01;           // change of the induction that ends the iteration
constexpr double minMomentumSpeed = 5.0;       // m/s, floor of the speed in the swirl term
constexpr double maxInducedVelocity = 200.0;   // m/s, bound of a diverging iteration
constexpr double minSwirlOmega = 0.017453292519943295; // rad/s (1 deg/s)
} // namespace

VntBladeElement::VntBladeElement()
{
    std::fputs("Prop reset \n", stderr);
}

void VntBladeElement::reset()
{
    axialInduction = -9999999.0;
    inducedVelocity = 0.0;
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

namespace {

// Induced velocity w (m/s) at which the annulus' momentum flux, 4 pi r rho (v + w) w per
// metre of radius, carries the blade-element thrust per radius. A braking annulus cannot
// slow the air through it below half the free stream (the momentum theory's limit).
double momentumInducedVelocity(double v, double thrustPerRadius, double r, double rho)
{
    const double c = thrustPerRadius / (4.0 * M_PI * r * rho);
    const double discriminant = v * v + 4.0 * c;
    return discriminant > 0.0 ? (std::sqrt(discriminant) - v) / 2.0 : -v / 2.0;
}

} // namespace

bool VntBladeElement::iterate(double v, double omega, double rho, double pitchOffset)
{
    const double w = inducedVelocity, b = swirlInduction;
    const double r = radius;
    const double x = r * omega * (1.0 - b); // m/s, tangential
    const double y = v + w;                 // m/s, axial through the disc
    const double phi = std::atan2(y, x);

    const double cl = 6.2 * (pitchAngle - phi + pitchOffset);
    const double cd = profileDrag - 0.003 * cl + 0.01 * cl * cl;
    const double clEffective = effectiveLift(cl);

    const double q = (x * x + y * y) * rho / 2.0 * blades * chord;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    thrustPerRadius = (cosPhi * clEffective - sinPhi * cd) * q;
    torquePerRadius = (sinPhi * clEffective + cosPhi * cd) * q * r;

    const double wTarget = momentumInducedVelocity(v, thrustPerRadius, r, rho);
    const double axialSpeed = std::max(std::fabs(y), minMomentumSpeed);
    const double bTarget =
        std::fabs(omega) > minSwirlOmega ? torquePerRadius / (4.0 * M_PI * r * r * rho * axialSpeed * omega) : 0.02;
    inducedVelocity = std::clamp((w + wTarget) / 2.0, -maxInducedVelocity, maxInducedVelocity);
    swirlInduction = std::clamp((b + bTarget) / 2.0, -1.0, 1.0);
    const double tolerance = convergence * std::max(std::fabs(v), minMomentumSpeed);
    return std::fabs(inducedVelocity - w) <= tolerance && std::fabs(swirlInduction - b) <= convergence;
}

void VntBladeElement::solve(double v, double omega, double rho, double pitchOffset)
{
    for (int i = 0; i < maxIterations; ++i) {
        if (iterate(v, omega, rho, pitchOffset))
            break;
    }
    axialInduction = v != 0.0 ? inducedVelocity / v : 0.0;
    elementThrust = width * thrustPerRadius;
    elementTorque = width * torquePerRadius;
}
