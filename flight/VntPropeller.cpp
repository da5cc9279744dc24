/*
 * Cuts the blade into equal-width elements, has each one solve its own flow, and sums their forces
 * into the propeller's thrust, torque and coefficients. build() has to come first, since solve()
 * works on the element list and the diameter it sets. slipstreamSpeed() uses the thrust left by
 * the latest solve().
 */
#include "flight/VntPropeller.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr double degreesPerRadian = 57.29577951308232;
}

void VntPropeller::build(int n, double pitch, double diameter_, double chord, double profileDrag, int blades_)
{
    std::fputs("Propeller: Initializing \n", stderr);
    diameter = diameter_;
    blades = blades_;
    const double tip = diameter / 2.0;
    const double root = tip / 4.0;
    const double width = n > 0 ? (tip - root) / n : 0.0;
    elements.clear();
    elements.reserve(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        VntBladeElement element;
        // An element stands for its annulus at mid-width: with diameter 2 and n 4, root is 0.25,
        // width 0.1875 and the first radius 0.34375.
        element.radius = (i + 0.5) * width + root;
        element.width = width;
        element.tipRadius = tip;
        element.rootRadius = root;
        element.chord = chord;
        element.profileDrag = profileDrag;
        element.blades = blades;
        // One turn advances pitch while the element travels its circumference, so inner elements
        // stand steeper: pitch 1 at radius 0.5 gives about 17.7 degrees.
        element.pitchAngle = std::atan(pitch / (2.0 * M_PI * element.radius));
        std::fprintf(stderr, "Blade %d Pitch = %g local = %g\n", i + 1, pitch * degreesPerRadian,
                     element.pitchAngle * degreesPerRadian);
        elements.push_back(element);
    }
    std::fputs("Propeller: Done \n", stderr);
}

void VntPropeller::reset()
{
    std::fputs("Resetting propeller... \n", stderr);
    for (VntBladeElement& element : elements)
        element.reset();
}

void VntPropeller::solve(double v, double omega, double rho, double pitchOffset)
{
    thrust = torque = 0.0;
    for (VntBladeElement& element : elements) {
        element.solve(v, omega, rho, pitchOffset);
        thrust += element.elementThrust;
        torque += element.elementTorque;
    }
    const double n = omega / (2.0 * M_PI); // revolutions per second
    // The divisions below need a turning propeller; thrust and torque are already updated by then.
    if (n == 0.0)
        return;
    const double h = rho * n * n * std::pow(diameter, 4);
    thrustCoefficient = thrust / h;
    advanceRatio = v / (diameter * n);
    torqueCoefficient = torque / (h * diameter);
    efficiency = thrustCoefficient / torqueCoefficient * advanceRatio / (2.0 * M_PI);
    if (!(efficiency >= 0.0 && efficiency <= 1.0)) // also when CQ is 0
        efficiency = 1.0;
}

double VntPropeller::slipstreamSpeed(double rho, double discArea) const
{
    return thrust > 0.0 ? std::sqrt(2.0 * thrust / (rho * discArea)) : 0.0;
}
