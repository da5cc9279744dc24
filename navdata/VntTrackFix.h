// One recorded point of an aircraft's track, in time order in the aircraft's fix vector;
// the task rules read it.
#pragma once

#include <cstdint>

struct VntTrackFix
{
    enum Flags : uint16_t {
        ON_GROUND = 1,     // at rest on the ground
        ON_AEROTOW = 2,    // ignored by the task rules
        ENGINE_RUNNING = 4
    };

    float time = 0;  // s, time of day on the simulation clock
    double lat = 0;  // degrees
    double lon = 0;  // degrees
    double alt = 0;  // m above sea level
    uint16_t flags = 0;
};
