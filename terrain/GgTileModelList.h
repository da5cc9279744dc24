// Reader of a TIN tile's tile-model list ("<dataDir>/models/tmRRRCCC.dat", row counted
// from the south and column from the west, three digits each). Blocks place models:
//
//   model {
//     id = 3                  # required, >= 0; the first placement of an id wins
//     file = windsock.gng     # below <dataDir>/models/
//     coosys = surface        # local north-east-down axes; default: earth-centred
//     lat = 47.09
//     lon = 10.145
//     alt = 2                 # m above the sphere, or above the ground with rel_gnd
//     rx = 0  ry = 0  rz = 90 # degrees, one per line
//     rel_gnd = true
//   }
#pragma once

#include "base/BtkRefPtr.h"
#include "terrain/GgTileModel.h"

#include <string>
#include <vector>

class GgTerrain;

namespace GgTileModelList {

// The list file of the tile at a grid row and column.
std::string fileName(const GgTerrain& area, int row, int column);

// Loads the models the file names into the area and appends them to models in file
// order. A missing file gives nothing and no message.
void read(GgTerrain& area, const std::string& path, std::vector<BtkRefPtr<GgTileModel>>& models);

} // namespace GgTileModelList
