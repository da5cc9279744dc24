/*
 * Converts a flight log record between live values and its byte image. The setters squeeze control
 * positions and water into single bytes, while encode and decode walk one shared field list, so
 * writing and reading cannot drift apart in order or width. Decoding accepts whatever bytes it
 * gets; range checking is a separate step on the filled record.
 */
#include "aircraft/VntFlightLogRecord.h"

#include "base/BtkValueRanges.h"
#include "flight/VntAircraftControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Looks at which byte of a 16-bit 1 comes first in memory: the low one on a little-endian machine.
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
    // Reversing happens in a local copy, so the caller's buffer stays untouched. Copying bytes
    // also copes with unaligned fields, such as the 8-byte latitude at offset 4.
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
    // Clears just the three bits set below, so engine-running, tow, winch and thermal flags
    // survive the call.
    flags = static_cast<uint16_t>(flags & ~controlFlags);
    if (!controls) {
        elevator = aileron = rudder = 0;
        flaps = throttle = airbrakes = 0;
        return;
    }
    // The sum is limited, not each part: 0.9 with trim 0.3 stores 127, and 0.5 with 0.1 stores 76.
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
    // 50 kg of 200 kg gives 63.75, stored as 63.
    water = capacityKg > 0.0 ? unsignedByte(massKg / capacityKg) : 0;
}

namespace {

// Every field in file order, for encoding and decoding alike.
template <class Record, class Visit>
void visitFields(Record& r, Visit&& visit)
{
    // This order and the field types define the file layout; changing either makes existing logs
    // unreadable.
    visit(r.time);
    visit(r.latitude);
    visit(r.longitude);
    visit(r.altitude);
    visit(r.roll);
    visit(r.pitch);
    visit(r.heading);
    visit(r.elevator);
    visit(r.aileron);
    visit(r.rudder);
    visit(r.flaps);
    visit(r.throttle);
    visit(r.airbrakes);
    visit(r.water);
    visit(r.spare);
    visit(r.flags);
    visit(r.checksum);
}

} // namespace

void VntFlightLogRecord::encode(uint8_t* bytes) const
{
    uint8_t* at = bytes;
    visitFields(*this, [&at](auto value) { at = put(at, value); });
}

void VntFlightLogRecord::decode(const uint8_t* bytes)
{
    const uint8_t* at = bytes;
    visitFields(*this, [&at](auto& value) { at = get(at, value); });
}

// Leaves the check value out, so callers must compare it themselves.
bool VntFlightLogRecord::isPlausible() const
{
    const double maxAltitudeM = 1.0e5;
    return Btk::isTimeOfDay(time) && Btk::isGeoPosition(latitude, longitude) &&
           Btk::isWithin(altitude, -maxAltitudeM, maxAltitudeM) && std::isfinite(roll) && std::isfinite(pitch) &&
           std::isfinite(heading);
}
