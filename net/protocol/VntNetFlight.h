// The messages of a multiplayer flight in progress: aircraft and towplane states, the
// server's thermals, clock and task progress, chat and server notices, radio channel and
// voice. As in VntNetSession.h, writers append opcode and fields, readers start after the
// opcode, log the first missing field and change `out` only on success.
#pragma once

#include "base/BtkVec3d.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

// Control positions of a state message, one nibble each; the rudder travels twice.
struct VntNetControls
{
    double aileron = 0;   // -1..1
    double elevator = 0;  // -1..1, elevator plus trim
    double rudder = 0;    // -1..1
    double flaps = 0;     // 0..1, the flaps lever
    double throttle = 0;  // 0..1
    double airbrakes = 0; // 0..1
};
uint32_t encodeControls(const VntNetControls& controls);
VntNetControls decodeControls(uint32_t word);

enum VntNetStateFlags : uint8_t {
    STATE_GEAR_DOWN = 1,
    STATE_DUMPING_WATER = 2,
    STATE_ENGINE_RUNNING = 4,
    STATE_CANOPY_CLOSED = 8,
    STATE_HOOKED = 16,
    STATE_THERMAL_VISUALS = 32,
};

// AIRCRAFT_STATE and TOWPLANE_STATE: 61 bytes.
struct VntNetState
{
    uint8_t playerId = 0;
    double time = 0;      // s since midnight, the sender's multiplayer clock
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double altitude = 0;  // m
    double roll = 0;      // rad
    double pitch = 0;     // rad
    double heading = 0;   // rad, 0..2pi
    BtkVec3d velocity;            // m/s, north-east-down
    BtkVec3d angularVelocity;     // rad/s, body axes
    BtkVec3d acceleration;        // m/s^2, north-east-down
    BtkVec3d angularAcceleration; // rad/s^2, body axes
    VntNetControls controls;
    uint8_t flags = 0;    // VntNetStateFlags; bits 6 and 7 are never sent
};

// THERMAL: 23 bytes, one thermal of the server's field.
struct VntNetThermal
{
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double base = 0;      // m
    double height = 0;    // m
    double radius = 0;    // m
    double strength = 0;  // m/s, sent * 10
    double extra = 0;     // the second lift parameter, sent * 10
    double lifetime = 0;  // s
    double birthTime = 0; // s since midnight of the shared clock
};

enum VntNetTaskFlags : uint8_t { TASK_NOT_FINISHED = 1, TASK_FINISHED = 2, TASK_IN_START_ZONE = 4, TASK_OUTLANDED = 8 };

// TASK_UPDATE: 12 bytes.
struct VntNetTaskUpdate
{
    uint8_t playerId = 0;
    uint8_t flags = 0;     // VntNetTaskFlags
    uint8_t nextPoint = 0; // index of the next turn point (low byte)
    double taskTime = 0;     // s
    double taskDistance = 0; // m
};

struct VntNetChat
{
    uint8_t sender = 0; // VntNet::SERVER_SENDER for the server
    std::string text;
};

// COMM_FRQ: 4 bytes.
struct VntNetCommFrq
{
    uint8_t playerId = 0;
    uint16_t channel = 0; // VntRadioChannel
};

struct VntNetVoiceChat
{
    uint8_t playerId = 0;
    uint16_t channel = 0;
    uint16_t packetCount = 0;
    std::vector<uint8_t> data; // to the end of the packet
};

// opcode AIRCRAFT_STATE or TOWPLANE_STATE.
void writeState(VntNetMessage& message, uint8_t opcode, const VntNetState& state);
bool readState(VntNetMessage& message, uint8_t opcode, VntNetState& out);

void writeThermal(VntNetMessage& message, const VntNetThermal& thermal);
bool readThermal(VntNetMessage& message, VntNetThermal& out);

void writeTaskUpdate(VntNetMessage& message, const VntNetTaskUpdate& update);
bool readTaskUpdate(VntNetMessage& message, VntNetTaskUpdate& out);

void writeChat(VntNetMessage& message, const VntNetChat& chat);
bool readChat(VntNetMessage& message, VntNetChat& out);

void writeServerMessage(VntNetMessage& message, const std::string& text);
bool readServerMessage(VntNetMessage& message, std::string& out);

// The server clock plus half the round trip, s since midnight.
void writeServerTime(VntNetMessage& message, double time);
bool readServerTime(VntNetMessage& message, double& out);

void writeCommFrq(VntNetMessage& message, const VntNetCommFrq& frq);
bool readCommFrq(VntNetMessage& message, VntNetCommFrq& out);

void writeVoiceChat(VntNetMessage& message, const VntNetVoiceChat& voice);
bool readVoiceChat(VntNetMessage& message, VntNetVoiceChat& out);
