// The magnetic compass: its card turns about the model's vertical z axis against the
// heading, so the heading stands at the lubber line.
#pragma once

#include "instruments/VntInstrument.h"

class VntCompass : public VntInstrument
{
public:
    explicit VntCompass(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double size);
    void update(double dt, VntFlightContext* flight) override;

private:
    BtkRefPtr<GngTransform> ring_;
};
