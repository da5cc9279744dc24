// The forest of one terrain area: the process-wide tree settings, the configuration file
// with its tree types and forest classes, the tree models in one shared vertex array, the
// random choice of a tree type for a forest class, the instancing vertex program and the
// forest pass that draws the tree tiles the TIN tiles collected for the frame. The tree
// tiles of each TIN tile are kept here, so the TIN tile only steers them by its tree state.
//
// "forest/forest.cfg" of an area (paths relative to the forest folder):
//   texture_file = trees.png
//   tile_rows = 2                # tree tiles per TIN tile, latitude
//   tile_cols = 2                # and longitude
//   spread_range = 1.0           # jitter of each tree, +- grid spacings
//   tree_type {
//     id = 0
//     model = fir.gng
//     bb_model = fir_bb.gng
//   }
//   forest_class {
//     code = 1                   # -1 matches every code of the maps
//     tree_types = [ 0 1 ]
//     tree_prob = [ 0.6 0.3 ]    # the rest of the spots stay bare
//   }
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRandom.h"
#include "base/BtkRefPtr.h"
#include "engine/GngIndexArray.h"
#include "engine/GngState.h"
#include "engine/GngTexCoordArray.h"
#include "engine/GngVertexArray.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GgDataRequest;
class GgTerrain;
class GgTinTile;
class GgTreeTile;
class GngCamera;
class GngMatrix;
class GngScene;
class GngTexture2D;

// An ARB assembly program of one target, compiled from a file.
class ARBProgram
{
public:
    // Generates the program object and loads the file; see loaded().
    ARBProgram(uint32_t programTarget, const std::string& path);
    ~ARBProgram();
    ARBProgram(const ARBProgram&) = delete;
    ARBProgram& operator=(const ARBProgram&) = delete;

    struct Buffer
    {
        std::vector<char> bytes; // the file and a terminating zero byte
        size_t length = 0;       // without the zero byte
    };

    // False with a log line when the file cannot be read or the driver rejects it.
    bool load(const std::string& path);
    static bool readFile(const std::string& path, Buffer& buffer);
    void bind() const;
    bool loaded() const { return loaded_; }

    uint32_t id = 0;
    uint32_t target;

private:
    bool loaded_ = false;
};

class GgForestGen
{
public:
    struct ForestClass
    {
        int32_t code = -1; // -1 matches every code
        std::vector<int32_t> treeTypes;
        std::vector<double> treeProb;
    };
    using TreeTileList = std::vector<BtkRefPtr<GgTreeTile>>;

    // Process-wide settings, copied from the options before a scenery loads.
    static double treeScale;        // mean size factor of the models
    static double farDistance;      // m, no trees beyond
    static double nearDistance;     // m, all tree groups within
    static double spreadDistance;   // m, spacing of the tree grid
    static double impostorDistance; // m, billboards beyond
    static int32_t numLevels;       // tree groups per tree tile
    // Directory of the program files ("<data>/shaders/" in the simulator).
    static std::string shaderDir;

    // Draw statistics of the current frame, all areas together.
    static int32_t modelsDrawn;
    static int32_t billboardsDrawn;
    static int32_t drawRate; // thousands of trees per second of the last pass
    static int32_t statisticsFrame;

    explicit GgForestGen(GgTerrain* terrain);
    ~GgForestGen();
    GgForestGen(const GgForestGen&) = delete;
    GgForestGen& operator=(const GgForestGen&) = delete;

    // Reads "<area data dir>/forest/forest.cfg", the models, the texture and the program
    // (render thread). False with a log line when the forest cannot be used. A program
    // that cannot be read or is rejected switches the forest to drawing through the
    // modelview stack, with a log line; init still succeeds.
    bool init(GngScene* scene);
    // The same with the forest folder given (init(scene) passes the area's).
    bool initFromDirectory(GngScene* scene, const std::string& directory);
    // Appends one model file's geometry and sets the index array of type id in list.
    bool loadTreeModel(int id, std::vector<BtkRefPtr<GngIndexArray16>>& list, const std::string& path,
                       GngScene* scene);

    // A random tree type for a forest class code, -1 for none.
    int pickTreeType(int code, BtkRandom& random) const
    {
        return pickTreeTypeWith(code, [&random] { return float(random.next() / double(BtkRandom::max)); });
    }
    // The rule with any source of draws in 0..1.
    template <class Draw>
    int pickTreeTypeWith(int code, Draw&& draw) const;

    // The forest pass of the frame: draws and then releases the draw list.
    void draw(GngCamera* camera, const GngMatrix& modelview);

    // The generator of the calling thread for tree placement; never the process-wide one.
    static BtkRandom& placementRandom();

    // The tree tiles of a TIN tile (filled on the reader thread while its tree state is 1).
    TreeTileList treeTilesOf(const GgTinTile* tinTile);
    void setTreeTiles(const GgTinTile* tinTile, TreeTileList tiles);
    // The TIN tile's clean-up or release.
    void releaseTreeTiles(const GgTinTile* tinTile);
    // Puts the TIN tile's tree tiles into the draw list: all of them when the TIN tile is
    // wholly visible, else those whose own test passes.
    void addVisibleTreeTiles(GgTinTile* tinTile, GngCamera* camera, const GngMatrix& modelview);
    // A drawn TIN tile's trees for the frame: asks for its tree maps once the eye is
    // within 1.1 x the tree range, and once they are placed and the eye is within the
    // range, stamps their use and collects the visible tree tiles.
    void updateTinTile(GgTinTile* tinTile, GngCamera* camera, const GngMatrix& modelview);
    // Applies a finished tree-map or tree-elevation request (others are not the
    // forest's); false for other kinds.
    static bool applyRequest(GgDataRequest* request);

    GgTerrain* terrain;
    TreeTileList drawList;
    std::vector<ForestClass> classes;
    BtkRefPtr<GngVertexArray3f> vertices;
    BtkRefPtr<GngTexCoordArray2f> texCoords;
    std::vector<BtkRefPtr<GngIndexArray16>> models;
    std::vector<BtkRefPtr<GngIndexArray16>> billboards;
    BtkRefPtr<GngState> state;
    int32_t tileRows = 2, tileCols = 2;
    int32_t levels;
    double spreadRange = 1.0;
    double near, far, spread, impostor; // m, copies of the settings
    std::string forestDir;
    std::string texturePath;
    bool useVertexProgram = true;
    ARBProgram* program = nullptr;

private:
    void copySettings();
    bool readConfiguration(GngScene* scene, const std::string& path);
    bool loadTexture(GngScene* scene);
    void loadProgram();

    BtkMutex treeTilesLock_;
    std::map<const GgTinTile*, TreeTileList> treeTiles_;
    BtkRefPtr<GngTexture2D> texture_;
};

template <class Draw>
int GgForestGen::pickTreeTypeWith(int code, Draw&& draw) const
{
    for (const ForestClass& forestClass : classes) {
        if (forestClass.code != code && forestClass.code != -1)
            continue;
        float r = draw();
        double sum = 0;
        for (size_t j = 0; j < forestClass.treeProb.size(); ++j) {
            sum += forestClass.treeProb[j];
            if (!(r < sum))
                continue;
            if (j < forestClass.treeTypes.size() && forestClass.treeTypes[j] >= 0 &&
                size_t(forestClass.treeTypes[j]) < models.size())
                return forestClass.treeTypes[j];
        }
    }
    return -1;
}
