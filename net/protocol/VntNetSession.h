// The messages that join a player to a server and announce players to each other: the
// launcher's login and its answers, the simulator's connect and its confirmation, the new
// and existing aircraft, and the one-byte and player-id messages. Each write function
// appends the opcode and the fields; each read function starts after the opcode (the
// receiver read it to choose the reader), logs the first missing field and leaves `out`
// untouched when it fails.
#pragma once

#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

struct VntNetLogin
{
    uint8_t versionMajor = VntNet::VERSION_MAJOR;
    uint8_t versionMinor = VntNet::VERSION_MINOR;
    uint32_t machineId = 0;
    std::string pilotName;
    std::string nickName;
};

struct VntNetWindLayer
{
    double altitude = 0;  // m
    double direction = 0; // degrees
    double strength = 0;  // as the situation gives it; sent * 10
};

struct VntNetServerInfo
{
    uint8_t versionMajor = VntNet::VERSION_MAJOR;
    uint8_t versionMinor = VntNet::VERSION_MINOR;
    uint8_t playerId = 0;
    uint8_t serverFlags = 0;
    uint8_t month = 1;
    uint8_t day = 1;
    float serverTime = 0; // s since midnight of the shared clock
    std::string sceneryId;
    std::string airport;
    std::string runway;
    double thermalStrength = 0; // m/s, sent * 100
    double thermalRadius = 0;   // m
    double thermalCeiling = 0;  // m
    double cloudBase = 0;       // m
    int maxThermals = 0;
    double windStrength = 0;    // the situation's simple wind
    double windDirection = 0;   // degrees
    std::vector<VntNetWindLayer> windLayers; // at most 255 are sent
    int32_t startGateTime = 0;      // s since midnight; below 1 an open start
    uint8_t regattaStart = 0;
    int32_t startGateAltitude = 0;  // m
    std::vector<VntTaskPoint> task;
    std::string motd;
};

enum VntNetStartMethod : uint8_t { START_OTHER = 0, START_AEROTOW = 1, START_WINCH = 2, START_SELF_LAUNCH = 3 };

// The launch of a joining aircraft; only the fields of its start method travel.
struct VntNetLaunch
{
    uint8_t startMethod = START_OTHER;
    double ropeLength = 0;    // m, aerotow
    std::string towplaneId;   // aircraft id, aerotow
    double cableLength = 0;   // m, winch
    std::string winchModel;   // winch
    double winchLatitude = 0; // degrees
    double winchLongitude = 0;
    double winchAltitude = 0; // m
    double winchDirection = 0;
};

struct VntNetConnect
{
    uint32_t machineId = 0;
    uint8_t playerId = 0;
    std::string aircraftId;
    std::string registration;
    std::string competitionId;
    VntNetLaunch launch;
    std::vector<VntTaskPoint> task;
};

struct VntNetConnectOk
{
    uint8_t serverFlags = 0xFF;
    uint8_t month = 1;
    uint8_t day = 1;
    float serverTime = 0; // s since midnight
    // The two optional tails: a short confirmation still counts.
    bool hasVoiceCodec = true;
    uint8_t voiceCodec = 0;
    bool hasChannel = true;
    uint16_t channel = 218;
};

// NEW_AIRCRAFT and EXISTING_AIRCRAFT.
struct VntNetAircraftInfo
{
    uint8_t playerId = 0;
    std::string aircraftId;
    std::string pilotName;
    std::string nickName;
    std::string registration;
    std::string competitionId;
    VntNetLaunch launch;
    std::vector<VntTaskPoint> task;
};

void writeLogin(VntNetMessage& message, const VntNetLogin& login);
bool readLogin(VntNetMessage& message, VntNetLogin& out);

void writeServerInfo(VntNetMessage& message, const VntNetServerInfo& info);
bool readServerInfo(VntNetMessage& message, VntNetServerInfo& out);

void writeConnect(VntNetMessage& message, const VntNetConnect& connect);
bool readConnect(VntNetMessage& message, VntNetConnect& out);

void writeConnectOk(VntNetMessage& message, const VntNetConnectOk& ok);
bool readConnectOk(VntNetMessage& message, VntNetConnectOk& out);

// opcode NEW_AIRCRAFT or EXISTING_AIRCRAFT.
void writeAircraftInfo(VntNetMessage& message, uint8_t opcode, const VntNetAircraftInfo& info);
bool readAircraftInfo(VntNetMessage& message, uint8_t opcode, VntNetAircraftInfo& out);

// PING, SERVER_SCAN, SERVER_FULL, UNKNOWN_PLAYER, VERSION_TOO_OLD: the opcode alone.
void writeSignal(VntNetMessage& message, uint8_t opcode);

// LOGOUT, AIRCRAFT_DISCONNECT, AIRCRAFT_INACTIVE, TOWPLANE_INACTIVE: the player id.
void writePlayerMessage(VntNetMessage& message, uint8_t opcode, uint8_t playerId);
bool readPlayerMessage(VntNetMessage& message, uint8_t opcode, uint8_t& playerId);
