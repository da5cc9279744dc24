// Leaf of the terrain quadtree covering one grid cell with a triangulated mesh read level
// by level from the area's tile files: level choice by distance, the edge variants that
// meet the neighbours' levels without cracks, point queries through a cached triangle,
// and the raw vertices the reader thread fills in.
#pragma once

#include "terrain/GgLevel.h"
#include "terrain/GgTile.h"
#include "terrain/GgTileModel.h"
#include "terrain/GgTriangleGrid.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

class GgQuadTile;

class GgTinTile : public GgTile
{
public:
    enum LevelState : int32_t { NothingRequested = 0, RequestInFlight = 1, Idle = 2 };

    // Whether tiles cache their draw calls in display lists ("use_display_lists").
    static bool useDisplayLists;

    GgTinTile(GgTerrain* terrain, GgQuadTile* parent, int index);
    ~GgTinTile() override;

    bool canDelete() override;
    void updateLod(GngCamera* camera, const GngMatrix& modelview, float lodScale) override;
    bool isVisible(GngCamera* camera, const GngMatrix& modelview, float lodScale) override;
    bool query(double lat, double lon, GgTerrainQuery& query) override;
    GgTile* findLeaf(double, double) override { return this; }
    GgTile* findAtResolution(double, double, float) override { return this; }
    void cleanup(uint32_t timeLimit) override;
    bool isTin() const override { return true; }
    void render(GngCamera* camera, const GngMatrix& modelview) override;
    void testShadow(GgShadowObject* object, uint32_t visibility, int& count) override;
    void drawMap(double latMin, double lonMin, double latMax, double lonMax, int width, int height) override;
    // Deletes the display list and the index blocks' buffer objects (render thread).
    void releaseGL();

    // The level whose error suits a distance-derived allowed error d (m); -1 when even
    // level 0 is finer than needed (the tile is then not drawn).
    int chooseLevel(double allowedError) const;
    // The level whose error suits a query's maximum error.
    int levelForError(float maxError) const;

    // Edge state towards the neighbours for the current frame.
    struct Neighbours
    {
        int previousRowLevel = 0, previousColumnLevel = 0;
        bool nextRowFlag = false, nextColumnFlag = false;
    };
    Neighbours neighbours() const;
    // The groups drawLevel draws at the display level for those neighbours, in order.
    std::vector<const GgBlockGroup*> groupsToDraw(const Neighbours& n) const;
    // Draws the display level's groups for those neighbours (client arrays bound).
    // True when a group made a buffer.
    bool drawLevel(const Neighbours& n, bool mayUseBuffers = true) const;

    // Turns raw vertices of levels fromLevel..toLevel into positions and texture
    // coordinates (render thread, under the simulation lock).
    void calcVertices(int fromLevel, int toLevel);

    // Reading, on the reader thread or in a synchronous load. Byte results; -1 on broken
    // or short data, after which the tile asks for nothing more.
    bool readLevelTable(FILE* file, long offset);
    int loadLevels(FILE* file, int level);
    int readVertices(FILE* file, int lastVertex);

    // The vertex normal (north, east, down) read under the tile's lock; (0, 0, -1) for a
    // negative index or a tile without normals.
    static BtkVec3d getVertexNormal(GgTinTile* tile, int index);

    int levelCount() const { return int(levels.size()); }
    uint32_t lastVisible() const;
    // Stamps the terrain's current frame as the last one the tile was visible in.
    void markVisible();
    bool isBroken() const { return broken_.load(); }
    const std::vector<float>& positions() const { return positions_; }
    const std::vector<float>& texCoords() const { return texCoords_; }

    int8_t loadedLevel = -1;
    int8_t displayLevel = 0;
    std::vector<GgLevel> levels;
    std::vector<float> errors;     // m, level 0 coarsest
    BtkVec3d centre;               // earth-centred
    uint32_t vertexCount = 0;
    uint32_t verticesRead = 0;
    std::vector<uint16_t> latFractions, lonFractions;
    std::vector<int16_t> heights;  // m
    std::vector<int8_t> normals;   // three per vertex, x 127
    uint32_t normalBlockSize = 0;
    std::atomic<int32_t> levelState{RequestInFlight};
    int32_t treeState = 0;
    int32_t levelPosition = 0;     // file offset of the next unread level record
    int32_t vertexPosition = 0;    // file offset of the latitude fractions
    int32_t treeLastUse = 0;
    int32_t byteCount = 0;
    int32_t countedBytes = 0;      // bytes of the tile now in GgTerrain::memSize
    int32_t listBytes = 0;         // what the display list copies of the geometry (estimate)
    int32_t levelsRead = 0;        // level records read with their vertices
    uint32_t displayList = 0;
    // What the display list was compiled for.
    struct ListKey
    {
        const GgTile* textureTile = nullptr;
        int16_t displayLevel = -1;
        int8_t previousColumnLevel = -1, previousRowLevel = -1;
        uint8_t nextRowFlag = 0, nextColumnFlag = 0;
        bool operator==(const ListKey& o) const
        {
            return textureTile == o.textureTile && displayLevel == o.displayLevel &&
                   previousColumnLevel == o.previousColumnLevel && previousRowLevel == o.previousRowLevel &&
                   nextRowFlag == o.nextRowFlag && nextColumnFlag == o.nextColumnFlag;
        }
    };
    ListKey listKey;

    // What the tile holds on the heap and in GL: the object, its arrays, the usable levels'
    // index blocks, the display list and the index buffers. Render thread.
    int32_t heldBytes();
    // Brings GgTerrain::memSize up to date with heldBytes (render thread).
    void recount();

    // ---- Tile models (GgTileModelList.cpp) ----
    // Reads the tile's model list into tileModels (always true; see GgTileModelList).
    bool readTileModelList();
    // Draws the tile's models (each at most once per frame), then stamps them with frame.
    void renderTileModels(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame);
    std::vector<BtkRefPtr<GgTileModel>> tileModels; // in file order

    // The groups a query at level k searches, in order.
    std::vector<const GgBlockGroup*> queryGroups(int k) const;

private:
    bool containsPoint(int i0, int i1, int i2, int u, int v) const;
    // No edge through the point: then no other triangle of the level holds it.
    bool strictlyContainsPoint(int i0, int i1, int i2, int u, int v) const;
    void baryWeights(int i0, int i1, int i2, int u, int v, GgTerrainQuery& query) const;
    // The same from the corners' fractions at hand (xs longitude, ys latitude).
    void baryWeights(const uint16_t xs[3], const uint16_t ys[3], const int ids[3], int u, int v,
                     GgTerrainQuery& query) const;
    bool findTriangle(const GgBlockGroup& group, int u, int v, int found[3]) const;
    int tileRowInGrid() const { return row; }
    int tileColumnInGrid() const { return column; }
    void fail(const char* what);
    // Binds the tile's vertex (and, with texCoords, texture-coordinate) client arrays.
    void bindArrays(bool texCoords) const;
    void drawGeometry(GngCamera* camera, const GgTile* textureTile, const Neighbours& n);
    void drawShadows(GngCamera* camera, const GngMatrix& modelview, const Neighbours& n);

    uint32_t lastVisibleFrame_ = 0;
    std::vector<float> positions_;  // x y z relative to the centre (m)
    std::vector<float> texCoords_;  // s t over the tile
    std::vector<GgTriangleGrid> queryGrids_; // per level, built on its first query (tile lock)
    std::atomic<bool> broken_{false};
};
