// A stand-in server for the client tests: an ENet host on 127.0.0.1 (a free port the
// system picks) serviced by its own thread. It records every packet it receives with its
// channel and flags, can echo packets back as they came, send packets to its clients and
// drop them. The thread ends with the object, or by itself after a minute.
#pragma once

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackServer
{
public:
    struct Packet
    {
        uint8_t channel = 0;
        bool reliable = false;
        std::vector<uint8_t> bytes;
    };
    // Called on the server thread for every packet; returns packets to answer with.
    using Replier = std::function<std::vector<Packet>(const Packet&)>;

    explicit LoopbackServer(Replier replier = nullptr) : replier_(std::move(replier))
    {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        host_ = enet_host_create(&address, 4, 2, 0, 0);
        if (host_) {
            ENetAddress bound{};
            enet_socket_get_address(host_->socket, &bound);
            port_ = bound.port;
            thread_ = std::thread([this] { loop(); });
        }
    }
    ~LoopbackServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (host_)
            enet_host_destroy(host_);
        enet_deinitialize();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return host_ != nullptr; }
    int port() const { return port_; }

    // A replier that sends every packet back as it came.
    static std::vector<Packet> echoAll(const Packet& packet) { return {packet}; }

    void sendToClients(const std::vector<uint8_t>& bytes, bool reliable)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outgoing_.push_back({reliable ? uint8_t{0} : uint8_t{1}, reliable, bytes});
    }
    // Disconnects every client, as a server does that drops a player.
    void dropClients()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropRequested_ = true;
    }
    // A paused server answers nothing; pausing returns once the current pass has ended.
    void pause(bool paused)
    {
        paused_ = paused;
        while (paused && !idle_ && thread_.joinable())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<Packet> received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int connects()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connects_;
    }
    // Waits up to `timeoutMs` for the condition, checked after every server pass.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    void loop()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            idle_ = paused_.load();
            if (idle_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            sendPending();
            ENetEvent event;
            while (enet_host_service(host_, &event, 2) > 0)
                handle(event);
        }
    }

    void sendPending()
    {
        std::vector<Packet> packets;
        bool drop = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            packets.swap(outgoing_);
            std::swap(drop, dropRequested_);
        }
        for (const Packet& packet : packets)
            sendToAll(packet);
        if (drop)
            for (size_t i = 0; i < host_->peerCount; ++i)
                if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED)
                    enet_peer_disconnect(&host_->peers[i], 0);
    }

    void sendToAll(const Packet& packet)
    {
        for (size_t i = 0; i < host_->peerCount; ++i) {
            ENetPeer* peer = &host_->peers[i];
            if (peer->state != ENET_PEER_STATE_CONNECTED)
                continue;
            ENetPacket* out = enet_packet_create(packet.bytes.data(), packet.bytes.size(),
                                                 packet.reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
            if (enet_peer_send(peer, packet.channel, out) != 0)
                enet_packet_destroy(out);
        }
    }

    void handle(const ENetEvent& event)
    {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++connects_;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            Packet packet;
            packet.channel = event.channelID;
            packet.reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
            packet.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(packet);
            }
            if (replier_)
                for (const Packet& answer : replier_(packet))
                    sendToAll(answer);
        }
    }

    Replier replier_;
    ENetHost* host_ = nullptr;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> idle_{false};
    std::mutex mutex_;
    std::vector<Packet> outgoing_;
    std::vector<Packet> received_;
    bool dropRequested_ = false;
    int connects_ = 0;
};
