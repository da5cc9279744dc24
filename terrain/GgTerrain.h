// One terrain area: a latitude/longitude rectangle covered by the regular grid of its
// grid file ("<name>.grd"), the quadtree of tiles over it, its TIN tiles (when "<name>.idx"
// and "<name>.tin" exist), its data reader, and the process-wide terrain switches.
// Texture list file "<name>.tex" (text, "key = value" lines):
//   path = tiles/tex_%d_%03d_%03d.dds   (level, row, column: exactly three integer fields)
//   format = DXT1
//   size = 256
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "base/BtkTimer.h"
#include "base/BtkVec3d.h"
#include "engine/GngRenderNode.h"
#include "engine/GngState.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTileModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GgDataReader;
class GgDataReaderThread;
class GgDataRequest;
class GgForestGen;
class GgQuadTile;
class GgShadowObject;
class GgTerrainGroup;
class GgTile;
class GgTinTile;
class GngCamera;
class GngMatrix;
class GngScene;

class GgTerrain : public GngRenderNode
{
public:
    // One grid vertex (24 bytes): position relative to the area origin, elevation above
    // the sphere, and the refinement radius and error of the tile centred on it.
    struct Vertex
    {
        float x = 0, y = 0, z = 0; // m
        float elevation = 0;       // m
        float radius = 0;          // m
        float error = 0;           // m
    };

    // Process-wide settings, copied from the options before a scenery loads.
    static int32_t memSize;      // bytes of terrain geometry in memory
    static int32_t memLimit;     // bytes, "terrain_cache_size"
    static int32_t cleanupCount; // tiles visited by the last clean-up
    static bool texturesOn;      // "terrain_textures"; no area changes it
    static bool useForest;       // "use_forest"
    static bool drawForest;
    static bool useNoise;        // "terrain_noise"
    static bool useFbo;          // "use_fbo"
    static BtkVec3d eyePoint;    // earth-centred, set every frame

    // The server's mode: no textures, forest, noise or frame buffers, so nothing on its
    // path uploads a texture or calls GL. Clears the four render switches.
    static void setGeometryOnly();
    static bool geometryOnly() { return !texturesOn && !useForest && !useNoise && !useFbo; }

    // Wall clock of the tiles' last use and of the clean-up: seconds since 1970. Tests
    // replace it to age tiles without waiting.
    static std::function<uint32_t()> clock;
    static uint32_t now() { return clock(); }

    // The scene gives the area its frame number and the texture manager its textures and
    // models register with; an area without one (the server's) never draws.
    explicit GgTerrain(GngScene* scene = nullptr);
    ~GgTerrain() override;
    void setScene(GngScene* scene) { scene_ = scene; }

    // Reads "<name>.grd" (and the tile files and texture list beside it); false with a log
    // line when the grid is missing or broken. Without a thread the area gets its own.
    bool init(const std::string& name, GgDataReaderThread* readerThread);

    // Per-frame step: hands new requests to the reader thread and applies at most one
    // finished request.
    void processFinishedRequest();
    // Periodic release of tiles not used for a while (checked at most every 20 s).
    void cleanup();
    int numPendingRequests() const;
    int numFinishedRequests() const;

    // The level-of-detail update for a view (eye from the inverse modelview).
    void prepare(GngCamera* camera, const GngMatrix& modelview);

    // Queries (m above the sphere; DBL_MAX when no tile answers).
    double getElevation(double lat, double lon, float maxError);
    bool query(double lat, double lon, GgTerrainQuery& query);
    bool covers(double lat, double lon) const { return lat >= lat0 && lat <= lat1 && lon >= lon0 && lon <= lon1; }

    // Synchronous loads (under the reader thread's lock).
    void loadAllLevels(GgTinTile* tile);
    void loadLevelsForError(GgTinTile* tile, float maxError);
    GgTinTile* refineToError(double lat, double lon, float maxError, int n);
    GgTinTile* loadFullDetail(double lat, double lon, int n);
    // Prefetch of one tile for a view from the point (lat, lon in degrees): its levels for
    // the tile's screen error, and the texture whose texels match its screen pixels (or the
    // nearest ancestor's that exists). Without a camera the tile counts as near. Geometry-
    // only and untextured areas load no texture.
    void prefetchTile(GgTinTile* tile, double lat, double lon, GngCamera* camera);
    void prefetchTexture(GgTile* tile, double lat, double lon, GngCamera* camera);

    // Applies a finished or taken-back tile-level request to its tile.
    void applyTileRequest(GgDataRequest* request);

    // Grid access.
    const Vertex& vertex(int index) const { return vertices[size_t(index)]; }
    double rowLatitude(int row) const { return lat0 + row * dlat; }
    double columnLongitude(int column) const { return lon0 + column * dlon; }
    int vertexRow(int index) const { return index / vertexCols; }
    int vertexColumn(int index) const { return index % vertexCols; }
    BtkVec3d vertexPosition(int index) const;        // earth-centred, absolute
    bool isActive(int index, float lodScale) const;  // refinement test of one grid vertex
    bool hasNormals() const { return hasNormals_; }
    bool hasTextures() const { return texturesValid_; }

    GgQuadTile* rootTile() const { return root_.get(); }
    GgDataReader* dataReader() const { return reader.get(); }
    GgTinTile*& tinTileAt(int row, int column) { return tinTiles[size_t(row) * size_t(cols) + size_t(column)]; }
    GgTinTile* tinTileAtOrNull(int row, int column) const;

    // The view's frame number, which visibility and neighbour tests compare.
    uint32_t frameNumber = 0;

    GgTerrainGroup* group = nullptr;
    int32_t keyLat = 0, keyLon = 0, priority = 0;
    GgTerrainQuery ownQuery{0.0f};
    BtkRefPtr<GgDataReader> reader;
    BtkRefPtr<GgDataReaderThread> readerThread;
    double pixScale = 1.0;
    double textureHalfSize = 0; // texels
    double texScale = 1.0;
    BtkVec3d origin;            // earth-centred area centre at sea level
    std::string dataDir = "./";
    std::string texturePath;    // printf pattern of level, row, column
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0, dlat = 0, dlon = 0; // degrees
    int32_t rows = 0, cols = 0, vertexRows = 0, vertexCols = 0;
    double halfSpacing = 0;     // m
    uint32_t levels = 0;
    uint16_t versionMajor = 0, versionMinor = 0;
    bool lodInDraw = true, shadowsInDraw = true;
    bool hasTin = false;
    std::vector<Vertex> vertices;
    std::vector<GgTinTile*> tinTiles;

    // Reads a texture list; false (with the messages on standard error) when it has no
    // usable path or size. Public for the tests of the path pattern rule.
    bool readTextureList(const std::string& path);
    // Whether a file-name pattern takes exactly three integers and nothing else.
    static bool isTexturePathPattern(const std::string& pattern);

    // ---- Tile textures and tile models (GgTexture.cpp, GgTileModel.cpp) ----
    // Uploads a finished texture request's picture, or marks the texture missing.
    void applyTextureRequest(GgDataRequest* request);
    // The model of an id, loaded and placed on its first naming (later ones get it as is);
    // null when its file cannot be read. Angles in degrees, alt in m; coosys 1 earth-
    // centred axes, 2 the local north-east-down frame. Runs on the reader thread too, so it
    // asks the terrain nothing: a model relative to the ground stands at alt above the
    // sphere until seatTileModel puts it on the ground.
    // Puts a model relative to the ground onto the finest ground loaded under it (render
    // thread); others stay where they are.
    void seatTileModel(GgTileModel& model);
    BtkRefPtr<GgTileModel> loadTileModel(int id, const std::string& file, double lat, double lon, double alt,
                                         double rx, double ry, double rz, bool relGnd, int coosys);
    // Whether TIN tiles read their tile-model lists (on; nothing clears it).
    static bool useTileModels;
    std::map<int32_t, BtkRefPtr<GgTileModel>> tileModels;
    BtkRefPtr<GgTileModelFactory> tileModelFactory;

    // ---- Forest (GgTerrainForest.cpp) ----
    // Creates the area's forest when useForest is on, the GL can draw it and
    // "<dataDir>/forest/forest.cfg" exists; hands it to the reader only when it works.
    void initForest();
    // The forest pass after the area's tiles, when the area has a forest and drawForest.
    void drawTrees(GngCamera* camera, const GngMatrix& modelview);
    // Applies a finished tree-map or tree-elevation request.
    void applyForestRequest(GgDataRequest* request);
    // Null when the area has no working forest. Declared before the root tile, so it
    // outlives the tiles, whose release hands their tree tiles back to it.
    std::unique_ptr<GgForestGen> forest; // complete where the area is made and destroyed

    // ---- Drawing (GgTerrainDraw.cpp) ----
    // The render traversal's call: the area's own level-of-detail update and shadow pass
    // when it does them itself, the frame's finished request, then its tiles at the levels
    // chosen, textured when texturesOn and the area has textures, and the clean-up check.
    void draw(GngCamera* camera, const GngMatrix& modelview) override;
    // A sphere around the grid's middle vertex, relative to the render origin, holding every
    // vertex of the area.
    void computeBound() override;
    // Marks the bound stale when the render origin has moved since it was computed.
    bool cullTest(GngCamera* camera, const GngMatrix& modelview) override;
    // Renders the shadow maps of the active shadow objects that fall on visible tiles.
    void updateShadows();
    // The area's textures into the current projection of longitude (x) and latitude (y),
    // degrees, for a map of width x height pixels.
    void drawMap(double latMin, double lonMin, double latMax, double lonMax, int width, int height);
    // Removes the first entry equal to the object, keeping the others' order.
    void removeShadowObject(GgShadowObject* object);
    // Whether tiles are drawn with their textures now.
    bool texturing() const { return texturesOn && texturesValid_; }
    // The blended passes of the tiles (shadows): fog and multisampling off, alpha blending
    // and an alpha test above 0.
    BtkRefPtr<GngState> tileState;
    std::vector<BtkRefPtr<GgShadowObject>> shadowObjects;
    // The client arrays the tiles draw from: vertex and unit 0 texture coordinates on,
    // normals and colours off, with the state cache forgetting what it had bound.
    void beginTileArrays();
    void endTileArrays();

private:
    bool readGrid(const std::string& name);
    void buildTileState();
    void applyFinished(GgDataRequest* request);
    // Loads a tile's levels up to `level` under the reader thread's lock and applies them.
    void loadAndApply(GgTinTile* tile, int level);

    uint32_t lastCleanup_ = 0; // s since 1970, on the terrain clock
    BtkRefPtr<GgQuadTile> root_;
    bool hasNormals_ = false;
    bool texturesValid_ = false;
    BtkVec3d boundOrigin_; // render origin the bound was computed for
    float boundRadius_ = 0; // m, from the area's middle vertex
};
