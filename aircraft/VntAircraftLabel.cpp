#include "aircraft/VntAircraftLabel.h"

VntAircraftLabel::VntAircraftLabel(GngScene* scene, GngFont* font) : GngTextLabel(scene, "not set", font)
{
    hAlign = AlignCentre;
    vAlign = AlignCentre;
}

void VntAircraftLabel::setColor(const float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        colour[i] = rgba[i];
}

void VntAircraftLabel::update(double, VntAircraft*) {}
