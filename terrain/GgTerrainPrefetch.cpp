// The synchronous prefetch around a point: the centre tile at full detail with its
// texture, then square rings of tiles at the detail and texture resolution their distance
// from the point needs, until the geometry budget is spent.
#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "engine/GngCamera.h"
#include "engine/GngImage.h"
#include "engine/GngScene.h"
#include "engine/GngTextureManager.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgProgressCallback.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTexture.h"
#include "terrain/GgTinTile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kDegreesPerMetre = 360.0 / (2.0 * M_PI * 6378000.0);

// Size (m) of one screen pixel at the tile's sphere seen from the point. Without a usable
// camera every tile counts as near (0: full detail, finest texture).
double pixelSizeAt(const GgTile& tile, double lat, double lon, GngCamera* camera)
{
    if (!camera || camera->viewportHeight <= 0 || camera->zNear() <= 0)
        return 0;
    double centreLat = 0.5 * (tile.firstLat() + tile.lastLat()), centreLon = 0.5 * (tile.firstLon() + tile.lastLon());
    double distance = std::max(0.0, surfaceDistance(lat, lon, centreLat, centreLon) - tile.radius);
    return camera->pixelSize(distance);
}

bool wantsLevels(const GgTinTile& tile)
{
    return tile.levelState != GgTinTile::Idle || tile.loadedLevel < tile.levelCount() - 1;
}

GngTextureManager* textureManagerOf(const GgTerrain* area)
{
    return area && area->scene() ? area->scene()->textureManager() : nullptr;
}

int32_t textureBytesUsed(GngTextureManager* manager)
{
    if (!manager)
        return 0;
    BtkScopedLock guard(manager->lock);
    return manager->usedBytes;
}

// The used share of a budget; a budget of 0 or less counts as spent.
float share(int32_t used, int32_t budget)
{
    return budget > 0 ? float(used) / float(budget) : 1.0f;
}

// The first area that covers the point and has a TIN tile there.
GgTinTile* leafAt(const std::vector<BtkRefPtr<GgTerrain>>& areas, double lat, double lon, GgTerrain*& area)
{
    for (const auto& candidate : areas) {
        if (!candidate->covers(lat, lon) || !candidate->rootTile())
            continue;
        GgTile* tile = candidate->rootTile()->findLeaf(lat, lon);
        if (tile && tile->isTin()) {
            area = candidate.get();
            return static_cast<GgTinTile*>(tile);
        }
    }
    return nullptr;
}

// Loads the tile's texture now (under the serving lock); its state afterwards.
int32_t loadTextureAtOnce(GgDataReader& reader, GgTile* tile)
{
    GgTexture* texture = tile->getTexture(); // asks for a texture not yet asked for
    if (texture->state() == GgTexture::Requested)
        reader.loadTextureNow(tile);
    return texture->state();
}
} // namespace

void GgTerrain::prefetchTile(GgTinTile* tile, double lat, double lon, GngCamera* camera)
{
    if (!tile || !reader)
        return;
    // Held for the whole load, so that the reader thread cannot be serving the tile's
    // request while it is taken back.
    reader->lockSync();
    loadLevelsForError(tile, float(pixelSizeAt(*tile, lat, lon, camera) * pixScale));
    reader->unlockSync();
}

void GgTerrain::prefetchTexture(GgTile* tile, double lat, double lon, GngCamera* camera)
{
    // Geometry-only terrain (the server's) and untextured areas upload nothing.
    if (!tile || !texturesOn || !hasTextures() || !reader)
        return;
    reader->lockSync();
    GgTile* t = tile->textureLevelFor(pixelSizeAt(*tile, lat, lon, camera));
    // A missing picture hands the work to the parent's texture.
    while (t && loadTextureAtOnce(*reader, t) == GgTexture::Missing)
        t = t->parentTile();
    reader->unlockSync();
}

GgTinTile* GgTerrainGroup::prefetchArea(double lat, double lon, int32_t geometryBudget, int32_t textureBudget,
                                        double radius, GngCamera* camera, GgProgressCallback* progress)
{
    if (progress)
        progress->progress(0.0f);
    GgTerrain* area = nullptr;
    GgTinTile* centre = leafAt(areas, lat, lon, area);
    if (!centre)
        return nullptr;
    GngTextureManager* manager = textureManagerOf(area);
    auto report = [&] {
        if (progress) {
            float done = std::max(share(GgTerrain::memSize, geometryBudget),
                                  share(textureBytesUsed(manager), textureBudget));
            progress->progress(std::min(1.0f, std::max(0.0f, done)));
        }
    };
    if (wantsLevels(*centre) && area->reader) {
        area->reader->lockSync();
        area->loadAllLevels(centre);
        area->reader->unlockSync();
    }
    if (textureBytesUsed(manager) < textureBudget)
        area->prefetchTexture(centre, lat, lon, camera);
    report();

    double tileSize = area->dlat / kDegreesPerMetre; // m
    // The ring count as a double first, so that no radius overflows the int.
    double ringLimit = double(std::max(area->rows, area->cols));
    int rings = int(std::max(0.0, std::min(ringLimit, radius / tileSize + 1)));
    logDebug() << "tile size = " << tileSize << "m, max_tiles = " << rings;
    for (int k = 1; k < rings; ++k)
        for (int i = -k; i <= k; ++i)     // latitude steps, south to north
            for (int j = -k; j <= k; ++j) { // longitude steps, west to east
                if (std::abs(i) != k && std::abs(j) != k)
                    continue; // inside the ring
                GgTerrain* cellArea = nullptr;
                if (GgTinTile* tile = leafAt(areas, lat + i * area->dlat, lon + j * area->dlon, cellArea)) {
                    if (wantsLevels(*tile))
                        cellArea->prefetchTile(tile, lat, lon, camera);
                    if (textureBytesUsed(manager) < textureBudget)
                        cellArea->prefetchTexture(tile, lat, lon, camera);
                }
                report();
                if (GgTerrain::memSize >= geometryBudget)
                    return centre;
            }
    std::fprintf(stderr, "Prefetch area done, mem = %d\n", int(GgTerrain::memSize));
    return centre;
}
