// The ENet client of the simulator and the launcher: one host with one peer (the server),
// two outgoing queues (reliable on channel 0, unreliable on channel 1) and one incoming
// queue. The simulator starts its thread, which services the host about every 6 ms and
// reconnects by itself after a lost connection; the launcher never starts it and calls
// service() from its own thread. The owner never waits on the network: send() only
// appends, hasMessages() and receive() only try their lock.
//
// Locks: the host lock is taken first and held for a whole pass; the queue, incoming and
// state locks are taken one at a time inside it, never nested with each other.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkThread.h"
#include "net/protocol/VntNetMessage.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

class VntClient : public BtkThread
{
public:
    enum State { DISCONNECTED = 0, CONNECTING = 1, CONNECTED = 2 };

    VntClient();
    // Stops and joins a running thread before the host goes.
    ~VntClient() override;

    // Bandwidths in bits per second, 0 for no limit.
    bool createHost(uint32_t bandwidthIn, uint32_t bandwidthOut);
    bool connect(const std::string& hostName, int port, uint32_t timeoutMs);
    void send(const VntNetMessage& message, bool reliable);
    // Sent reliably as the first message of every connection made by a reconnect (the
    // simulator's CONNECT: the server binds its slot to a new connection only on it).
    void setRejoinMessage(const VntNetMessage& message);
    bool hasMessages();
    // Moves the oldest incoming message (cursor 0) into `message`; false, leaving it
    // untouched, when there is none or the queue is busy.
    bool receive(VntNetMessage& message);
    int state();
    void flush();
    void stop();
    void disconnect();
    // Once per frame: bytes per second over the last 5 s or more.
    void updateRates();
    // One pass: queued messages out, a reconnect when disconnected, every pending event in.
    void service(uint32_t timeoutMs);
    void run() override;

    double incomingRate() const { return incomingRate_; } // bytes/s
    double outgoingRate() const { return outgoingRate_; } // bytes/s
    uint64_t bytesReceived() const { return bytesReceived_.load(std::memory_order_relaxed); }
    uint64_t bytesSent() const { return bytesSent_.load(std::memory_order_relaxed); }

    // Milliseconds of a monotonic clock for the rates; tests put their own.
    void setRateClock(std::function<double()> nowMs);

    // Events one pass handles at most before it leaves the rest for the next.
    static constexpr int maxEventsPerPass = 100000;
    // Bytes the incoming queue holds at most; a server that sends faster than the owner
    // takes its messages loses what does not fit.
    static constexpr size_t maxIncomingBytes = 8 * 1024 * 1024;

private:
    void setState(int value);
    void sendQueued(std::vector<VntNetMessage>& queue, bool reliable);
    void startReconnect();
    bool resolve(void* address);
    void handleEvents(uint32_t timeoutMs);
    void handleReceived(const uint8_t* data, size_t size);
    void sendRejoin();
    void restartRateTimer();

    BtkMutex queueLock_;
    BtkMutex incomingLock_;
    BtkMutex hostLock_;
    BtkMutex stateLock_;
    int state_ = DISCONNECTED;
    bool stopFlag_ = false;
    bool running_ = false;
    std::string hostName_;
    int port_ = 0;
    std::function<double()> rateClock_;
    double rateStartMs_ = 0;
    double incomingRate_ = 0;
    double outgoingRate_ = 0;
    // 64-bit so the totals and rates stay right past 4 GiB; atomic because the owner
    // shows them while the thread counts.
    std::atomic<uint64_t> bytesReceived_{0};
    std::atomic<uint64_t> bytesSent_{0};
    uint64_t lastBytesReceived_ = 0;
    uint64_t lastBytesSent_ = 0;
    bool reconnectWarned_ = false; // one warning per lost connection
    VntNetMessage rejoinMessage_;  // empty for none; under the host lock
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    std::vector<VntNetMessage> reliableQueue_;
    std::vector<VntNetMessage> unreliableQueue_;
    std::deque<VntNetMessage> incomingQueue_;
    size_t incomingBytes_ = 0;  // under the incoming lock
    bool incomingFull_ = false; // a message was dropped since the queue last had room
};
