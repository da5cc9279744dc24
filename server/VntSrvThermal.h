// One thermal of the server's shared field: where it stands, how strong and wide it is and
// when it was born and dies. Areas and players' pending lists share it by reference.
#pragma once

#include "base/BtkObject.h"

class VntNetMessage;

class VntSrvThermal : public BtkObject
{
public:
    VntSrvThermal(float latitude, float longitude, float base, float height, float radius, float strength, float extra,
                  float life, float birth);

    // Dead from birth + life on (the sum in float, as the simulators see it).
    bool isDead(float now) const { return now >= birth + life; }
    float remaining(float now) const { return birth + life - now; } // s
    // Appends the THERMAL message.
    void write(VntNetMessage& message) const;

    float latitude, longitude; // degrees
    float base;                // m above sea level, the thermal's foot
    float radius;              // m
    float strength;            // m/s
    float extra;               // m/s, the second lift parameter, passed on unchanged
    float height;              // m
    float birth;               // s of the day on the server clock; may lie in the past
    float life;                // s
};
