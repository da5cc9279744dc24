/*
 * Implements the default request priority and the request that loads a TIN tile's levels. A
 * request without a tile ranks at 0, level with the nearest.
 */
#include "terrain/GgDataRequest.h"

#include "terrain/GgDataReader.h"
#include "terrain/GgTile.h"
#include "terrain/GgTinTile.h"

GgDataRequest::~GgDataRequest() = default;

double GgDataRequest::priority(const BtkVec3d& eye) const
{
    return tile ? tile->tileDistance(eye) : 0.0;
}

GgTileDataRequest::GgTileDataRequest(GgTinTile* target, int32_t wantedLevel)
    : GgDataRequest(TileLevel, target), level(wantedLevel)
{
}

GgTinTile* GgTileDataRequest::tinTile() const
{
    return static_cast<GgTinTile*>(tile);
}

void GgTileDataRequest::execute(GgDataReader& reader)
{
    int bytes = reader.loadTile(tinTile(), level);
    // Only -1 is a failure; 0 bytes means nothing had to be added.
    if (bytes == -1) {
        status = Failed;
        return;
    }
    bytesLoaded += bytes;
    status = Succeeded;
}
