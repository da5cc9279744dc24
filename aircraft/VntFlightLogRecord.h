// One record of an aircraft's flight log: 52 bytes, little-endian, packed, written twice a
// second of simulated time. The check value is a constant, not a sum: a record with any
// other value is refused.
//
//   offset  0  float32 time of day (s)       28  float32 roll, pitch, heading (degrees)
//           4  float64 latitude, longitude   40  int8 elevator (with trim), aileron, rudder x 127
//             (degrees), altitude (m)        43  uint8 flaps, throttle, airbrakes, water x 255, spare
//                                            48  uint16 flags   50  int16 check value 12345
#pragma once

#include <cstdint>

class VntAircraftControls;

struct VntFlightLogRecord
{
    enum Flags : uint16_t {
        ENGINE_RUNNING = 1,
        TOW_ATTACHED = 2,
        WINCH_ATTACHED = 4,
        GEAR_DOWN = 8,
        THERMAL_VISUALS = 16,
        ENGINE_EXTENDED = 32,
        WATER_VALVE_OPEN = 64,
    };
    static constexpr int size = 52;          // bytes
    static constexpr int16_t checkValue = 12345;

    float time = 0;         // s of the day on the simulation clock
    double latitude = 0;    // degrees, north positive
    double longitude = 0;   // degrees, east positive
    double altitude = 0;    // m
    float roll = 0;         // degrees
    float pitch = 0;        // degrees
    float heading = 0;      // degrees, 0..360
    int8_t elevator = 0;    // (elevator + trim, limited to -1..1) x 127
    int8_t aileron = 0;     // x 127
    int8_t rudder = 0;      // x 127
    uint8_t flaps = 0;      // lever x 255
    uint8_t throttle = 0;   // x 255
    uint8_t airbrakes = 0;  // x 255
    uint8_t water = 0;      // water mass / capacity x 255
    uint8_t spare = 0;
    uint16_t flags = 0;
    int16_t checksum = checkValue;

    // The control bytes and the gear, engine-extended and water-valve flags; all 0 without
    // a controls record.
    void setControls(const VntAircraftControls* controls);
    // Water mass over capacity; 0 without capacity.
    void setWater(double massKg, double capacityKg);

    // Finite values, a time of day within a day and a half, latitude within +-90 and
    // longitude within +-180 degrees: a damaged log's record fails.
    bool isPlausible() const;

    void encode(uint8_t* bytes) const;
    void decode(const uint8_t* bytes);
};
