/*
 * Converts the messages of the joining phase between structs and bytes. A writer appends its
 * fields in a fixed order, and the matching reader repeats that order in one && chain that stops
 * at the first failure. Readers fill a local value and pass it with the result to commitRead, so a
 * partly read message does not reach the caller. Strings, launches, wind layers and tasks vary in
 * length and nothing marks where a field begins, so a change of order, width or scale must be made
 * in writer and reader together.
 */
#include "net/protocol/VntNetSession.h"

#include "base/BtkValueRanges.h"
#include "net/protocol/VntNetFieldReader.h"
#include "net/protocol/VntNetScaling.h"

#include <algorithm>

using VntNetScaling::toFloat;
using namespace VntNetLimits;

namespace {

// The method byte goes first because readLaunch chooses the following fields by it. A method other
// than aerotow or winch, such as START_SELF_LAUNCH, sends that byte alone.
void writeLaunch(VntNetMessage& message, const VntNetLaunch& launch)
{
    message.writeUInt8(launch.startMethod);
    if (launch.startMethod == START_AEROTOW) {
        writeWireInt16(message, launch.ropeLength);
        message.writeString(launch.towplaneId);
    } else if (launch.startMethod == START_WINCH) {
        writeWireInt16(message, launch.cableLength);
        message.writeString(launch.winchModel);
        message.writeFloat(toFloat(launch.winchLatitude));
        message.writeFloat(toFloat(launch.winchLongitude));
        message.writeFloat(toFloat(launch.winchAltitude));
        writeWireInt16(message, launch.winchDirection);
    }
}

// Mirrors writeLaunch branch by branch. It runs in the middle of a message, so one field too many
// or too few here would shift the task list that follows it.
bool readLaunch(VntNetFieldReader& in, VntNetLaunch& launch)
{
    if (!in.u8("start method", launch.startMethod))
        return false;
    if (launch.startMethod == START_AEROTOW)
        return in.s16In("tow rope length", launch.ropeLength, 0, maxRopeLengthM) &&
               in.string("towplane", launch.towplaneId);
    if (launch.startMethod == START_WINCH)
        return in.s16In("winch cable length", launch.cableLength, 0, maxCableLengthM) &&
               in.string("winch model", launch.winchModel) &&
               in.latitude("winch latitude", launch.winchLatitude) &&
               in.longitude("winch longitude", launch.winchLongitude) &&
               in.f32In("winch altitude", launch.winchAltitude, minAltitudeM, maxAltitudeM) &&
               in.s16In("winch direction", launch.winchDirection, 0, maxDirectionDeg);
    // Any other method value, including one outside the enum, is accepted as a launch without
    // details; the remaining members keep the defaults of the struct.
    return true;
}

} // namespace

void writeLogin(VntNetMessage& message, const VntNetLogin& login)
{
    message.writeUInt8(VntNet::LOGIN);
    message.writeUInt8(login.versionMajor);
    message.writeUInt8(login.versionMinor);
    message.writeUInt32(login.machineId);
    message.writeString(login.pilotName);
    message.writeString(login.nickName);
}

bool readLogin(VntNetMessage& message, VntNetLogin& out)
{
    VntNetFieldReader in(message, VntNet::LOGIN);
    VntNetLogin login;
    bool ok = in.u8("major version", login.versionMajor) && in.u8("minor version", login.versionMinor) &&
              in.u32("machine ID", login.machineId) && in.string("pilot name", login.pilotName) &&
              in.string("nick name", login.nickName);
    return commitRead(ok, login, out);
}

void writeServerInfo(VntNetMessage& message, const VntNetServerInfo& info)
{
    message.writeUInt8(VntNet::SERVER_INFO);
    message.writeUInt8(info.versionMajor);
    message.writeUInt8(info.versionMinor);
    message.writeUInt8(info.playerId);
    message.writeUInt8(info.serverFlags);
    message.writeUInt8(info.month);
    message.writeUInt8(info.day);
    message.writeFloat(info.serverTime);
    message.writeString(info.sceneryId);
    message.writeString(info.airport);
    message.writeString(info.runway);
    // The field holds whole numbers, so the factor saves two decimals: 2.5 m/s travels as 250, and
    // readServerInfo divides by 100 again.
    writeWireInt16(message, info.thermalStrength * 100);
    writeWireInt16(message, info.thermalRadius);
    writeWireInt16(message, info.thermalCeiling);
    writeWireInt16(message, info.cloudBase);
    writeWireInt16(message, info.maxThermals);
    writeWireInt16(message, info.windStrength);
    writeWireInt16(message, info.windDirection);
    // The count has to fit its single byte. The loop uses the same shortened number, so the
    // announced count and the layers sent agree; 300 layers would be sent as 255.
    const size_t layers = std::min<size_t>(info.windLayers.size(), 255);
    message.writeUInt8(static_cast<uint8_t>(layers));
    for (size_t i = 0; i < layers; ++i) {
        writeWireInt16(message, info.windLayers[i].altitude);
        writeWireInt16(message, info.windLayers[i].direction);
        writeWireInt16(message, info.windLayers[i].strength * 10);
    }
    // The cast keeps the bits of a negative time, so -1 travels as 0xFFFFFFFF. The reader takes
    // the field as signed again.
    message.writeUInt32(static_cast<uint32_t>(info.startGateTime));
    message.writeUInt8(info.regattaStart);
    message.writeUInt32(static_cast<uint32_t>(info.startGateAltitude));
    message.writeTask(info.task);
    message.writeString(info.motd);
}

namespace {

// Reads the count and then that many layers of three fields each. A count of 0 is valid and gives
// an empty list. On failure the list stays partly filled, which the caller must discard along with
// the rest of its local struct.
bool readWindLayers(VntNetFieldReader& in, std::vector<VntNetWindLayer>& layers)
{
    uint8_t count = 0;
    if (!in.u8("wind layer count", count))
        return false;
    layers.resize(count);
    for (VntNetWindLayer& layer : layers) {
        if (!in.s16("wind layer altitude", layer.altitude) ||
            !in.s16In("wind layer direction", layer.direction, 0, maxDirectionDeg) ||
            !in.s16("wind layer strength", layer.strength))
            return false;
        // Undoes the factor of writeServerInfo: 12.5 was sent as 125 and becomes 12.5 again.
        // Altitude and direction travel unscaled.
        layer.strength /= 10;
    }
    return true;
}

} // namespace

bool readServerInfo(VntNetMessage& message, VntNetServerInfo& out)
{
    VntNetFieldReader in(message, VntNet::SERVER_INFO);
    VntNetServerInfo info;
    // The 16-bit reads in this chain deliver doubles while the struct holds an int, so the value
    // takes a detour through this local and is converted after the chain.
    double maxThermals = 0;
    // The order is that of writeServerInfo. The start gate time is given a negative lower limit
    // because values below 1 are meaningful: they stand for an open start.
    bool ok = in.u8("major version", info.versionMajor) && in.u8("minor version", info.versionMinor) &&
              in.u8("player ID", info.playerId) && in.u8("server flags", info.serverFlags) &&
              in.u8("month", info.month) && in.u8("day", info.day) && in.timeOfDay("server time", info.serverTime) &&
              in.string("scenery", info.sceneryId) && in.string("airport", info.airport) &&
              in.string("runway", info.runway) && in.s16("thermal strength", info.thermalStrength) &&
              in.s16("thermal radius", info.thermalRadius) &&
              in.s16("thermal ceiling", info.thermalCeiling) && in.s16("cloud base", info.cloudBase) &&
              in.s16("max thermals", maxThermals) && in.s16("wind strength", info.windStrength) &&
              in.s16In("wind direction", info.windDirection, 0, maxDirectionDeg) &&
              readWindLayers(in, info.windLayers) &&
              in.s32In("start gate time", info.startGateTime, -Btk::maxTimeOfDayS, Btk::maxTimeOfDayS) &&
              in.u8("regatta start", info.regattaStart) &&
              in.s32In("start gate altitude", info.startGateAltitude, minAltitudeM, maxAltitudeM) && in.task(info.task) &&
              in.string("MOTD", info.motd);
    // This scaling also runs after a failed chain; it then touches only the local info, which
    // commitRead is told not to hand over.
    info.thermalStrength /= 100;
    info.maxThermals = static_cast<int>(maxThermals);
    return commitRead(ok, info, out);
}

void writeConnect(VntNetMessage& message, const VntNetConnect& connect)
{
    message.writeUInt8(VntNet::CONNECT);
    message.writeUInt32(connect.machineId);
    message.writeUInt8(connect.playerId);
    message.writeString(connect.aircraftId);
    message.writeString(connect.registration);
    message.writeString(connect.competitionId);
    // The launch has no length of its own on the wire. The task starts right where writeLaunch
    // ends, which depends on the start method.
    writeLaunch(message, connect.launch);
    message.writeTask(connect.task);
}

bool readConnect(VntNetMessage& message, VntNetConnect& out)
{
    VntNetFieldReader in(message, VntNet::CONNECT);
    VntNetConnect connect;
    // readLaunch is a link of the chain like the simple fields, so a launch that fails also keeps
    // the task from being read at the wrong place.
    bool ok = in.u32("machine ID", connect.machineId) && in.u8("player ID", connect.playerId) &&
              in.string("aircraft ID", connect.aircraftId) && in.string("registration", connect.registration) &&
              in.string("competition ID", connect.competitionId) && readLaunch(in, connect.launch) &&
              in.task(connect.task);
    return commitRead(ok, connect, out);
}

void writeConnectOk(VntNetMessage& message, const VntNetConnectOk& ok)
{
    message.writeUInt8(VntNet::CONNECT_OK);
    message.writeUInt8(ok.serverFlags);
    message.writeUInt8(ok.month);
    message.writeUInt8(ok.day);
    message.writeFloat(ok.serverTime);
    // The tails are recognised by position alone, so the channel can only follow a codec; without
    // one, its first byte would be read as the codec. hasChannel therefore has no effect when
    // hasVoiceCodec is false. The message is 8, 9 or 11 bytes long, opcode included.
    if (!ok.hasVoiceCodec)
        return;
    message.writeUInt8(ok.voiceCodec);
    if (ok.hasChannel)
        message.writeUInt16(ok.channel);
}

bool readConnectOk(VntNetMessage& message, VntNetConnectOk& out)
{
    VntNetFieldReader in(message, VntNet::CONNECT_OK);
    VntNetConnectOk ok;
    bool good = in.u8("server flags", ok.serverFlags) && in.u8("month", ok.month) && in.u8("day", ok.day) &&
                in.timeOfDay("server time", ok.serverTime);
    // The tails are read from the message itself, outside the chain, so that a missing one clears
    // its flag without failing the confirmation. Both flags start out true in the struct and must
    // be set here either way.
    ok.hasVoiceCodec = good && message.readUInt8(ok.voiceCodec);
    // A single byte left after the codec is too short for a channel: readUInt16 returns false,
    // hasChannel becomes false and channel keeps its default of 218.
    ok.hasChannel = ok.hasVoiceCodec && message.readUInt16(ok.channel);
    return commitRead(good, ok, out);
}

// New and existing aircraft share this layout and differ only in the opcode. The launch and task
// at the end are written as in writeConnect, so a change to writeLaunch alters both kinds of
// message.
void writeAircraftInfo(VntNetMessage& message, uint8_t opcode, const VntNetAircraftInfo& info)
{
    message.writeUInt8(opcode);
    message.writeUInt8(info.playerId);
    message.writeString(info.aircraftId);
    message.writeString(info.pilotName);
    message.writeString(info.nickName);
    message.writeString(info.registration);
    message.writeString(info.competitionId);
    writeLaunch(message, info.launch);
    message.writeTask(info.task);
}

bool readAircraftInfo(VntNetMessage& message, uint8_t opcode, VntNetAircraftInfo& out)
{
    // The opcode byte was consumed before this call; the caller passes its value because the same
    // reader serves two messages.
    VntNetFieldReader in(message, opcode);
    VntNetAircraftInfo info;
    bool ok = in.u8("player ID", info.playerId) && in.string("aircraft ID", info.aircraftId) &&
              in.string("pilot name", info.pilotName) && in.string("nick name", info.nickName) &&
              in.string("registration", info.registration) && in.string("competition ID", info.competitionId) &&
              readLaunch(in, info.launch) && in.task(info.task);
    return commitRead(ok, info, out);
}

void writeSignal(VntNetMessage& message, uint8_t opcode)
{
    message.writeUInt8(opcode);
}

void writePlayerMessage(VntNetMessage& message, uint8_t opcode, uint8_t playerId)
{
    message.writeUInt8(opcode);
    message.writeUInt8(playerId);
}

bool readPlayerMessage(VntNetMessage& message, uint8_t opcode, uint8_t& playerId)
{
    VntNetFieldReader in(message, opcode);
    // The byte goes into a local first, so a message that ends after its opcode leaves the
    // caller's id as it was.
    uint8_t id = 0;
    return commitRead(in.u8("player ID", id), id, playerId);
}
