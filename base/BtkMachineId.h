// The per-machine identifier that the launcher and the simulator announce to a multiplayer
// server, so that it recognises a player who logs in again. It is a 32-bit hash of the
// machine's unique id (the host name where the system has none): the raw id never leaves
// the machine, and every program, user and run on one machine gets the same value.
#pragma once

#include <cstdint>

namespace Btk {

uint32_t machineId();

} // namespace Btk
