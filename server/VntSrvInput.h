// What the server takes from a peer: the largest packet its host accepts, the caps on the
// text fields that it stores and hands on to the other players and on the chat and voice
// each player may send, the cleaning of such text into valid UTF-8 (the others' fonts get
// it), and log-safe copies of it (a nick with a line break must not write lines of its
// own into the log).
#pragma once

#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"

#include <cstddef>
#include <string>

namespace VntSrvInput {

// The host refuses anything larger before it buffers it; the largest message a real
// client sends (CONNECT with a full task) stays far below.
constexpr size_t maxPacketBytes = 64 * 1024;
// Pilot names, nicks, aircraft, towplane and winch ids, registrations, competition ids.
constexpr size_t maxNameBytes = 128;
constexpr size_t maxChatBytes = 1024;
constexpr size_t maxTurnPoints = 100;
constexpr size_t maxTurnPointNameBytes = 128;
// The message of the day travels in SERVER_INFO, which must fit the host's packet size.
constexpr size_t maxMotdBytes = 32 * 1024;
// Each player's chat lines and voice bytes, relayed to every other player: a steady rate
// and a burst above it. Typing and a voice codec stay well within them.
constexpr double chatLinesPerSecond = 1;
constexpr double chatBurstLines = 5;
constexpr double voiceBytesPerSecond = 16 * 1024;
constexpr double voiceBurstBytes = 32 * 1024;

// The name of the first field over its cap, or null when the message is within them.
const char* overCap(const VntNetLogin& login);
const char* overCap(const VntNetConnect& connect);
const char* overCap(const VntNetChat& chat);

// The text fields made valid UTF-8: each byte that starts no valid sequence becomes U+FFFD.
void clean(VntNetLogin& login);
void clean(VntNetConnect& connect);
void clean(VntNetChat& chat);

// Control characters and backslashes as "\xNN" escapes; everything else unchanged.
std::string logSafe(const std::string& text);

} // namespace VntSrvInput
