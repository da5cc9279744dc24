/*
 * Runs two kinds of tree work for a TIN tile in two phases. In execute, one request loads and
 * generates tree tiles and hands them to the forest generator, while the other fills in elevations
 * for a list of points by querying the terrain tile. The apply step then sets the TIN tile's tree
 * state to 2, and for elevations first copies the results into the tree group, so it must run
 * after execute.
 */
#include "terrain/GgTreeElevRequest.h"

#include "base/BtkLogger.h"
#include "base/BtkThread.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeTile.h"

#include <cfloat>
#include <cmath>

GgTreeDataRequest::GgTreeDataRequest(GgTinTile* tinTile) : GgDataRequest(TreeMap, tinTile) {}

void GgTreeDataRequest::execute(GgDataReader& reader)
{
    auto* forest = static_cast<GgForestGen*>(reader.forestGenerator);
    auto* tin = static_cast<GgTinTile*>(tile);
    if (!forest || !tin) {
        status = Succeeded;
        return;
    }
    GgForestGen::TreeTileList tiles;
    GgTreeTile::loadForestData(*forest, *tin, tiles);
    BtkThread::yield();
    for (const BtkRefPtr<GgTreeTile>& treeTile : tiles) {
        treeTile->generate();
        BtkThread::yield();
    }
    // Handed over only once every tile has been generated, so the forest never receives a
    // half-filled one from here.
    forest->setTreeTiles(tin, std::move(tiles));
    status = Succeeded;
}

void GgTreeDataRequest::apply()
{
    static_cast<GgTinTile*>(tile)->treeState = 2;
}

GgTreeElevRequest::GgTreeElevRequest(GgTinTile* tinTile, GgTreeTile* owner, int32_t treeGroup)
    : GgDataRequest(TreeElevation, tinTile), treeTile(owner), group(treeGroup)
{
}

GgTreeElevRequest::~GgTreeElevRequest() = default;

double GgTreeElevRequest::priority(const BtkVec3d& eye) const
{
    // The tree tile's centre is set before it asks for elevations and never changes after.
    if (!treeTile || treeTile->centre[0] == DBL_MAX)
        return GgDataRequest::priority(eye);
    return (eye - BtkVec3d(treeTile->centre[0], treeTile->centre[1], treeTile->centre[2])).length();
}

void GgTreeElevRequest::execute(GgDataReader&)
{
    // One query object serves all points; a point the tile cannot answer keeps the elevation it
    // came with.
    GgTerrainQuery query(0.0f);
    for (Point& point : points)
        if (tile->query(point[1], point[0], query))
            point[2] = query.elevation;
    query.tile = nullptr;
    status = Succeeded;
}

void GgTreeElevRequest::apply()
{
    auto* tin = static_cast<GgTinTile*>(tile);
    if (treeTile && group >= 0 && size_t(group) < treeTile->groups.size()) {
        GgTreeTile::TreeGroup& trees = treeTile->groups[size_t(group)];
        // Points and trees are matched by index alone, so differing counts would give trees the
        // wrong heights.
        if (trees.instances.size() == points.size()) {
            // Truncation goes towards zero: 12.9 becomes 12 and -3.7 becomes -3.
            for (size_t i = 0; i < points.size(); ++i)
                trees.instances[i].elevation = int16_t(std::trunc(points[i][2]));
            // No real eye position has these values, so the stored one cannot match.
            trees.lastEyeLat = -999.0;
            trees.lastEyeLon = -999.0;
        } else {
            logError() << "Tree elevation request: #trees = " << trees.instances.size() << ", #pos = " << points.size();
        }
    }
    // Back to ready in every case: a request that cannot be applied must not keep the
    // tile from further requests and from its deletion.
    tin->treeState = 2;
}
