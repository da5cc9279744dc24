// The two tree requests of the terrain reader: a TIN tile's tree maps and placement
// (kind 3), and the elevations of one tree group (kind 4). Both run on the reader thread
// and are applied on the render thread through GgForestGen::applyRequest.
#pragma once

#include "base/BtkRefPtr.h"
#include "terrain/GgDataRequest.h"

#include <array>
#include <vector>

class GgTreeTile;

// Reads the tree maps of its TIN tile and places the trees of each new tree tile; the
// reader's forestGenerator is the area's GgForestGen.
class GgTreeDataRequest : public GgDataRequest
{
public:
    explicit GgTreeDataRequest(GgTinTile* tinTile);
    void execute(GgDataReader& reader) override;
    // Tree state 2: the tiles are ready.
    void apply();
};

class GgTreeElevRequest : public GgDataRequest
{
public:
    // (longitude, latitude, elevation) per tree, degrees and m.
    using Point = std::array<double, 3>;

    GgTreeElevRequest(GgTinTile* tinTile, GgTreeTile* tile, int32_t treeGroup);
    ~GgTreeElevRequest() override;

    void execute(GgDataReader& reader) override;
    // The plain distance (m) from the eye to the tree tile's centre.
    double priority(const BtkVec3d& eye) const override;
    // Stores the elevations into the group when the counts agree (else logs and stores
    // nothing) and returns the TIN tile to tree state 2 either way, so a mismatch never
    // blocks the tile.
    void apply();

    BtkRefPtr<GgTreeTile> treeTile;
    int32_t group;
    std::vector<Point> points;
};
