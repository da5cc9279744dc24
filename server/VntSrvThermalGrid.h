// The grid of thermal areas laid over the scenery: which areas are near a player, how many
// thermals each holds and every thermal for a joining player. Every cell is shorter than
// 20 km on a side.
#pragma once

#include "base/BtkRefPtr.h"
#include "server/VntSrvThermalArea.h"

#include <cstdint>
#include <vector>

class VntServer;

class VntSrvThermalGrid
{
public:
    // Rows and columns for the bounds (degrees): floor(extent / 20 km) + 1 each way.
    static void cellCounts(double south, double west, double north, double east, int& rows, int& columns);
    // trunc((w / dist) * (h / dist)) for a cell of w x h metres; 0 for a spacing of 0 or below.
    static int thermalsPerCellFor(double widthM, double heightM, double thermalDistM);

    void init(VntServer* server, double south, double west, double north, double east, int rows, int columns);
    // Marks the areas near an active player and updates every area that is active or
    // still holds thermals.
    void update(float now);
    // A reference to every thermal of every area that holds thermals or is active.
    void getThermals(std::vector<BtkRefPtr<VntSrvThermal>>& out) const;
    VntSrvThermalArea* area(int row, int column) const;

    VntServer* server = nullptr;
    std::vector<BtkRefPtr<VntSrvThermalArea>> areas; // row-major
    int32_t rows = 0, columns = 0;
    double south = 9999, west = 9999, north = -9999, east = -9999; // degrees
    double cellHeight = 0, cellWidth = 0; // degrees per cell
    int32_t thermalsPerCell = 0;
    int32_t total = 0; // thermals after the last update
};
