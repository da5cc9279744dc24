// One cell of the server's thermal grid: its corner, its thermals (oldest first) and
// whether a player is near enough for it to be kept filled.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "server/VntSrvThermal.h"

#include <cstdint>
#include <vector>

class VntSrvThermalGrid;

class VntSrvThermalArea : public BtkObject
{
public:
    VntSrvThermalArea(VntSrvThermalGrid* grid, int32_t row, int32_t column);

    // Drops the dead thermals and, while active, tops the area up towards its target count.
    void update(float now);
    int count() const { return int(thermals.size()); }

    bool active = false;
    bool fill = true; // set while empty: new thermals get a random age
    double south = 0, west = 0; // degrees
    int32_t row, column;
    VntSrvThermalGrid* grid;
    std::vector<BtkRefPtr<VntSrvThermal>> thermals;
};

// Places one thermal at the point of the area: on the terrain triangle there, moved up the
// slope where the ground is steeper than 5 degrees. False when no terrain was found.
bool creatThermal(VntSrvThermalArea* area, double latitude, double longitude);
