// The trees of one tree tile (a part of a TIN tile): the class areas and class grid of its
// tree maps, the trees placed on a jittered grid and dealt at random into groups, and
// their drawing by distance (more groups nearer the eye, the last one fading in; models
// near, billboards far). Elevations come from the terrain group by group in the background.
//
// Tree-map files per TIN tile in the forest folder, records to the end of the file,
// little-endian: "trees<row 3 digits><col 3 digits>.pmap" holds
//   u16 st_row, u16 st_col, i32 P, P x { u16 code, polygon set (x lon, y lat) }
// and ".map" holds
//   u16 st_row, u16 st_col, u16 map_rows, u16 map_cols, map_rows x map_cols class bytes
// (row by row from lat0, each from lon0; 0 = no forest).
#pragma once

#include "base/BtkObject.h"
#include "base/BtkPolygonSet.h"
#include "base/BtkRandom.h"
#include "base/BtkRefPtr.h"
#include "engine/GngMatrix.h"
#include "terrain/GgTreeInstance.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class GgForestGen;
class GgTinTile;
class GngCamera;

class GgTreeTile : public BtkObject
{
public:
    struct TreeGroup
    {
        double lastEyeLat = -999.0, lastEyeLon = -999.0; // -999: geometry not computed
        std::vector<GgTreeInstance> instances;
    };
    // Which groups a distance draws: 0..full wholly, then `fading` (or -1) with alpha.
    struct Lod
    {
        int full = -1;
        int fading = -1;
        float alpha = 0.0f;
        int needed = -1; // the highest group drawn at all
    };

    GgTreeTile(GgForestGen* forest, GgTinTile* tinTile, double lat0, double lon0, double lat1, double lon1);
    ~GgTreeTile() override;

    // Reads the tree maps of a TIN tile into new tree tiles (reader thread); a TIN tile
    // without map files gets none.
    static void loadForestData(GgForestGen& forest, GgTinTile& tinTile, std::vector<BtkRefPtr<GgTreeTile>>& out);
    // The same for a TIN tile rectangle and map files given by row and column.
    static void loadForestData(GgForestGen& forest, GgTinTile* tinTile, int row, int column, double lat0,
                               double lon0, double lat1, double lon1, std::vector<BtkRefPtr<GgTreeTile>>& out);

    // Record bodies after st_row and st_col.
    bool loadPolygons(FILE* file);
    bool loadMaps(FILE* file);

    // Places the trees with the given generator (reader thread); generate() uses the
    // calling thread's placement generator.
    void generate(BtkRandom& random);
    void generate();

    // Grid points per column of a tile latDegrees high at spacing spacingM: rows + 1.
    static int gridRows(double latDegrees, double spacingM);
    static Lod lodFor(double distance, int levels, double nearM, double farM);

    int isVisible(GngCamera* camera, const GngMatrix& modelview);
    void render(GngCamera* camera, const GngMatrix& modelview, double eyeLat, double eyeLon);
    void updateGroups(int maxGroup, double eyeLat, double eyeLon);
    // Asks for the elevations of groups elevGroups + 1 .. needed when the TIN tile is
    // ready for it (render thread).
    void requestElevations(int needed);
    // Earth-centred middle of the tile at the terrain's elevation, computed once.
    void computeCentre();
    // The sphere radius (m) the visibility and distance use.
    double boundRadius() const;
    int classCodeAt(double lat, double lon) const;

    std::vector<std::pair<int32_t, BtkPolygonSet>> polygons;
    std::vector<TreeGroup> groups;
    GngMatrix tileFrame;
    double centre[3];
    std::unique_ptr<uint8_t[]> classMap;
    uint16_t mapRows = 0, mapCols = 0;
    double lat0, lon0, lat1, lon1; // degrees
    int32_t elevLevel = -1;
    int32_t elevGroups = -1;
    GgForestGen* forest;
    GgTinTile* tinTile;
    int32_t billboardCount = 0, modelCount = 0;
    int32_t rows = 0, cols = 0; // grid steps of the last generate
    int32_t droppedTrees = 0;   // placed but left over by the deal into groups
};
