// One annulus of a blade-element propeller. Its solve iterates the induced axial velocity
// at the disc and the swirl factor until the blade forces and the momentum the annulus
// gives the air agree; both persist, so every solve starts from the last solution. The
// induced velocity is what the air gains through the disc itself, so a propeller at rest
// still sees its own inflow and is loaded as a real one is, within the actuator-disc limit.
#pragma once

#include <cstdint>

class VntBladeElement
{
public:
    VntBladeElement();

    // Back to the start of the iteration: no induced velocity, no swirl.
    void reset();
    // v axial air speed (m/s), omega propeller speed (rad/s), rho air density (kg/m^3),
    // pitchOffset added to the blade angle (rad). Sets elementThrust and elementTorque.
    void solve(double v, double omega, double rho, double pitchOffset);

    // Effective lift coefficient: a linear blade that stalls above cl 1.3.
    static double effectiveLift(double cl);

    double inducedVelocity = 0.0;       // m/s: the air passes the disc at v + inducedVelocity
    double axialInduction = -9999999.0; // a = inducedVelocity / v of the last solve (0 at v 0)
    double swirlInduction = 0.0;        // b': the blade sees r omega (1 - b')
    double width = 1.0;                 // dr, m
    double radius = 0.75;               // r, m, the annulus centre
    double tipRadius = 1.0;             // m
    double rootRadius = 0.25;           // m
    double chord = 0.1;                 // m
    double pitchAngle = 0.3490658503988659; // rad, blade angle at r (20 deg)
    double thrustPerRadius = 0.0;       // N/m, dT/dr of the last iteration
    double torquePerRadius = 0.0;       // N m/m, dQ/dr of the last iteration
    double profileDrag = 0.006;         // cd0
    int32_t blades = 2;
    double elementThrust = 0.0;         // N
    double elementTorque = 0.0;         // N m

private:
    // One blade-element and momentum pass; true when the induced velocity moved by at most
    // 1 % of the axial speed (5 m/s at least) and b' by at most 0.01.
    bool iterate(double v, double omega, double rho, double pitchOffset);
};
