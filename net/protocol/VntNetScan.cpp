/*
 * Builds and parses the discovery request, a bare opcode, and its reply, whose seven fields have
 * no tags and must be read in the order they are written.
 */
#include "net/protocol/VntNetScan.h"

#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetFieldReader.h"

void writeScanRequest(VntNetMessage& message) { message.writeUInt8(VntNet::SERVER_SCAN); }

void writeScanReply(VntNetMessage& message, const VntNetScanReply& reply)
{
    message.writeString(reply.serverName);
    message.writeString(reply.serverAddress);
    message.writeString(reply.scenery);
    message.writeUInt16(reply.port);
    message.writeUInt16(reply.players);
    message.writeUInt16(reply.maxPlayers);
    message.writeUInt16(reply.taskDistanceKm);
}

bool readScanReply(VntNetMessage& message, VntNetScanReply& out)
{
    VntNetFieldReader in(message, VntNet::SERVER_SCAN);
    VntNetScanReply r;
    // The chain stops at the first field that fails and may leave r half filled, which is why r is
    // copied to out only when all seven were read.
    const bool ok = in.string("server name", r.serverName) && in.string("server address", r.serverAddress) &&
                    in.string("scenery", r.scenery) && in.u16("server port", r.port) &&
                    in.u16("num players", r.players) && in.u16("max players", r.maxPlayers) &&
                    in.u16("task distance", r.taskDistanceKm);
    if (ok)
        out = r;
    return ok;
}
