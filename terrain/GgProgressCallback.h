// The progress sink of the terrain prefetch: the loading screen derives from it and is
// told, after the centre tile and after every ring cell, how far the loading has come.
#pragma once

class GgProgressCallback
{
public:
    virtual ~GgProgressCallback() = default;
    // fraction from 0 to 1: the larger of the geometry and texture budgets' used shares.
    virtual void progress(float fraction) = 0;
};
