// First-order lag filter: a step with dt equal to tau moves half-way to the input.
#pragma once

class VntLowPass
{
public:
    double value = 0.0;
    double tau = 1.0; // time constant (s)

    double step(double input, double dt)
    {
        double k = dt / tau;
        value = (k * input + value) / (k + 1.0);
        return value;
    }
};
