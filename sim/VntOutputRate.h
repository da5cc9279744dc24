// Paces an output that runs a given number of times per real second from the frame loop:
// each frame adds its real duration (frame time / time scale); once a period is complete
// the output is due and the time beyond the period counts towards the next one, so the
// output keeps its rate on average (a 1 Hz stream skips no second). After a stall of more
// than a period the count starts again from 0 rather than sending a burst.
#pragma once

class VntOutputRate
{
public:
    // True when the output is due this frame; a rate of 0 or less is never due.
    bool advance(double realSeconds, double perSecond)
    {
        if (perSecond <= 0)
            return false;
        elapsed += realSeconds;
        // frame times summed in binary fall just short of a period they meet exactly
        if (elapsed < 1.0 / perSecond - 1e-9)
            return false;
        elapsed -= 1.0 / perSecond;
        if (elapsed < 0 || elapsed >= 1.0 / perSecond)
            elapsed = 0;
        return true;
    }

    double elapsed = 0; // real s since the last output
};
