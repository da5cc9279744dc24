// The attitude indicator: the pitch node slides along its z axis with the limited pitch,
// the roll node turns about x against the roll.
#pragma once

#include "instruments/VntInstrument.h"

class VntAttitudeIndicator : public VntInstrument
{
public:
    explicit VntAttitudeIndicator(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height);
    void update(double dt, VntFlightContext* flight) override;

    double minimumPitch = -30.0; // degrees
    double maximumPitch = 30.0;
    double pitchScale = 0.3; // model units per radian of pitch

private:
    BtkRefPtr<GngTransform> pitch_, roll_;
};
