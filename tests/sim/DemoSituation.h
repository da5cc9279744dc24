#pragma once
// The demo glider 300 m over the demo valley by its airfield, heading 020 at 25 m/s: the
// situation the flight-screen GL tests fly.
#include "navdata/VntSituation.h"

inline VntSituation demoGliderSituation()
{
    VntSituation situation;
    situation.aircraftId = "vt-trainer";
    situation.terrainId = "demo";
    situation.latitude = 47.0898;
    situation.longitude = 10.1649;
    situation.altitude = 300;
    situation.altitudeRef = VntSituation::AGL;
    situation.yaw = 20;
    situation.speed = 25;
    return situation;
}
