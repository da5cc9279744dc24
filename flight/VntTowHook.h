// The aerotow or winch hook of an aircraft: a force generator whose force the tow rope or
// the winch sets while it is engaged; they compute its moment with calcMoment().
#pragma once

#include "flight/VntForceGen.h"

class VntTowHook : public VntForceGen
{
public:
    VntTowHook() = default;

    bool engaged = false;
    // Unit vector from the other aircraft's hook to this hook in the other aircraft's body
    // axes, written by the tow rope and read by the towplane-wake turbulence.
    BtkVec3d ropeDirection;
};
