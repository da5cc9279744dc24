/*
 * Packs and unpacks the messages exchanged in flight: aircraft state, thermals, task progress,
 * chat, server time, radio channel and voice. Each writer puts the opcode first and then the
 * fields; its reader expects the message to stand just past the opcode and takes the same fields
 * in the same order, so both sides must change together. Readers touch the caller's record only
 * when every field has been read and accepted.
 */
#include "net/protocol/VntNetFlight.h"

#include "base/BtkValueRanges.h"
#include "net/protocol/VntNetFieldReader.h"
#include "net/protocol/VntNetScaling.h"

using namespace VntNetScaling;
using namespace VntNetLimits;

uint32_t encodeControls(const VntNetControls& controls)
{
    // Slot order is the wire format, lowest four bits first: aileron in bits 0-3, airbrakes in
    // bits 20-23. The rudder fills slots 2 and 6, and decodeControls takes it from slot 2. The top
    // four bits stay zero.
    const uint32_t nibbles[] = {encodeSignedNibble(controls.aileron),  encodeSignedNibble(controls.elevator),
                                encodeSignedNibble(controls.rudder),   encodeUnsignedNibble(controls.flaps),
                                encodeUnsignedNibble(controls.throttle), encodeUnsignedNibble(controls.airbrakes),
                                encodeSignedNibble(controls.rudder)};
    uint32_t word = 0;
    // Each code must fit in four bits, or the OR would spill into the next slot.
    for (int i = 0; i < 7; ++i)
        word |= nibbles[i] << (4 * i);
    return word;
}

VntNetControls decodeControls(uint32_t word)
{
    // The shift binds tighter than &, so this is (word >> 4i) & 15. For 0x00A50321, nibble(0) is
    // 1, nibble(4) is 5 (throttle) and nibble(5) is 10 (airbrakes).
    auto nibble = [word](int i) { return static_cast<uint8_t>(word >> (4 * i) & 15); };
    VntNetControls controls;
    controls.aileron = decodeSignedNibble(nibble(0));
    controls.elevator = decodeSignedNibble(nibble(1));
    controls.rudder = decodeSignedNibble(nibble(2));
    controls.flaps = decodeUnsignedNibble(nibble(3));
    controls.throttle = decodeUnsignedNibble(nibble(4));
    controls.airbrakes = decodeUnsignedNibble(nibble(5));
    return controls;
}

namespace {

void writeVector(VntNetMessage& message, const BtkVec3d& value, double scale)
{
    // A vector takes four 16-bit words: an unsigned magnitude, then three signed components whose
    // sign bits survive the casts. The reader must use the same scale.
    const Vector code = encodeVector(value, scale);
    message.writeUInt16(code.magnitude);
    message.writeUInt16(static_cast<uint16_t>(code.x));
    message.writeUInt16(static_cast<uint16_t>(code.y));
    message.writeUInt16(static_cast<uint16_t>(code.z));
}

bool readVector(VntNetFieldReader& in, const char* field, double scale, BtkVec3d& out)
{
    Vector code;
    // All four parts share one field name, so a log line names the vector and not the component
    // that was missing.
    if (!in.u16(field, code.magnitude) || !in.s16(field, code.x) || !in.s16(field, code.y) ||
        !in.s16(field, code.z))
        return false;
    out = decodeVector(code, scale);
    return true;
}

} // namespace

void writeState(VntNetMessage& message, uint8_t opcode, const VntNetState& state)
{
    // The opcode is a parameter, so one layout can serve more than one message; readState needs it
    // only to name the message in the log.
    message.writeUInt8(opcode);
    message.writeUInt8(state.playerId);
    message.writeFloat(toFloat(state.time));
    // Float precision limits the position: steps are about 0.4 m on the ground for latitudes from
    // 32 to 64 degrees, and about 1.7 m at the equator for longitudes beyond 128.
    message.writeFloat(toFloat(state.latitude));
    message.writeFloat(toFloat(state.longitude));
    message.writeFloat(toFloat(state.altitude));
    message.writeUInt16(static_cast<uint16_t>(encodeRoll(state.roll)));
    // Pitch shares the signed roll coding, while heading has an unsigned one of its own; readState
    // mirrors this.
    message.writeUInt16(static_cast<uint16_t>(encodeRoll(state.pitch)));
    message.writeUInt16(encodeHeading(state.heading));
    writeVector(message, state.velocity, VELOCITY_SCALE);
    writeVector(message, state.angularVelocity, MOTION_SCALE);
    writeVector(message, state.acceleration, MOTION_SCALE);
    writeVector(message, state.angularAcceleration, MOTION_SCALE);
    message.writeUInt32(encodeControls(state.controls));
    // Only the low six bits are sent, so 0xFF leaves as 0x3F. The reader does not mask the byte.
    message.writeUInt8(state.flags & 63);
}

bool readState(VntNetMessage& message, uint8_t opcode, VntNetState& out)
{
    VntNetFieldReader in(message, opcode);
    VntNetState state;
    // Zeroed because the chain below may stop early and the decoding after it runs regardless.
    int16_t roll = 0, pitch = 0;
    uint16_t heading = 0;
    uint32_t controls = 0;
    // The && order is the wire order. The first failure ends the chain, so a broken packet is
    // reported for one field only.
    bool ok = in.u8("player ID", state.playerId) && in.timeOfDay("time", state.time) &&
              in.latitude("latitude", state.latitude) && in.longitude("longitude", state.longitude) &&
              in.f32In("altitude", state.altitude, minAltitudeM, maxAltitudeM) && in.s16("roll", roll) &&
              in.s16("pitch", pitch) &&
              in.u16("heading", heading) && readVector(in, "velocity", VELOCITY_SCALE, state.velocity) &&
              readVector(in, "angular velocity", MOTION_SCALE, state.angularVelocity) &&
              readVector(in, "acceleration", MOTION_SCALE, state.acceleration) &&
              readVector(in, "angular acceleration", MOTION_SCALE, state.angularAcceleration) &&
              in.u32("controls", controls) && in.u8("flags", state.flags);
    // Also runs after a failed read; commitRead then discards the result.
    state.roll = decodeRoll(roll);
    state.pitch = decodeRoll(pitch);
    state.heading = decodeHeading(heading);
    state.controls = decodeControls(controls);
    return commitRead(ok, state, out);
}

void writeThermal(VntNetMessage& message, const VntNetThermal& thermal)
{
    message.writeUInt8(VntNet::THERMAL);
    message.writeFloat(toFloat(thermal.latitude));
    message.writeFloat(toFloat(thermal.longitude));
    // The base is the one signed 16-bit field here and may be negative; height, radius and
    // lifetime travel unsigned.
    writeWireInt16(message, thermal.base);
    message.writeUInt16(toWire<uint16_t>(thermal.height));
    message.writeUInt16(toWire<uint16_t>(thermal.radius));
    // Tenths in one byte: 2.5 leaves as 25 and readThermal divides it back, which makes 25.5 the
    // largest value that fits.
    message.writeUInt8(toWire<uint8_t>(thermal.strength * 10));
    message.writeUInt8(toWire<uint8_t>(thermal.extra * 10));
    message.writeUInt16(toWire<uint16_t>(thermal.lifetime));
    message.writeFloat(toFloat(thermal.birthTime));
}

bool readThermal(VntNetMessage& message, VntNetThermal& out)
{
    VntNetFieldReader in(message, VntNet::THERMAL);
    VntNetThermal thermal;
    uint16_t height = 0, radius = 0, lifetime = 0;
    uint8_t strength = 0, extra = 0;
    // The life is at most 65535 s by its field; a birth before midnight stays within the
    // thermal model's range, and a negative one means "now".
    bool ok = in.latitude("latitude", thermal.latitude) && in.longitude("longitude", thermal.longitude) &&
              in.s16("base", thermal.base) && in.u16("height", height) && in.u16("radius", radius) &&
              in.u8("strength", strength) && in.u8("extra", extra) && in.u16("lifetime", lifetime) &&
              in.f32In("birth time", thermal.birthTime, -Btk::maxTimeOfDayS, Btk::maxTimeOfDayS);
    thermal.height = height;
    thermal.radius = radius;
    // The divisor must stay a floating-point number: 37 / 10.0 gives 3.7, where integer division
    // would give 3.
    thermal.strength = strength / 10.0;
    thermal.extra = extra / 10.0;
    thermal.lifetime = lifetime;
    return commitRead(ok, thermal, out);
}

void writeTaskUpdate(VntNetMessage& message, const VntNetTaskUpdate& update)
{
    message.writeUInt8(VntNet::TASK_UPDATE);
    message.writeUInt8(update.playerId);
    message.writeUInt8(update.flags);
    message.writeUInt8(update.nextPoint);
    message.writeFloat(toFloat(update.taskTime));
    message.writeFloat(toFloat(update.taskDistance));
}

bool readTaskUpdate(VntNetMessage& message, VntNetTaskUpdate& out)
{
    VntNetFieldReader in(message, VntNet::TASK_UPDATE);
    VntNetTaskUpdate update;
    // Time and distance may be negative within their limits. The turnpoint index is taken as any
    // value from 0 to 255 and not compared with a task, so whoever uses it must bound it.
    bool ok = in.u8("player ID", update.playerId) && in.u8("flags", update.flags) &&
              in.u8("next turnpoint", update.nextPoint) &&
              in.f32In("task time", update.taskTime, -Btk::maxTimeOfDayS, Btk::maxTimeOfDayS) &&
              in.f32In("task distance", update.taskDistance, -maxDistanceM, maxDistanceM);
    return commitRead(ok, update, out);
}

void writeChat(VntNetMessage& message, const VntNetChat& chat)
{
    message.writeUInt8(VntNet::CHAT_MSG);
    message.writeUInt8(chat.sender);
    message.writeString(chat.text);
}

bool readChat(VntNetMessage& message, VntNetChat& out)
{
    VntNetFieldReader in(message, VntNet::CHAT_MSG);
    VntNetChat chat;
    // The sender id is taken as sent, including 255, the server's own id.
    bool ok = in.u8("sender", chat.sender) && in.string("text", chat.text);
    return commitRead(ok, chat, out);
}

void writeServerMessage(VntNetMessage& message, const std::string& text)
{
    message.writeUInt8(VntNet::SERVER_MSG);
    message.writeString(text);
}

bool readServerMessage(VntNetMessage& message, std::string& out)
{
    VntNetFieldReader in(message, VntNet::SERVER_MSG);
    // Needs no local copy, since string() assigns its output only after a complete read.
    return in.string("text", out);
}

void writeServerTime(VntNetMessage& message, double time)
{
    message.writeUInt8(VntNet::SERVER_TIME);
    // Late in the day a float resolves about 0.008 s (1/128 s from 65536 s upwards), which bounds
    // how finely clocks can agree through this message.
    message.writeFloat(toFloat(time));
}

bool readServerTime(VntNetMessage& message, double& out)
{
    VntNetFieldReader in(message, VntNet::SERVER_TIME);
    double time = 0;
    // commitRead takes time by reference, so it sees the value that timeOfDay stored while the
    // arguments were evaluated.
    return commitRead(in.timeOfDay("server time", time), time, out);
}

void writeCommFrq(VntNetMessage& message, const VntNetCommFrq& frq)
{
    message.writeUInt8(VntNet::COMM_FRQ);
    message.writeUInt8(frq.playerId);
    message.writeUInt16(frq.channel);
}

bool readCommFrq(VntNetMessage& message, VntNetCommFrq& out)
{
    VntNetFieldReader in(message, VntNet::COMM_FRQ);
    VntNetCommFrq frq;
    bool ok = in.u8("player ID", frq.playerId) && in.u16("channel", frq.channel);
    return commitRead(ok, frq, out);
}

void writeVoiceChat(VntNetMessage& message, const VntNetVoiceChat& voice)
{
    message.writeUInt8(VntNet::VOICE_CHAT);
    message.writeUInt8(voice.playerId);
    message.writeUInt16(voice.channel);
    message.writeUInt16(voice.packetCount);
    // The voice bytes carry no length; they run to the end of the packet. They must therefore stay
    // last, and a new field has to go before them.
    message.writeBytes(voice.data.data(), voice.data.size());
}

bool readVoiceChat(VntNetMessage& message, VntNetVoiceChat& out)
{
    VntNetFieldReader in(message, VntNet::VOICE_CHAT);
    VntNetVoiceChat voice;
    // rest() never fails, so a packet that ends right after the packet count is still accepted.
    bool ok = in.u8("player ID", voice.playerId) && in.u16("channel", voice.channel) &&
              in.u16("packet count", voice.packetCount) && in.rest(voice.data);
    return commitRead(ok, voice, out);
}
