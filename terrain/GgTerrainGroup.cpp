#include "terrain/GgTerrainGroup.h"

#include "base/BtkLogger.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"

#include <algorithm>
#include <cfloat>

GgTerrainGroup::GgTerrainGroup() : readerThread(new GgDataReaderThread()) {}

GgTerrainGroup::~GgTerrainGroup()
{
    areas.clear(); // each area withdraws its reader from the thread as it goes
    readerThread.reset();
}

bool GgTerrainGroup::addTerrain(const std::string& name, int keyLat, int keyLon, int priority)
{
    BtkRefPtr<GgTerrain> area = new GgTerrain();
    logDebug() << "Initialize " << name;
    if (!area->init(name, readerThread.get()))
        return false;
    addArea(area.get(), keyLat, keyLon, priority);
    return true;
}

void GgTerrainGroup::addArea(GgTerrain* area, int keyLat, int keyLon, int priority)
{
    for (const auto& existing : areas)
        if (existing->keyLat == keyLat && existing->keyLon == keyLon) {
            if (existing->priority > priority)
                return;
            break;
        }
    area->pixScale = pixScale;
    area->texScale = texScale;
    area->lodInDraw = lodInDraw;
    area->shadowsInDraw = shadowsInDraw;
    area->keyLat = keyLat;
    area->keyLon = keyLon;
    area->priority = priority;
    areas.push_back(area);
    south = west = 999;
    north = east = -999;
    for (const auto& a : areas) {
        south = std::min(south, a->lat0);
        west = std::min(west, a->lon0);
        north = std::max(north, a->lat1);
        east = std::max(east, a->lon1);
    }
    area->group = this;
}

GgTerrain* GgTerrainGroup::areaAt(double lat, double lon) const
{
    for (const auto& area : areas)
        if (area->covers(lat, lon))
            return area.get();
    return nullptr;
}

double GgTerrainGroup::getElevation(double lat, double lon, float maxError)
{
    GgTerrain* area = areaAt(lat, lon);
    return area ? area->getElevation(lat, lon, maxError) : DBL_MAX;
}

bool GgTerrainGroup::querySurface(double lat, double lon, GgTerrainQuery& query)
{
    if (query.tile && query.tile->query(lat, lon, query))
        return true;
    query.tile.reset();
    GgTerrain* area = areaAt(lat, lon);
    return area && area->query(lat, lon, query);
}

double GgTerrainGroup::getElevationExact(double lat, double lon, GgTerrainQuery& query)
{
    GgTerrain* area = areaAt(lat, lon);
    if (!area)
        return DBL_MAX;
    area->query(lat, lon, query);
    if (query.maxError < query.error) {
        area->refineToError(lat, lon, query.maxError, 0);
        area->query(lat, lon, query);
    }
    return query.elevation;
}

GgTinTile* GgTerrainGroup::loadFullDetail(double lat, double lon, int n)
{
    GgTerrain* area = areaAt(lat, lon);
    return area ? area->loadFullDetail(lat, lon, n) : nullptr;
}

GgTinTile* GgTerrainGroup::findTile(double lat, double lon, float maxError, int n)
{
    GgTerrain* area = areaAt(lat, lon);
    return area ? area->refineToError(lat, lon, maxError, n) : nullptr;
}

void GgTerrainGroup::setPixScale(double scale)
{
    pixScale = scale;
    for (auto& area : areas)
        area->pixScale = scale;
}

void GgTerrainGroup::setTexScale(double scale)
{
    texScale = scale;
    for (auto& area : areas)
        area->texScale = scale;
}
