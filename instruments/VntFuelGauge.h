// The fuel gauge: the fuel left as a fraction of the tanks' capacity on an animated
// needle; still without a mass model.
#pragma once

#include "engine/GngAnimationNode.h"
#include "instruments/VntInstrument.h"

class VntFuelGauge : public VntInstrument
{
public:
    explicit VntFuelGauge(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height);
    void update(double dt, VntFlightContext* flight) override;

private:
    BtkRefPtr<GngAnimationNode> needle_;
};
