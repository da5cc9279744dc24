/*
 * Advances an aerotow by dt, rope first; rope must not be null.
 */
#include "aircraft/VntAerotowLaunch.h"

#include "aircraft/VntTowRope.h"

void VntAerotowLaunch::step(double dt, VntTowRope* rope, VntAircraft* towplane, VntAircraft* glider)
{
    rope->update(dt, towplane, glider);
    wingHolder.hold(dt, glider);
}
