// What a relay with no game logic does per service: wait for one packet and send it on,
// unreliably, to every other connected peer, as one packet they all hold (the way the
// server broadcasts too).
#pragma once

#include <enet/enet.h>

inline void relayOnePacket(ENetHost* host, enet_uint32 timeoutMs)
{
    ENetEvent event;
    if (enet_host_service(host, &event, timeoutMs) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE)
        return;
    ENetPacket* copy = enet_packet_create(event.packet->data, event.packet->dataLength, 0);
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* peer = &host->peers[i];
        if (peer == event.peer || peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        enet_peer_send(peer, 1, copy);
    }
    if (copy->referenceCount == 0)
        enet_packet_destroy(copy);
    enet_packet_destroy(event.packet);
}
