// One annulus of a blade-element propeller. Its solve iterates the axial and swirl
// induction factors until the blade forces and the momentum the annulus gives the air
// agree; the factors persist, so every solve starts from the last solution.
#pragma once

#include <cstdint>

class VntBladeElement
{
public:
    VntBladeElement();

    // Back to the start of the iteration (a = -9999999, which the limits bring to -5).
    void reset();
    // v axial air speed (m/s), omega propeller speed (rad/s), rho air density (kg/m^3),
    // pitchOffset added to the blade angle (rad). Sets elementThrust and elementTorque.
    void solve(double v, double omega, double rho, double pitchOffset);

    // Effective lift coefficient: a linear blade that stalls above cl 1.3.
    static double effectiveLift(double cl);

    double axialInduction = -9999999.0; // a: the air passes the disc at (1 + a) v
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
    // One blade-element and momentum pass; true when a and b' moved by at most 0.01.
    bool iterate(double v, double omega, double rho, double pitchOffset);
};
