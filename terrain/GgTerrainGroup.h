// The terrain of a scenery: its areas in the order added (a later area with the same key
// and a lower priority is dropped), their joint bounds, the one reader thread they
// share, and the ground queries the rest of the system asks (elevation, surface with a
// cached triangle, exact elevation, full detail around a point, the tile at a point).
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

#include <string>
#include <vector>

class GgDataReaderThread;
class GgTerrain;
class GgTerrainQuery;
class GgTinTile;

class GgTerrainGroup : public BtkObject
{
public:
    GgTerrainGroup();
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

    void setPixScale(double scale);
    void setTexScale(double scale);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    std::vector<BtkRefPtr<GgTerrain>> areas;
    double south = 999, west = 999, north = -999, east = -999; // degrees
    BtkRefPtr<GgDataReaderThread> readerThread;
    bool lodInDraw = true, shadowsInDraw = true;
    double pixScale = 1.0, texScale = 1.0;

private:
    std::string name_ = "(TerrainGroup)";
};
