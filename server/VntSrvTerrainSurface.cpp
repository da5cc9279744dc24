/*
 * Forwards each surface query to the server's terrain lookup and returns its result unchanged.
 */
#include "server/VntSrvTerrainSurface.h"

#include "server/VntServer.h"

bool VntSrvTerrainSurface::querySurface(double latitude, double longitude, VntSurfaceQuery& query)
{
    return server_.findTerrainTriangle(latitude, longitude, query);
}
