#include "aircraft/VntFlightLogRecord.h"

#include "flight/VntAircraftControls.h"

#include <algorithm>
#include <cstring>

namespace {

bool hostIsLittleEndian()
{
    const uint16_t one = 1;
    uint8_t first = 0;
    memcpy(&first, &one, 1);
    return first == 1;
}

// Little-endian bytes of a plain value, whatever the machine's order.
template <class T>
uint8_t* put(uint8_t* at, T value)
{
    memcpy(at, &value, sizeof(T));
    if (!hostIsLittleEndian())
        std::reverse(at, at + sizeof(T));
    return at + sizeof(T);
}

template <class T>
const uint8_t* get(const uint8_t* at, T& value)
{
    uint8_t raw[sizeof(T)];
    memcpy(raw, at, sizeof(T));
    if (!hostIsLittleEndian())
        std::reverse(raw, raw + sizeof(T));
    memcpy(&value, raw, sizeof(T));
    return at + sizeof(T);
}

// x in -1..1 times 127, truncated toward zero.
int8_t signedByte(double x) { return static_cast<int8_t>(std::min(std::max(x, -1.0), 1.0) * 127.0); }

// x in 0..1 times 255, truncated; outside the range it stays at the nearer end.
uint8_t unsignedByte(double x) { return static_cast<uint8_t>(std::min(std::max(x, 0.0), 1.0) * 255.0); }

} // namespace

void VntFlightLogRecord::setControls(const VntAircraftControls* controls)
{
    const uint16_t controlFlags = GEAR_DOWN | ENGINE_EXTENDED | WATER_VALVE_OPEN;
    flags = static_cast<uint16_t>(flags & ~controlFlags);
    if (!controls) {
        elevator = aileron = rudder = 0;
        flaps = throttle = airbrakes = 0;
        return;
    }
    elevator = signedByte(controls->elevator + controls->trim);
    aileron = signedByte(controls->aileron);
    rudder = signedByte(controls->rudder);
    flaps = unsignedByte(controls->flaps);
    throttle = unsignedByte(controls->throttle);
    airbrakes = unsignedByte(controls->airbrakes);
    if (controls->gearDown)
        flags |= GEAR_DOWN;
    if (controls->engineExtended)
        flags |= ENGINE_EXTENDED;
    if (controls->waterValve != 0)
        flags |= WATER_VALVE_OPEN;
}

void VntFlightLogRecord::setWater(double massKg, double capacityKg)
{
    water = capacityKg > 0.0 ? unsignedByte(massKg / capacityKg) : 0;
}

void VntFlightLogRecord::encode(uint8_t* bytes) const
{
    uint8_t* at = bytes;
    at = put(at, time);
    at = put(at, latitude);
    at = put(at, longitude);
    at = put(at, altitude);
    at = put(at, roll);
    at = put(at, pitch);
    at = put(at, heading);
    for (uint8_t b : {static_cast<uint8_t>(elevator), static_cast<uint8_t>(aileron), static_cast<uint8_t>(rudder),
                      flaps, throttle, airbrakes, water, spare})
        *at++ = b;
    at = put(at, flags);
    put(at, checksum);
}

void VntFlightLogRecord::decode(const uint8_t* bytes)
{
    const uint8_t* at = bytes;
    at = get(at, time);
    at = get(at, latitude);
    at = get(at, longitude);
    at = get(at, altitude);
    at = get(at, roll);
    at = get(at, pitch);
    at = get(at, heading);
    elevator = static_cast<int8_t>(*at++);
    aileron = static_cast<int8_t>(*at++);
    rudder = static_cast<int8_t>(*at++);
    flaps = *at++;
    throttle = *at++;
    airbrakes = *at++;
    water = *at++;
    spare = *at++;
    at = get(at, flags);
    get(at, checksum);
}
