/*
 * Feeds the glider's roll to an incremental controller, whose output carries over in lastOutput
 * and becomes a moment about the body's x axis.
 */
#include "aircraft/VntWingHolder.h"

#include "aircraft/VntAircraft.h"

VntWingHolder::VntWingHolder()
{
    controller.Kp = 4.0;
    controller.Ti = 10.0;
    controller.Td = 1.0;
    controller.derivativeFilter.tau = 0.0025;
    controller.outputMin = -1.0;
    controller.outputMax = 1.0;
    controller.pEnabled = controller.iEnabled = controller.dEnabled = true;
}

void VntWingHolder::hold(double dt, VntAircraft* glider)
{
    if (glider->bodyVelocity.length() >= letGoSpeed || dt <= 0.0) {
        // Cleared explicitly, or the last holding moment would remain set after letting go.
        glider->externalMoment = BtkVec3d();
        return;
    }
    lastOutput = controller.stepIncremental(glider->roll, lastOutput, 0.0, dt);
    // An output of 0.5 gives -500 N m.
    glider->externalMoment = BtkVec3d(-momentScale * lastOutput, 0.0, 0.0);
}
