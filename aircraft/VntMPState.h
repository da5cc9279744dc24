// One state of another player's aircraft as the multiplayer client decodes it from an
// aircraft-state message: where it was at a server time, how it moved and what its pilot
// had set.
#pragma once

#include "base/BtkVec3d.h"

#include <cstdint>

struct VntMPState
{
    double time = -999.0; // s, server time of day; below 0: none
    double lat = 0.0, lon = 0.0, alt = 0.0;       // deg, deg, m
    double roll = 0.0, pitch = 0.0, heading = 0.0; // rad
    BtkVec3d velocity;            // m/s, local north-east-down
    BtkVec3d rates;               // rad/s, body p, q, r
    BtkVec3d acceleration;        // m/s^2, local
    BtkVec3d angularAcceleration; // rad/s^2, body
    float aileron = 0.0f, elevator = 0.0f, rudder = 0.0f; // -1..1
    float flaps = 0.0f;     // 0..1, lever
    float throttle = 0.0f;  // 0..1
    float airbrakes = 0.0f; // 0..1, lever
    float spare = 0.0f;     // carried by the message, not shown
    bool gearDown = true;
    bool waterValveOpen = false;
    bool canopyOpen = false;
    bool towHookEngaged = false;

    // Every number finite and the position on the earth; a state that is not is never shown.
    bool isPlausible() const;
};
