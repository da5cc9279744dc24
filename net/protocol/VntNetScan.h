// The LAN discovery datagrams, outside ENet on UDP port 16101: a launcher sends one byte
// (SERVER_SCAN; a server answers any single byte), a server started with "-lan" answers the
// sender with its description. The reply has no opcode: three zero-terminated strings,
// then four little-endian 16-bit numbers.
#pragma once

#include "net/protocol/VntNetMessage.h"

#include <cstdint>
#include <string>

namespace VntNetScan {
constexpr uint16_t DEFAULT_PORT = 16101;
} // namespace VntNetScan

struct VntNetScanReply
{
    std::string serverName;    // mp_server_name
    std::string serverAddress; // mp_server_address, or the host name with the web feed on
    std::string scenery;       // terrainId
    uint16_t port = 0;         // game port
    uint16_t players = 0;      // present, not idle
    uint16_t maxPlayers = 0;
    uint16_t taskDistanceKm = 0; // whole km; 0 for fewer than two turn points
};

// The request: the SERVER_SCAN opcode alone.
void writeScanRequest(VntNetMessage& message);
void writeScanReply(VntNetMessage& message, const VntNetScanReply& reply);
// From the message's start; false (out unchanged, the missing field logged) when a string
// lacks its terminator or a number its two bytes.
bool readScanReply(VntNetMessage& message, VntNetScanReply& out);
