// Paces an output that runs a given number of times per real second from the frame loop:
// each frame adds its real duration (frame time / time scale); once a period is complete
// the output is due and the time beyond the period counts towards the next one, so the
// output keeps its rate on average (a 1 Hz stream skips no second). After a stall of more
// than a period the count starts again from 0 rather than sending a burst. An output that
// goes out late says so, so that its time stamp can be the moment it was due for.
#pragma once

#include <cmath>

class VntOutputRate
{
public:
    // True when the output is due this frame; a rate of 0 or less is never due.
    bool advance(double realSeconds, double perSecond)
    {
        if (perSecond <= 0)
            return false;
        const double period = 1.0 / perSecond;
        elapsed += realSeconds;
        // frame times summed in binary fall just short of a period they meet exactly
        if (elapsed < period - 1e-9)
            return false;
        elapsed -= period;
        // The most recent moment it was due: after a stall, the last of those it missed.
        late = elapsed > 0 ? std::fmod(elapsed, period) : 0.0;
        if (elapsed < 0 || elapsed >= period)
            elapsed = 0;
        return true;
    }

    double elapsed = 0; // real s since the last output
    double late = 0;    // real s the last due output came after the moment it was due for
};
