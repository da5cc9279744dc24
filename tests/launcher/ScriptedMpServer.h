// A scripted multiplayer server for the launcher's login: an ENet host on 127.0.0.1 (a
// port the system picks) serviced by its own thread. It records every packet with its
// channel and answers each LOGIN with the next scripted list of packets, or with the spare
// answer when the script is used up (none unless set: a real server answers every login,
// and the launcher's logout logs in first). Every wait is bounded.
#pragma once

#include "net/protocol/VntNet.h"

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct MpPacket
{
    uint8_t channel = 0;
    bool reliable = false;
    std::vector<uint8_t> bytes;
};

class ScriptedMpServer
{
public:
    ScriptedMpServer()
    {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        host_ = enet_host_create(&address, 4, VntNet::CHANNEL_COUNT, 0, 0);
        port = host_ ? host_->address.port : 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedMpServer()
    {
        stop_ = true;
        thread_.join();
        if (host_)
            enet_host_destroy(host_);
        enet_deinitialize();
    }

    void answerNextLogin(std::vector<std::vector<uint8_t>> packets)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        script_.push_back(std::move(packets));
    }
    void answerSpareLogins(std::vector<std::vector<uint8_t>> packets)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        spare_ = std::move(packets);
    }
    std::vector<MpPacket> received()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return received_;
    }
    // Waits up to 5 s for a packet with this opcode.
    bool waitFor(uint8_t opcode)
    {
        for (int i = 0; i < 500; ++i) {
            for (const MpPacket& p : received())
                if (!p.bytes.empty() && p.bytes[0] == opcode)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    uint16_t port = 0;

private:
    void serve()
    {
        while (!stop_) {
            ENetEvent event;
            if (enet_host_service(host_, &event, 5) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            MpPacket packet{event.channelID, (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0,
                            std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength)};
            enet_packet_destroy(event.packet);
            std::vector<std::vector<uint8_t>> answer;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                received_.push_back(packet);
                if (!packet.bytes.empty() && packet.bytes[0] == VntNet::LOGIN) {
                    if (script_.empty()) {
                        answer = spare_;
                    } else {
                        answer = std::move(script_.front());
                        script_.pop_front();
                    }
                }
            }
            for (const std::vector<uint8_t>& bytes : answer)
                enet_peer_send(event.peer, VntNet::RELIABLE_CHANNEL,
                               enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(host_);
        }
    }

    ENetHost* host_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::deque<std::vector<std::vector<uint8_t>>> script_;
    std::vector<std::vector<uint8_t>> spare_;
    std::vector<MpPacket> received_;
};
