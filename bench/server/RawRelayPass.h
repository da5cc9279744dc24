// What a relay with no game logic does per service: wait for one packet and send it on,
// unreliably, to every other connected peer.
#pragma once

#include <enet/enet.h>

inline void relayOnePacket(ENetHost* host, enet_uint32 timeoutMs)
{
    ENetEvent event;
    if (enet_host_service(host, &event, timeoutMs) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE)
        return;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* peer = &host->peers[i];
        if (peer == event.peer || peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        enet_peer_send(peer, 1, enet_packet_create(event.packet->data, event.packet->dataLength, 0));
    }
    enet_packet_destroy(event.packet);
}
