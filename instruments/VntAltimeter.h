// The altimeter: hundred, thousand and (optional) ten-thousand needles over the height
// above the aircraft's altimeter reference and the instrument's own setting, which a
// drag across the instrument changes (right reads lower).
#pragma once

#include "instruments/VntInstrument.h"

class VntAltimeter : public VntInstrument
{
public:
    explicit VntAltimeter(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height);
    void update(double dt, VntFlightContext* flight) override;
    void mousePress(int x, int y, int buttons, GngNode* hit) override;
    void mouseDrag(int x, int y, GngNode* hit) override;

    double settingOffset = 0.0; // m

private:
    BtkRefPtr<GngTransform> hundred_, thousand_, tenThousand_;
    int lastDragX_ = 0;
};
