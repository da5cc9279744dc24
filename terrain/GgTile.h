// Common base of the terrain's quadtree tiles: position in the tree and in the grid, the
// four corner vertices, bounding radius and mean elevation, last use, the frustum verdict
// of the last update, and the operations the terrain, its queries and its clean-up use.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTexture.h"

#include <atomic>
#include <cstdint>
#include <vector>

class GngCamera;
class GngMatrix;
class GgTerrain;
class GgTerrainQuery;

class GgTile : public BtkObject
{
public:
    enum Visibility : uint32_t { Outside = 0, Inside = 1, Intersecting = 2 };
    // Texture states (the texture itself is kept by the tile-texture code).
    enum TextureState : int32_t { TextureNotLoaded = 0, TextureMissing = 1, TextureRequested = 2, TextureLoaded = 3 };

    GgTile(GgTerrain* terrain, GgTile* parent, int index);
    ~GgTile() override;

    bool canDelete() override;
    virtual void updateLod(GngCamera* camera, const GngMatrix& modelview, float lodScale) = 0;
    virtual bool isVisible(GngCamera* camera, const GngMatrix& modelview, float lodScale) = 0;
    virtual bool query(double lat, double lon, GgTerrainQuery& query) = 0;
    virtual GgTile* findLeaf(double lat, double lon) = 0;
    virtual GgTile* findAtResolution(double lat, double lon, float maxError) = 0;
    virtual void cancelRequests();
    virtual void cleanup(uint32_t timeLimit);
    virtual bool isTin() const { return false; }

    // ---- Drawing (GgTerrainDraw.cpp) ----
    virtual void render(GngCamera* camera, const GngMatrix& modelview) = 0;
    // Registers the shadow object on the visible tiles it falls on (visibility 2: test
    // against the object's projector first) and counts them.
    virtual void testShadow(GgShadowObject* object, uint32_t visibility, int& count) = 0;
    // The rectangle in degrees and the map's size in pixels.
    virtual void drawMap(double latMin, double lonMin, double latMax, double lonMax, int width, int height) = 0;
    // One textured quad of the tile on the map.
    void drawMapTile();
    // Loads the GL texture matrix that maps this tile's 0..1 coordinates onto its part of
    // textureTile's image (and leaves the modelview mode current).
    void loadTextureMatrix(const GgTile* textureTile) const;
    // The shadow objects that fall on the tile this frame.
    std::vector<BtkRefPtr<GgShadowObject>> shadows;

    // Degrees, from the rows and columns of corners 0 and 3 (fixed at creation; every
    // point query of the tree compares against them).
    double firstLat() const { return firstLat_; }
    double lastLat() const { return lastLat_; }
    double firstLon() const { return firstLon_; }
    double lastLon() const { return lastLon_; }
    bool contains(double lat, double lon) const
    {
        return lat >= firstLat_ && lat <= lastLat_ && lon >= firstLon_ && lon <= lastLon_;
    }
    // Mean of the four corner vertices' elevations (m), fixed at creation.
    float meanElevation() const { return cornerElevation_; }
    // Earth-centred point at the tile's middle at radius 6378000 m + its elevation.
    BtkVec3d centrePoint() const;
    // The reader's priority: distance (m) from the eye to the tile's sphere, 0 inside.
    double tileDistance(const BtkVec3d& eye) const;

    GgTile* parentTile() const { return parent_.get(); }
    GgTerrain* terrain() const { return terrain_; }

    int32_t childIndex;
    uint16_t row = 0, column = 0; // among the 2^level x 2^level tiles of its level
    float radius = 0;             // m, bounding radius
    float elevation = 0;          // m, mean elevation
    uint32_t visibility = Outside;
    int32_t corners[4] = {0, 0, 0, 0};
    int16_t level = 0;
    std::atomic<uint32_t> lastUse{0}; // s since 1970; queries on the reader thread stamp it too
    // Set by a caller that queries the tile outside a rendered frame (the server stamps its
    // tick counter): marks the tile in use, so the clean-up keeps it.
    uint32_t frameNumber = 0;
    void stampFrame(uint32_t frame);
    int32_t textureState = TextureNotLoaded;
    BtkMutex tileLock;            // guards the TIN data the reader thread writes

    // ---- Tile textures (GgTexture.cpp) ----
    // The tile's texture, created and requested on first use.
    GgTexture* getTexture();
    // The first tile from start upwards whose texture is loaded, or the root.
    static GgTile* nearestLoadedTexture(GgTile* start);
    // The tile whose texture to draw this one with, for a screen pixel of pixelSize (m).
    GgTile* textureTileFor(double pixelSize);
    // The tile (this or an ancestor) whose texture resolution suits the pixel size (m);
    // a pixel size of 0 counts as near.
    GgTile* textureLevelFor(double pixelSize);
    BtkRefPtr<GgTexture> texture;

protected:
    // Frustum verdict of a sphere around a point relative to the render origin, after the
    // modelview transform (0 outside, 1 inside, 2 intersecting).
    static uint32_t testSphere(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& centre, float radius);
    void touch();
    void createTexture();
    void requestTexture();

    BtkRefPtr<GgTile> parent_;
    GgTerrain* terrain_;
    float cornerElevation_ = 0;
    double firstLat_ = 0, lastLat_ = 0, firstLon_ = 0, lastLon_ = 0;
};
