// The 3D model of the launch winch, standing on the ground in the local north-east-down
// frame of its place, with the point where the cable leaves it (model coordinates) and an
// optional shadow drawn once.
#pragma once

#include "terrain/GgGeoGfxNode.h"

#include <string>

class VntFlightContext;

class VntWinchVisual : public GgGeoGfxNode
{
public:
    explicit VntWinchVisual(GngScene* scene);
    ~VntWinchVisual() override;

    // Reads the model name from the data folder's "models" (textures from "textures");
    // false with a message when there is none.
    bool initialize(const std::string& name, VntFlightContext* flight);

    double cablePosition[3] = {0.0, 0.0, 0.0}; // m, model coordinates of the cable exit
};
