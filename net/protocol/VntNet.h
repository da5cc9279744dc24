// The multiplayer message set spoken between the simulator, the launcher and the server:
// the opcodes (the first byte of every packet), the protocol version and the channel rule.
// Reliable messages travel flagged on ENet channel 0, unreliable ones unflagged on channel 1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VntNet {

enum Opcode : uint8_t {
    PING = 0x00,
    CONNECT = 0x01,
    LOGIN = 0x03,
    LOGOUT = 0x04,
    EXISTING_AIRCRAFT = 0x06,
    AIRCRAFT_STATE = 0x07,
    AIRCRAFT_DISCONNECT = 0x08,
    NEW_AIRCRAFT = 0x09,
    THERMAL = 0x0A,
    CHAT_MSG = 0x0B,
    SERVER_TIME = 0x0C,
    SERVER_INFO = 0x0D,
    AIRCRAFT_INACTIVE = 0x0E,
    TASK_UPDATE = 0x0F,
    TOWPLANE_STATE = 0x10,
    TOWPLANE_INACTIVE = 0x11,
    VOICE_CHAT = 0x12,
    COMM_FRQ = 0x13,
    SERVER_MSG = 0x14,
    SERVER_SCAN = 0x15, // plain UDP broadcast, never over ENet
    CONNECT_OK = 0xA0,
    SERVER_FULL = 0xA6,
    UNKNOWN_PLAYER = 0xA7,
    VERSION_TOO_OLD = 0xA8,
};

constexpr uint8_t VERSION_MAJOR = 1;
constexpr uint8_t VERSION_MINOR = 8;

// ENet channels.
constexpr uint8_t RELIABLE_CHANNEL = 0;
constexpr uint8_t UNRELIABLE_CHANNEL = 1;
constexpr int CHANNEL_COUNT = 2;

// The largest packet a client's host takes (ENet refuses larger ones before it buffers
// them): the largest real message, SERVER_INFO with its message of the day, stays well below.
constexpr size_t MAX_PACKET_BYTES = 64 * 1024;

// The sender id of a chat line from the server itself.
constexpr uint8_t SERVER_SENDER = 255;

// "VntNet::CONNECT" for a known opcode, nullptr for any other byte.
const char* opcodeName(uint8_t opcode);

// Whether the server takes a login announcing this version (1.8 and later).
bool versionAccepted(uint8_t major, uint8_t minor);

} // namespace VntNet
