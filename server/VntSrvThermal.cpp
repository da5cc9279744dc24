/*
 * Holds one thermal's values and copies them into the network struct that writeThermal puts into
 * the message.
 */
#include "server/VntSrvThermal.h"

#include "net/protocol/VntNetFlight.h"

// The lifetime comes before the birth here, the reverse of the field order; all are floats, so a
// swapped pair would still compile.
VntSrvThermal::VntSrvThermal(float lat, float lon, float foot, float top, float r, float lift, float second,
                             float lifetime, float born)
    : latitude(lat), longitude(lon), base(foot), radius(r), strength(lift), extra(second), height(top), birth(born),
      life(lifetime)
{
}

void VntSrvThermal::write(VntNetMessage& message) const
{
    VntNetThermal t;
    t.latitude = latitude;
    t.longitude = longitude;
    t.base = base;
    t.height = height;
    t.radius = radius;
    t.strength = strength;
    t.extra = extra;
    t.lifetime = life;
    t.birthTime = birth;
    writeThermal(message, t);
}
