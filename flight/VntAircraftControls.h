// Stand-in for the aircraft's control record until the controls land: only the inputs the
// gear parts, mass elements, speed polar, aero models and engines read, with their names, ranges and defaults.
#pragma once

#include <cstdint>
#include <vector>

class VntAircraftControls
{
public:
    bool gearDown = true;   // landing gear extended
    int32_t waterValve = 0; // water ballast valve index, 0 = closed
    double aileron = 0.0;   // -1..1
    double elevator = 0.0;  // -1..1; the effective elevator is elevator + trim, limited
    double rudder = 0.0;    // -1..1
    double pedals = 0.0;    // -1..1, the pilot's pedal input
    bool hasFlapNotches = false;
    int32_t flapNotch = 0;      // 0..flapNotchCount - 1
    int32_t flapNotchCount = 0;
    std::vector<std::vector<double>> flapDeflections; // per flap group, one deflection per notch
    double wheelbrakes = 0.0; // 0..1
    bool parkBrake = false;   // gear parts brake fully while set
    double trim = 0.0;        // -1..1
    float macCready = 0.0f;   // m/s, >= 0
    double throttle = 0.0;    // 0..1
    int32_t fuelValve = 1;    // fuel valve position, 0..fuelValveMax + 1 (all tanks)
    int32_t fuelValveMax = 0; // highest fuel tank valve index
    // Read by the aero models and the engines.
    double flaps = 0.0;       // flap lever position
    double airbrakes = 0.0;   // 0..1
    double propPitch = 0.0;   // propeller pitch lever, 0..1
    double mixture = 1.0;     // 0..1
    double turbo = 0.0;       // 0..1
    double propBrake = 0.0;   // 0..1
    bool propStop = false;
    bool decompression = false; // held
    bool mainSwitch = true;
    bool ignition = true;
    bool engineStart = false; // starter, held
    int32_t magnetos = 3;     // 0..3
};
