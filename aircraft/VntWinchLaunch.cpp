/*
 * Steps the started winch before the wing holder, which also works while the winch waits.
 */
#include "aircraft/VntWinchLaunch.h"

#include "aircraft/VntWinch.h"

void VntWinchLaunch::step(double dt, VntWinch* winch, VntAircraft* glider)
{
    if (started)
        winch->update(dt, glider);
    wingHolder.hold(dt, glider);
}
