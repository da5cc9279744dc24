// Level ground at elevation 0 near latitude 0, longitude 0, for harnesses that step an
// aircraft over what a hostile file set up.
#pragma once

#include "base/VntTerrainSurface.h"

class FuzzLevelGround : public VntTerrainSurface
{
public:
    bool querySurface(double, double, VntSurfaceQuery& query) override
    {
        query.elevation = 0.0;
        query.normalStale = true;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override
    {
        query.normal = {1, 0, 0}; // up at latitude 0, longitude 0
        query.localNormal = {0, 0, -1};
        query.normalStale = false;
    }
};
