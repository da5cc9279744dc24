// The yaw string on the canopy: segments that hang below 5.5 m/s and otherwise stream
// with the sideslip on the first segment and a flutter on two of the last ones. It never
// docks.
#pragma once

#include "engine/GngLinearControl.h"
#include "instruments/VntInstrument.h"

#include <vector>

class VntYawString : public VntInstrument
{
public:
    explicit VntYawString(GngScene* scene);

    // Loads the model scaled by the length and binds "yaw string 1" ... "yaw string N",
    // skipping missing ones; false only when the model cannot be read.
    bool initialize(const std::string& path, const float pos[3], double length, int segmentCount);
    void update(double dt, VntFlightContext* flight) override;

    double length = 0.1;      // m
    double flutterPhase = 0.0; // rad
    std::vector<BtkRefPtr<GngLinearControl>> segments;
};
