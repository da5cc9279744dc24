/*
 * Gives opcode bytes printable names and decides which protocol versions may log in. Both
 * functions work from the header's constants alone and keep no state.
 */
#include "net/protocol/VntNet.h"

namespace VntNet {

const char* opcodeName(uint8_t opcode)
{
    switch (opcode) {
    case PING: return "VntNet::PING";
    case CONNECT: return "VntNet::CONNECT";
    case LOGIN: return "VntNet::LOGIN";
    case LOGOUT: return "VntNet::LOGOUT";
    case EXISTING_AIRCRAFT: return "VntNet::EXISTING_AIRCRAFT";
    case AIRCRAFT_STATE: return "VntNet::AIRCRAFT_STATE";
    case AIRCRAFT_DISCONNECT: return "VntNet::AIRCRAFT_DISCONNECT";
    case NEW_AIRCRAFT: return "VntNet::NEW_AIRCRAFT";
    case THERMAL: return "VntNet::THERMAL";
    case CHAT_MSG: return "VntNet::CHAT_MSG";
    case SERVER_TIME: return "VntNet::SERVER_TIME";
    case SERVER_INFO: return "VntNet::SERVER_INFO";
    case AIRCRAFT_INACTIVE: return "VntNet::AIRCRAFT_INACTIVE";
    case TASK_UPDATE: return "VntNet::TASK_UPDATE";
    case TOWPLANE_STATE: return "VntNet::TOWPLANE_STATE";
    case TOWPLANE_INACTIVE: return "VntNet::TOWPLANE_INACTIVE";
    case VOICE_CHAT: return "VntNet::VOICE_CHAT";
    case COMM_FRQ: return "VntNet::COMM_FRQ";
    case SERVER_MSG: return "VntNet::SERVER_MSG";
    case SERVER_SCAN: return "VntNet::SERVER_SCAN";
    case CONNECT_OK: return "VntNet::CONNECT_OK";
    case SERVER_FULL: return "VntNet::SERVER_FULL";
    case UNKNOWN_PLAYER: return "VntNet::UNKNOWN_PLAYER";
    case VERSION_TOO_OLD: return "VntNet::VERSION_TOO_OLD";
    // Gaps in the numbering, such as 0x02 and 0x05, land here too, so a caller must test for
    // nullptr before printing the name.
    default: return nullptr;
    }
}

bool versionAccepted(uint8_t major, uint8_t minor)
{
    // The minor number counts only when the majors are equal: 1.7 is refused and 1.8 taken, while
    // 2.0 passes although its minor is below 8.
    return major > VERSION_MAJOR || (major == VERSION_MAJOR && minor >= VERSION_MINOR);
}

} // namespace VntNet
