// A shared volume: every sound attached to it is sent at its own gain times this one.
#pragma once

#include "base/BtkObject.h"

class VntMixerControl : public BtkObject
{
public:
    float gain = 1.0f;
    bool changed = false; // gain was changed; cleared by every sound that applies it
};
