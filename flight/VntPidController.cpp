/*
 * Computes a limited control output from an error, either as a full value or as an increment. Both
 * forms share the stored history, so each call depends on the one before.
 */
#include "flight/VntPidController.h"

VntPidController::VntPidController()
{
    derivativeFilter.tau = 0.0025;
}

double VntPidController::step(double r, double y, double f, double dt)
{
    const double ep = setpointWeightP * r - y;
    const double ed = setpointWeightD * r - y;
    const double e = r - y;
    const double d = derivativeFilter.step(ed, dt);

    const double p = pEnabled ? Kp * ep : 0.0;
    // Only a candidate: it is stored further down if the output stays within its limits. Ti must
    // not be zero here, nor dt in the derivative term.
    const double i = iEnabled ? integral + dt * Kp / Ti * e : 0.0;
    const double dTerm = dEnabled ? Td * Kp / dt * (d - previousDerivativeValue) : 0.0;

    double u = i + p + dTerm + f;
    if (u > outputMax)
        u = outputMax; // integral keeps its value
    else if (u < outputMin)
        u = outputMin;
    else
        integral = i;

    previousProportionalInput = ep;
    lastFeedForward = f;
    olderDerivativeValue = previousDerivativeValue;
    previousDerivativeValue = d;
    return u;
}

// Here integral holds the whole output. Limits are tested on u but the increment is added to
// integral, so u should be the value returned last time.
double VntPidController::stepIncremental(double e, double u, double, double dt)
{
    const double d = derivativeFilter.step(e, dt);
    double delta = 0.0;
    if (pEnabled)
        delta = Kp * (e - previousProportionalInput);
    if (iEnabled)
        delta += dt * Kp / Ti * e;
    if (dEnabled)
        delta += Td * Kp / dt * (d - 2.0 * previousDerivativeValue + olderDerivativeValue);
    if (u + delta > outputMax || u + delta < outputMin)
        delta = 0.0;
    integral += delta;
    previousProportionalInput = e;
    olderDerivativeValue = previousDerivativeValue;
    previousDerivativeValue = d;
    return integral;
}

void VntPidController::resetTo(double v)
{
    integral = v;
    lastFeedForward = 0.0;
    previousProportionalInput = 0.0;
    previousDerivativeValue = 0.0;
    olderDerivativeValue = 0.0;
    derivativeFilter.value = 0.0;
}
