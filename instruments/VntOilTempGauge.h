// The oil-temperature gauge of a combustion engine: the temperature between the
// section's minimum and maximum on an animated needle.
#pragma once

#include "engine/GngAnimationNode.h"
#include "instruments/VntInstrument.h"

class VntOilTempGauge : public VntInstrument
{
public:
    explicit VntOilTempGauge(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height, double minTemp,
                    double maxTemp);
    void update(double dt, VntFlightContext* flight) override;

    double minimumTemperature = 40.0;
    double maximumTemperature = 120.0;

private:
    BtkRefPtr<GngAnimationNode> needle_;
};
