/*
 * Lays a grid of thermal areas over the scenery and keeps the cells near players filled.
 * cellCounts and thermalsPerCellFor work out the sizes; init stores the bounds, builds the areas
 * and sets how many thermals each is to hold. update then marks the areas near a player and lets
 * them drop and add thermals. init must come first, as it sets the server, the cell sizes and the
 * areas that update reads.
 */
#include "server/VntSrvThermalGrid.h"

#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "server/VntServer.h"

#include <cmath>
#include <iostream>

namespace {
constexpr double maxCellM = 20000; // every cell shorter than this on a side
constexpr double degreesPerMetre = 360 / 40074155.889191404;
constexpr double degToRad = M_PI / 180;
} // namespace

void VntSrvThermalGrid::cellCounts(double s, double w, double n, double e, int& rowCount, int& columnCount)
{
    const double mid = (s + n) / 2;
    const double northSouth = surfaceDistance(s, w, n, w); // m
    const double eastWest = surfaceDistance(mid, w, mid, e); // m
    logPrintf(LOG_DEBUG, "Total area: %.1f km NS, %.1f km EW", northSouth / 1000, eastWest / 1000);
    // 50 km give 3 rows of 16.7 km, and exactly 40 km also give 3, so a row stays below 20 km. An
    // extent of 0 still gives 1.
    rowCount = 1 + int(northSouth / maxCellM);
    columnCount = 1 + int(eastWest / maxCellM);
    logPrintf(LOG_DEBUG, "Cell size: %lf x %lf", northSouth / rowCount, eastWest / columnCount);
    logPrintf(LOG_DEBUG, "Thermal grid: %d x %d", rowCount, columnCount);
}

int VntSrvThermalGrid::thermalsPerCellFor(double widthM, double heightM, double thermalDistM)
{
    // Written as a negation so that a NaN spacing also gives 0.
    if (!(thermalDistM > 0))
        return 0;
    // Only the product is cut: 15000 x 12000 m at a spacing of 4000 m gives 3.75 * 3 = 11.25, so
    // 11. A value too large for int is capped, as the cast would be undefined.
    const double count = (widthM / thermalDistM) * (heightM / thermalDistM);
    return count < 2147483647.0 ? int(count) : 2147483647;
}

void VntSrvThermalGrid::init(VntServer* owner, double s, double w, double n, double e, int rowCount, int columnCount)
{
    server = owner;
    south = s;
    west = w;
    north = n;
    east = e;
    rows = rowCount;
    columns = columnCount;
    // Must be set before the areas are made, since their constructor reads the cell sizes and the
    // south-west corner from this grid.
    cellHeight = (north - south) / rows;
    cellWidth = (east - west) / columns;
    areas.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            areas.push_back(new VntSrvThermalArea(this, r, c));

    const double mid = (south + north) / 2;
    // A degree of longitude shrinks with the cosine of the latitude, and the middle latitude
    // stands for every row: at 60 degrees, a cell 0.2 degrees wide measures about 11.1 km.
    const double widthM = std::cos(mid * degToRad) * cellWidth / degreesPerMetre;
    const double heightM = cellHeight / degreesPerMetre;
    std::cerr << "w = " << widthM << ", h = " << heightM << "\n";
    const double dist = server->situation.thermal_dist;
    thermalsPerCell = thermalsPerCellFor(widthM, heightM, dist);
    if (!(dist > 0))
        logPrintf(LOG_ERROR, "thermal_dist = %f is not above 0: the server makes no thermals", dist);
    std::cerr << "thermal dist. = " << dist << "\n# thermals/cell = " << thermalsPerCell << "\n";
}

VntSrvThermalArea* VntSrvThermalGrid::area(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    return areas[size_t(row * columns + column)].get();
}

void VntSrvThermalGrid::update(float now)
{
    const double radius = server->situation.thermal_area * 1000; // m
    logPrintf(LOG_DEBUG, "Checking thermal grid, radius = %f", radius);
    int activeCount = 0;
    // The flags are all set before the first area is updated, because placing a thermal runs a
    // nested server tick. The distance is taken from the cell's centre; with no player found the
    // area is inactive.
    for (auto& a : areas) {
        double distance = 0;
        const VntSrvPlayer* nearest =
            server->nearestPlayer(a->south + cellHeight * 0.5, a->west + cellWidth * 0.5, distance);
        a->active = nearest && radius > distance;
        if (a->active)
            ++activeCount;
    }
    logPrintf(LOG_DEBUG, "Thermals: Active areas: %d, max thermals: %d", activeCount, activeCount * thermalsPerCell);
    total = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        // Held by reference: the nested ticks of a fill never free an area, but keep it safe.
        BtkRefPtr<VntSrvThermalArea> a = areas[i];
        // An inactive area is still updated until its last thermal has died, but gets no new ones.
        if (a->count() > 0 || a->active) {
            a->update(now);
            total += a->count();
        }
    }
    logPrintf(LOG_DEBUG, "Update thermals done: %d thermals", total);
}

void VntSrvThermalGrid::getThermals(std::vector<BtkRefPtr<VntSrvThermal>>& out) const
{
    // Appends to out without clearing it.
    for (const auto& a : areas)
        if (a->count() > 0 || a->active)
            out.insert(out.end(), a->thermals.begin(), a->thermals.end());
}
