// The server's terrain as the weather's uphill walk sees it: every query is a
// VntServer::findTerrainTriangle, so each one loads what it needs and runs a server tick.
#pragma once

#include "terrain/GgTerrainSurface.h"

class VntServer;

class VntSrvTerrainSurface : public GgTerrainSurface
{
public:
    VntSrvTerrainSurface(VntServer& server, GgTerrainGroup* group) : GgTerrainSurface(group), server_(server) {}

    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override;

private:
    VntServer& server_;
};
