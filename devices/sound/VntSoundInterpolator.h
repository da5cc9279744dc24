// A sound with the input ranges the aircraft sounds scale it by: a speed range, a second
// range (airbrake position, sideslip or angle of attack), a speed range for the pitch, the
// full gain and whether the normalised inputs are squared. The sound layer does not read
// them; the aircraft sounds fill and use them.
#pragma once

#include "devices/sound/VntSound.h"

class VntSoundInterpolator : public VntSound
{
public:
    using VntSound::VntSound;

    float inMin = 0.0f, inMax = 1.0f;
    float in2Min = 0.0f, in2Max = 1.0f;
    float pitchMin = 0.0f, pitchMax = 1.0f;
    float gainScale = 1.0f;
    bool quadratic = false;
};
