// Every reader of the message set over arbitrary packets: the first byte picks the reader
// as a receiver would; the radio-channel text reader and the bare field readers get the
// same bytes.
#include "base/BtkLogger.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "base/VntRadioChannel.h"

#include <cstdint>
#include <string>

namespace {

// Takes the first byte as the opcode and hands the rest of the message to the matching reader,
// which continues where that byte ended. An empty message or an unknown opcode ends here. Results
// of the readers are ignored, since a refusal is a normal outcome.
void readMessage(VntNetMessage& message)
{
    uint8_t opcode = 0;
    if (!message.readUInt8(opcode))
        return;
    switch (opcode) {
    case VntNet::LOGIN: { VntNetLogin out; readLogin(message, out); break; }
    case VntNet::SERVER_INFO: { VntNetServerInfo out; readServerInfo(message, out); break; }
    case VntNet::CONNECT: { VntNetConnect out; readConnect(message, out); break; }
    case VntNet::CONNECT_OK: { VntNetConnectOk out; readConnectOk(message, out); break; }
    case VntNet::NEW_AIRCRAFT:
    // Two opcodes share this reader, so the opcode is passed on to tell it which of them arrived;
    // the state and player messages below do the same.
    case VntNet::EXISTING_AIRCRAFT: { VntNetAircraftInfo out; readAircraftInfo(message, opcode, out); break; }
    case VntNet::AIRCRAFT_STATE:
    case VntNet::TOWPLANE_STATE: { VntNetState out; readState(message, opcode, out); break; }
    case VntNet::THERMAL: { VntNetThermal out; readThermal(message, out); break; }
    case VntNet::TASK_UPDATE: { VntNetTaskUpdate out; readTaskUpdate(message, out); break; }
    case VntNet::CHAT_MSG: { VntNetChat out; readChat(message, out); break; }
    case VntNet::SERVER_MSG: { std::string out; readServerMessage(message, out); break; }
    case VntNet::SERVER_TIME: { double out = 0; readServerTime(message, out); break; }
    case VntNet::COMM_FRQ: { VntNetCommFrq out; readCommFrq(message, out); break; }
    case VntNet::VOICE_CHAT: { VntNetVoiceChat out; readVoiceChat(message, out); break; }
    case VntNet::LOGOUT:
    case VntNet::AIRCRAFT_DISCONNECT:
    case VntNet::AIRCRAFT_INACTIVE:
    case VntNet::TOWPLANE_INACTIVE: { uint8_t id = 0; readPlayerMessage(message, opcode, id); break; }
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
    (void)quiet;
    VntNetMessage message(data, size);
    readMessage(message);

    // A new message over the same bytes starts at the beginning again, so the task reader also
    // gets the byte that readMessage took as the opcode.
    VntNetMessage task(data, size);
    std::vector<VntTaskPoint> points;
    task.readTask(points);

    VntNetMessage fields(data, size);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    std::string text;
    // Each round reads a 16-bit and a 32-bit number, then a float, or a string if the float fails.
    // Every round uses up at least the six bytes of the two numbers, so the loop ends with the
    // input: 20 bytes give two rounds of ten, and the third fails at once.
    while (fields.readUInt16(u16) && fields.readUInt32(u32) && (fields.readFloat(f) || fields.readString(text))) {
    }

    // The copy into a string adds the terminator that the raw input lacks; a zero byte within the
    // input ends the text early.
    VntRadioChannel::fromText(std::string(reinterpret_cast<const char*>(data), size).c_str());
    return 0;
}
