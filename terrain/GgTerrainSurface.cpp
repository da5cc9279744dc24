/*
 * Translates between the caller's query record and the terrain's own one. Each call builds a fresh
 * terrain query, fills in the tile and triangle of the previous answer if that tile is still held,
 * asks the group and copies the result back. The answering tile goes into a ring of references,
 * and its address becomes the tag by which later calls find it again. A failed query clears tag
 * and level, which the calls that work on an earlier answer take as nothing found.
 */
#include "terrain/GgTerrainSurface.h"

#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTinTile.h"

#include <cfloat>

GgTerrainSurface::GgTerrainSurface(GgTerrainGroup* group) : group_(group) {}

GgTerrainSurface::~GgTerrainSurface() = default;

GgTile* GgTerrainSurface::heldTile(const void* tag) const
{
    if (!tag)
        return nullptr;
    // Most queries come back to the tile of the answer before.
    if (held_[newest_].get() == tag)
        return held_[newest_].get();
    // The tag is only compared with the held addresses and never used as a pointer itself.
    for (const auto& tile : held_)
        if (tile.get() == tag)
            return tile.get();
    return nullptr;
}

const void* GgTerrainSurface::hold(GgTile* tile)
{
    if (tile && held_[newest_].get() == tile)
        return tile;
    if (!tile)
        return nullptr;
    // A tile already in the ring keeps its slot, so repeated answers do not push other tiles out.
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i].get() == tile) {
            newest_ = i;
            return tile;
        }
    // The slot is noted before next_ moves on. After slot 63 the ring returns to 0 and overwrites
    // the tile there, whose tag then no longer resolves.
    newest_ = next_;
    held_[next_] = tile;
    next_ = (next_ + 1) % held_.size();
    return tile;
}

void GgTerrainSurface::resume(const VntSurfaceQuery& from, GgTerrainQuery& to) const
{
    GgTile* tile = heldTile(from.cacheTag);
    // Without a held tile the new query keeps its defaults and the group searches from the areas.
    if (!tile)
        return;
    to.tile = tile;
    // The triangle found last, which the tile tries first.
    to.foundLevel = from.level;
    for (int i = 0; i < 3; ++i) {
        to.vertices[i] = from.vertices[i];
        to.corners[i] = from.corners[i];
    }
}

void GgTerrainSurface::copyAnswer(GgTerrainQuery& from, VntSurfaceQuery& to)
{
    to.elevation = from.elevation;
    to.level = from.foundLevel;
    for (int i = 0; i < 3; ++i) {
        to.vertices[i] = from.vertices[i];
        to.weights[i] = from.weights[i];
        to.corners[i] = from.corners[i];
    }
    // The normal waits until it is asked for (calcNormal).
    to.normalStale = true;
    to.cacheTag = hold(from.tile.get());
}

bool GgTerrainSurface::querySurface(double latitude, double longitude, VntSurfaceQuery& query)
{
    if (!group_)
        return false;
    GgTerrainQuery q(query.maximumError);
    resume(query, q);
    if (!group_->querySurface(latitude, longitude, q)) {
        query.cacheTag = nullptr;
        query.level = -1;
        return false;
    }
    copyAnswer(q, query);
    return true;
}

bool GgTerrainSurface::queryTile(GgTile* tile, double latitude, double longitude, VntSurfaceQuery& query)
{
    // No resume here: the given tile is asked without a hint, since the last answer may belong to
    // another tile.
    GgTerrainQuery q(query.maximumError);
    if (!tile || !tile->query(latitude, longitude, q)) {
        query.cacheTag = nullptr;
        query.level = -1;
        return false;
    }
    copyAnswer(q, query);
    return true;
}

void GgTerrainSurface::calcNormal(VntSurfaceQuery& query)
{
    if (query.cacheTag) // else nothing was found to compute it from
        GgTerrainQuery::triangleNormal(query.corners, query.normal, query.localNormal);
    // Cleared even when there was nothing to compute, so the old normal stays and is not asked for
    // again.
    query.normalStale = false;
}

VntTerrainBounds GgTerrainSurface::bounds() const
{
    VntTerrainBounds b;
    // The group's start values of 999 and -999 are kept from the caller; an empty group gives the
    // default bounds.
    if (!group_ || group_->areas.empty())
        return b;
    b.south = group_->south;
    b.west = group_->west;
    b.north = group_->north;
    b.east = group_->east;
    return b;
}

double GgTerrainSurface::getElevation(double latitude, double longitude, float maximumError)
{
    return group_ ? group_->getElevation(latitude, longitude, maximumError) : DBL_MAX;
}

double GgTerrainSurface::getElevationExact(double latitude, double longitude, VntSurfaceQuery& query)
{
    if (!group_)
        return DBL_MAX;
    GgTerrainQuery q(query.maximumError);
    resume(query, q);
    const double elevation = group_->getElevationExact(latitude, longitude, q);
    // The exact comparison works because the group returns DBL_MAX itself, unrounded, where no
    // area covers the point.
    if (elevation == DBL_MAX) {
        query.cacheTag = nullptr;
        query.level = -1;
        return DBL_MAX;
    }
    copyAnswer(q, query);
    return elevation;
}

int64_t GgTerrainSurface::memorySize() const
{
    return GgTerrain::memSize;
}

BtkVec3d GgTerrainSurface::getVertexNormal(const VntSurfaceQuery& query, int vertexIndex)
{
    GgTile* tile = heldTile(query.cacheTag);
    // A level of -1 also marks an answer from a quadtree tile, for which the cast below would be
    // wrong. The fallback points straight up, as the third component counts downwards.
    if (!tile || query.level < 0)
        return {0.0, 0.0, -1.0};
    return GgTinTile::getVertexNormal(static_cast<GgTinTile*>(tile), vertexIndex);
}

bool GgTerrainSurface::tileMeanElevation(const VntSurfaceQuery& query, float& elevationM)
{
    GgTile* tile = heldTile(query.cacheTag);
    if (!tile)
        return false;
    elevationM = tile->meanElevation();
    return true;
}
