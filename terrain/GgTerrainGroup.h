// The terrain of a scenery as one scene-graph group "(TerrainGroup)": its areas in the
// order added (each also a child node; a later area with the same key and a lower
// priority is dropped), their joint bounds, the one reader thread they share, the detail
// noise program the TIN tiles draw with, the shadow objects, and the ground queries the
// rest of the system asks (elevation, surface with a cached triangle, exact elevation,
// full detail around a point, the tile at a point).
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngGroup.h"

#include <cstdint>
#include <string>
#include <vector>

class GgDataReaderThread;
class GgProgressCallback;
class GgShadowObject;
class GgTerrain;
class GgTerrainQuery;
class GgTinTile;
class GngCamera;
class GngNoiseTexture2D;
class GngProgram;

class GgTerrainGroup : public GngGroup
{
public:
    // Areas are made in the group's scene; the server's group has none and never draws.
    explicit GgTerrainGroup(GngScene* scene = nullptr);
    ~GgTerrainGroup() override;

    // Creates an area from "<name>.grd" and adds it; false when it cannot be read.
    bool addTerrain(const std::string& name, int keyLat, int keyLon, int priority);
    void addArea(GgTerrain* area, int keyLat, int keyLon, int priority);

    // The first area (in the order added) whose bounds hold the point, or null.
    GgTerrain* areaAt(double lat, double lon) const;

    // m above the sphere; DBL_MAX where no area covers the point.
    double getElevation(double lat, double lon, float maxError);
    double getElevationExact(double lat, double lon, GgTerrainQuery& query);
    bool querySurface(double lat, double lon, GgTerrainQuery& query);
    GgTinTile* loadFullDetail(double lat, double lon, int n);
    // The leaf tile at the point after loading its levels (and those of the ring of n
    // tiles around it) until their error is at most maxError; null outside every area.
    GgTinTile* findTile(double lat, double lon, float maxError, int n);
    // Loads the terrain around a point at once: the tile there at full detail with its
    // texture, then square rings of tiles out to radius (m) as the camera would see them
    // from the point, until memSize reaches geometryBudget (bytes); textures only while the
    // scene's texture manager uses less than textureBudget (bytes). Tells progress after
    // every tile. The tile at the point, or null where no area has one.
    GgTinTile* prefetchArea(double lat, double lon, int32_t geometryBudget, int32_t textureBudget, double radius,
                            GngCamera* camera, GgProgressCallback* progress);

    void setPixScale(double scale);
    void setTexScale(double scale);

    // Builds the noise texture and the program of "noise_vertex.glsl" and
    // "noise_fragment.glsl" from the shader folder (default: the data folder's
    // "shaders"), render thread, once. False, with a log line and no program kept, when
    // noise is off, GLSL is missing, or a shader cannot be read, compiled or linked: the
    // terrain then draws without noise.
    bool initNoiseShader();
    bool initNoiseShader(const std::string& shaderDirectory);

    // Shadow objects go to the group and every area; areas added later copy the list.
    void addShadowObject(GgShadowObject* object);
    void removeShadowObject(GgShadowObject* object);

    // The areas' bounds follow the render origin.
    bool cullTest(GngCamera* camera, const GngMatrix& modelview) override;

    std::vector<BtkRefPtr<GgTerrain>> areas;
    double south = 999, west = 999, north = -999, east = -999; // degrees
    BtkRefPtr<GgDataReaderThread> readerThread;
    bool lodInDraw = true, shadowsInDraw = true;
    double pixScale = 1.0, texScale = 1.0;
    BtkRefPtr<GngNoiseTexture2D> noiseTexture;
    BtkRefPtr<GngProgram> noiseProgram;
    std::vector<BtkRefPtr<GgShadowObject>> shadowObjects;
};
