// One seat, water tank, fuel tank or fixed mass of an aircraft, as "mass.dat" gives it.
// A plain record: the options panel works on copies.
#pragma once

#include <QString>

class MassSlider;

struct LoadStation
{
    // Read and kept; the launcher uses it nowhere else.
    double position[3] = {0.0, 0.0, 0.0};
    // Key by which the user's own values are matched.
    QString name;
    // The panel's control for this station; null in the aircraft's own lists.
    MassSlider* slider = nullptr;
    // kg for seats and fixed masses, litres for water and fuel (added up as kg).
    double level = 0.0;
    double min = 0.0;
    double max = 0.0;
};
