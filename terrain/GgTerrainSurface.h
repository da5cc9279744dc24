// The terrain group behind the one terrain seam of the weather and the flight dynamics
// (VntTerrainSurface). A query's cache tag names the tile that answered it; the tag is
// only trusted while this object still holds a reference to that tile, so a tag that
// outlived its tile is never followed.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/VntTerrainSurface.h"
#include "terrain/GgTile.h"

#include <array>

class GgTerrainGroup;
class GgTerrainQuery;

class GgTerrainSurface : public VntTerrainSurface
{
public:
    explicit GgTerrainSurface(GgTerrainGroup* group);
    ~GgTerrainSurface() override;

    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override;
    void calcNormal(VntSurfaceQuery& query) override;
    VntTerrainBounds bounds() const override;
    double getElevation(double latitude, double longitude, float maximumError) override;
    double getElevationExact(double latitude, double longitude, VntSurfaceQuery& query) override;
    int64_t memorySize() const override;
    BtkVec3d getVertexNormal(const VntSurfaceQuery& query, int vertexIndex) override;
    bool tileMeanElevation(const VntSurfaceQuery& query, float& elevationM) override;

    GgTerrainGroup* group() const { return group_.get(); }
    // Answers the query from one given tile only (no search for another); false, with the
    // query holding no tile, when the tile has no triangle at the point.
    bool queryTile(GgTile* tile, double latitude, double longitude, VntSurfaceQuery& query);

private:
    // The tile a tag names, when it is one this object holds; null otherwise.
    GgTile* heldTile(const void* tag) const;
    // Keeps the tile referenced and returns its tag.
    const void* hold(GgTile* tile);
    // Carries the last answer's tile and triangle into a new query.
    void resume(const VntSurfaceQuery& from, GgTerrainQuery& to) const;
    void copyAnswer(GgTerrainQuery& from, VntSurfaceQuery& to);

    BtkRefPtr<GgTerrainGroup> group_;
    // The tiles of the latest answers, newest overwriting the oldest: enough for the wheels,
    // the weather items and the camera to keep their hints between frames.
    std::array<BtkRefPtr<GgTile>, 64> held_;
    size_t next_ = 0;
    size_t newest_ = 0; // the slot of the latest answer's tile
};
