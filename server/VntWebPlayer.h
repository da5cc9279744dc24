// One player as the web status feed reports it: copied from the player table by the main
// thread under the update thread's lock, posted by the update thread.
#pragma once

#include <cstdint>
#include <string>

struct VntWebPlayer
{
    int32_t id = -1; // the web service's, -1 until it returned one
    std::string name, nick, aircraft, registration, competitionId;
    bool crashed = false, onGround = false, idle = false, finished = false;
    int32_t altitude = 0;  // m, truncated
    int32_t heading = 0;   // degrees, the track truncated
    float speed = 0;       // m/s over the ground
    int32_t taskTime = 0;  // s, truncated
    float latitude = 0, longitude = 0; // degrees
    float taskDistance = 0; // km
};
