// A propeller by blade-element theory combined with momentum theory: the disc is cut into
// a few annuli, each iterating its induced velocity and swirl from the last step's solution. The
// combustion and electric engines own one each, build it from their engine file and solve
// it once per physics sub-step.
#pragma once

#include "flight/VntBladeElement.h"

#include <cstdint>
#include <vector>

class VntPropeller
{
public:
    VntPropeller() = default;

    // n elements from a quarter of the radius to the tip. pitch is the geometric pitch
    // (m advanced per turn); diameter and chord in m.
    void build(int n, double pitch, double diameter, double chord, double profileDrag, int blades);
    void reset();
    // v axial air speed at the disc (m/s), omega (rad/s), rho (kg/m^3), pitchOffset (rad)
    // added to every blade angle. With omega 0 the coefficients keep their values.
    void solve(double v, double omega, double rho, double pitchOffset);
    // Speed (m/s) of the wake behind a disc of discArea (m^2) from the last thrust; 0 when
    // the propeller does not push.
    double slipstreamSpeed(double rho, double discArea) const;

    double diameter = 2.0;          // m
    double thrust = 0.0;            // N
    double torque = 0.0;            // N m
    double efficiency = 0.0;        // CT J / (2 pi CQ), 1 outside 0..1
    double advanceRatio = 0.0;      // J = v / (n D)
    double thrustCoefficient = 0.0; // CT = T / (rho n^2 D^4)
    double torqueCoefficient = 0.0; // CQ = Q / (rho n^2 D^5)
    int32_t blades = 2;
    std::vector<VntBladeElement> elements; // root to tip
};
