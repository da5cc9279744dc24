// One runway of an airfield as "airports.dat" gives it: the launcher places a ground start
// at its threshold and uses its length as the winch cable length.
#pragma once

#include <QString>

struct Runway
{
    QString id;             // "36"; the airfield panel lists it as "RWY 36"
    double lat = 0, lon = 0; // degrees, the start point
    double hdg = 0;          // degrees true
    double length = 0;       // m
    double width = 0;        // m
};
