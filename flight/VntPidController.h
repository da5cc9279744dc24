// The controller behind every automatic hold (autopilot holds, the launch wing holder, the
// winch cable, the research pilot). Position form with a feed-forward input and
// conditional integration against wind-up; velocity (incremental) form whose increment is
// dropped when it would leave the output limits. The owner sets gains and limits directly.
#pragma once

#include "base/VntLowPass.h"

class VntPidController
{
public:
    VntPidController();

    // Reference r, measurement y, feed-forward f, step dt (s); returns the output.
    double step(double r, double y, double f, double dt);
    // Input e, the previous output u, an ignored argument, dt (s); returns the new output.
    double stepIncremental(double e, double u, double ignored, double dt);

    void reset() { resetTo(0.0); }
    // Bumpless take-over: the next output with zero error is v.
    void resetTo(double v);

    double integral = 0.0;
    double lastFeedForward = 0.0;
    double previousProportionalInput = 0.0;
    double previousDerivativeValue = 0.0;
    double olderDerivativeValue = 0.0;
    VntLowPass derivativeFilter;
    double Kp = 1.0;
    double Ti = 1.0;  // s
    double Td = 0.25; // s
    double outputMax = 1.0;
    double outputMin = -1.0;
    double setpointWeightP = 1.0; // beta
    double setpointWeightD = 0.0; // gamma: by default D acts on the measurement alone
    bool pEnabled = true;
    bool iEnabled = true;
    bool dEnabled = true;
};
