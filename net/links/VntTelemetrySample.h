// The player aircraft's values that the UDP telemetry output sends, taken once per update
// so the formats can be built and checked without a running flight.
#pragma once

#include "base/BtkVec3d.h"
#include "flight/VntQuaternion.h"

#include <cstdint>

class VntAircraftBase;
class VntAircraftState;
class VntAtmosphere;

struct VntTelemetrySample
{
    uint32_t clockMs = 0;            // simulation clock, ms since midnight
    double latitude = 0, longitude = 0; // deg
    double altitude = 0;             // m
    double terrainElevation = 0;     // m, under the aircraft
    double altimeterReference = 0;   // m, the field's elevation when the altimeter is zeroed there
    double roll = 0, pitch = 0, heading = 0; // rad
    double compassHeading = 0;       // deg
    double turnRate = 0;             // deg/s
    BtkVec3d bodyRates;              // rad/s
    BtkVec3d bodyVelocity;           // m/s
    BtkVec3d airVelocity;            // m/s, body axes
    BtkVec3d bodyAcceleration;       // m/s^2
    BtkVec3d specificForce;          // m/s^2, body axes, what an accelerometer reads
    BtkVec3d loadFactor;             // g, body axes
    double airspeed = 0;             // m/s
    double alpha = 0, beta = 0;      // rad
    double vario = 0;                // m/s, total energy
    double nettoVario = 0;           // m/s
    double averageVario = 0;         // m/s
    double climbRate = 0;            // m/s, up positive
    VntQuaternion attitude;
    int radioChannel = 0;
    double pressure = 101325;        // Pa
    double density = 1.225;          // kg/m^3
    double temperature = 15;         // degC

    // Fills what the state and the atmosphere know; atmosphere may be null (standard values
    // stay). The netto vario is the air mass's own climb at the aircraft. The specific
    // force and load factor come from the aircraft; the altimeter reference and the radio
    // channel from the aircraft and the flight screen.
    void takeState(const VntAircraftState& state, VntAtmosphere* atmosphere);
    // takeState, and the load factor with the specific force along it from the aircraft.
    void takeAircraft(const VntAircraftBase& aircraft, VntAtmosphere* atmosphere);
};
