/*
 * Keeps one ENet connection to a server and exchanges messages with it through queues. send() and
 * receive() touch only the queues; a service() pass hands queued messages to ENet, starts a
 * reconnect if the link has dropped, then collects what arrived. run() repeats such passes until
 * stop() is called. hostLock_ covers the work on the ENet host and peer, the stop flag and the
 * rate clock; the queues and the state have locks of their own, taken inside it. createHost() must
 * succeed before connect() can.
 */
#include "net/client/VntClient.h"

#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "net/protocol/VntNet.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>

VntClient::VntClient()
{
    setState(DISCONNECTED);
    rateClock_ = [] { return static_cast<double>(BtkTimer::nowNs()) / 1e6; };
    // ENet must be initialized before any other call to it; the destructor makes the matching
    // deinitialize call last, after the host is destroyed.
    if (enet_initialize() != 0) {
        fprintf(stderr, "An error occurred while initializing ENet.\n");
        abort();
    }
}

VntClient::~VntClient()
{
    if (isStarted()) {
        hostLock_.lock();
        const bool wasRunning = running_;
        stopFlag_ = true;
        // Must be released before join(): the thread needs this lock to read the stop flag, so
        // holding it here would block both for good.
        hostLock_.unlock();
        if (wasRunning)
            logWarning() << "Waiting for MP client thread to exit....";
        // Nothing below may go while a pass could still touch it.
        join();
        if (wasRunning)
            logWarning() << "MP client finished";
    }
    if (host_)
        enet_host_destroy(host_);
    enet_deinitialize();
}

void VntClient::setState(int value)
{
    BtkScopedLock lock(stateLock_);
    state_ = value;
}

int VntClient::state()
{
    BtkScopedLock lock(stateLock_);
    return state_;
}

void VntClient::setRateClock(std::function<double()> nowMs)
{
    BtkScopedLock lock(hostLock_);
    rateClock_ = std::move(nowMs);
    // The new clock may have another origin; a start time taken from the old one would give a
    // meaningless interval.
    restartRateTimer();
}

// Callers hold hostLock_, which guards both the clock and the start time.
void VntClient::restartRateTimer()
{
    rateStartMs_ = rateClock_();
}

bool VntClient::createHost(uint32_t bandwidthIn, uint32_t bandwidthOut)
{
    BtkScopedLock lock(hostLock_);
    // The arguments are in bits per second and ENet takes bytes: 80000 becomes 10000. Anything
    // below 8 divides to 0, which ENet treats as unlimited. The host has a single peer slot, so a
    // new connection needs the old peer to be reset first.
    host_ = enet_host_create(nullptr, 1, VntNet::CHANNEL_COUNT, bandwidthIn / 8, bandwidthOut / 8);
    if (!host_) {
        logError() << "An error occurred while trying to create an ENet client host";
        return false;
    }
    host_->maximumPacketSize = VntNet::MAX_PACKET_BYTES;
    return true;
}

// The pointer must refer to an ENetAddress. The stored name is looked up on each call, so a
// reconnect follows a changed host address.
bool VntClient::resolve(void* address)
{
    ENetAddress* target = static_cast<ENetAddress*>(address);
    target->port = static_cast<enet_uint16>(port_);
    return enet_address_set_host(target, hostName_.c_str()) == 0;
}

bool VntClient::connect(const std::string& hostName, int port, uint32_t timeoutMs)
{
    BtkScopedLock lock(hostLock_);
    // Stored before anything can fail, because startReconnect() takes its target from here.
    hostName_ = hostName;
    port_ = port;
    // The first rates then count from the connection, not from the clock's origin.
    restartRateTimer();
    if (!host_) {
        logPrintf(LOG_ERROR, "Connection to %s:%d failed!", hostName.c_str(), port);
        return false;
    }
    ENetAddress address{};
    if (!resolve(&address)) {
        logPrintf(LOG_ERROR, "Connection to %s:%d failed!", hostName.c_str(), port);
        return false;
    }
    peer_ = enet_host_connect(host_, &address, VntNet::CHANNEL_COUNT, 0);
    if (!peer_) {
        logError() << "No available peers for initiating an ENet connection.";
        return false;
    }
    ENetEvent event;
    // Waits up to timeoutMs for one event with hostLock_ held, so stop(), flush() and the passes
    // of run() wait as long.
    const int got = enet_host_service(host_, &event, timeoutMs);
    if (got > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
        logPrintf(LOG_INFO, "Connection to %s:%d OK", hostName.c_str(), port);
        reconnectWarned_ = false;
        setState(CONNECTED);
        return true;
    }
    if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event.packet);
    // Frees the only peer slot. peer_ stays set and the state is not touched, so from DISCONNECTED
    // the next service() pass tries this address again.
    enet_peer_reset(peer_);
    logPrintf(LOG_ERROR, "Connection to %s:%d failed!", hostName.c_str(), port);
    return false;
}

// Copies the message and returns without touching ENet. A pass empties the reliable queue first,
// so the order between reliable and unreliable messages is not kept.
void VntClient::send(const VntNetMessage& message, bool reliable)
{
    BtkScopedLock lock(queueLock_);
    (reliable ? reliableQueue_ : unreliableQueue_).push_back(message);
}

void VntClient::setRejoinMessage(const VntNetMessage& message)
{
    BtkScopedLock lock(hostLock_);
    rejoinMessage_ = message;
}

// Called with hostLock_ held. Goes straight to ENet instead of through reliableQueue_; an empty
// message means that none was set.
void VntClient::sendRejoin()
{
    if (rejoinMessage_.size() == 0 || !peer_)
        return;
    ENetPacket* packet = enet_packet_create(rejoinMessage_.data(), rejoinMessage_.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return;
    if (enet_peer_send(peer_, VntNet::RELIABLE_CHANNEL, packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    bytesSent_.fetch_add(rejoinMessage_.size(), std::memory_order_relaxed);
}

// False can also mean that the lock was busy, so a caller should ask again later rather than
// conclude that nothing is waiting.
bool VntClient::hasMessages()
{
    if (!incomingLock_.tryLock())
        return false;
    const bool waiting = !incomingQueue_.empty();
    incomingLock_.unlock();
    return waiting;
}

bool VntClient::receive(VntNetMessage& message)
{
    if (!incomingLock_.tryLock())
        return false;
    const bool waiting = !incomingQueue_.empty();
    if (waiting) {
        message = std::move(incomingQueue_.front());
        incomingQueue_.pop_front();
        // The size is read from the target, since the queue's element has been moved from and
        // popped. incomingBytes_ must stay the sum of the sizes in the queue, or the limit in
        // handleReceived() drifts.
        incomingBytes_ -= message.size();
    }
    incomingLock_.unlock();
    return waiting;
}

// Pushes out packets already handed to ENet; messages still in the send queues wait for the next
// service() pass.
void VntClient::flush()
{
    BtkScopedLock lock(hostLock_);
    if (host_)
        enet_host_flush(host_);
}

// Sets the flag and returns at once; run() sees it before its next pass. Waiting for the thread is
// left to join().
void VntClient::stop()
{
    BtkScopedLock lock(hostLock_);
    stopFlag_ = true;
}

void VntClient::sendQueued(std::vector<VntNetMessage>& queue, bool reliable)
{
    std::vector<VntNetMessage> taken;
    {
        BtkScopedLock lock(queueLock_);
        // Swapping keeps the lock short: send() does not have to wait while ENet takes the
        // packets.
        taken.swap(queue);
    }
    // Without a peer the messages of this pass are dropped.
    if (!peer_)
        return;
    const enet_uint8 channel = reliable ? VntNet::RELIABLE_CHANNEL : VntNet::UNRELIABLE_CHANNEL;
    for (const VntNetMessage& message : taken) {
        ENetPacket* packet =
            enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet)
            continue;
        // ENet refuses packets for a peer that is not connected; they are ours to free then.
        if (enet_peer_send(peer_, channel, packet) != 0) {
            enet_packet_destroy(packet);
            continue;
        }
        // Counts the message bytes that ENet accepted, without its protocol overhead.
        bytesSent_.fetch_add(message.size(), std::memory_order_relaxed);
    }
}

void VntClient::startReconnect()
{
    // run() may retry every few milliseconds, so the flag limits these messages to the first
    // attempt; a successful connection clears it.
    if (!reconnectWarned_)
        logWarning() << "VntClient reconnecting...";
    ENetAddress address{};
    ENetPeer* peer = resolve(&address) ? enet_host_connect(host_, &address, VntNet::CHANNEL_COUNT, 0) : nullptr;
    if (!peer) {
        if (!reconnectWarned_)
            logError() << "VntClient: reconnect: No available peers for initiating an ENet connection.";
        reconnectWarned_ = true;
        // The state stays DISCONNECTED and peer_ keeps its old value, which is what makes the next
        // pass try again.
        return;
    }
    reconnectWarned_ = true;
    peer_ = peer;
    setState(CONNECTING);
}

void VntClient::handleReceived(const uint8_t* data, size_t size)
{
    if (size == 0) {
        logWarning() << "VntClient: Empty packet!";
        return;
    }
    bytesReceived_.fetch_add(size, std::memory_order_relaxed);
    BtkScopedLock lock(incomingLock_);
    // At the limit the newest message is dropped, reliable or not, and the waiting ones stay. Its
    // bytes still count as received. The warning appears once until a message fits again.
    if (incomingBytes_ + size > maxIncomingBytes) {
        if (!incomingFull_)
            logPrintf(LOG_WARNING, "VntClient: %zu bytes waiting to be handled, dropping messages", incomingBytes_);
        incomingFull_ = true;
        return;
    }
    incomingFull_ = false;
    incomingQueue_.emplace_back(data, size);
    incomingBytes_ += size;
}

void VntClient::handleEvents(uint32_t timeoutMs)
{
    // The timeout applies to each wait, not to the whole pass, so with a nonzero value a pass can
    // hold hostLock_ for longer than timeoutMs.
    ENetEvent event;
    int events = 0;
    // The guard stops before taking one more event, so no connect or disconnect is lost:
    // what is left waits in ENet for the next pass.
    for (; events < maxEventsPerPass && enet_host_service(host_, &event, timeoutMs) > 0; ++events) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            fprintf(stderr, "Connected to %x:%u.\n", event.peer->address.host, event.peer->address.port);
            // connect() consumes its own event, so this branch serves the attempts begun by
            // startReconnect().
            if (state() == CONNECTING) {
                logInfo() << "VntClient: reconnect OK";
                reconnectWarned_ = false;
                // Before the owner sees the connection and queues anything for it: what
                // was queued while it was being made has been refused by ENet.
                sendRejoin();
                setState(CONNECTED);
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            logError() << "VntClient: Peer disconnected unexpectedly!";
            enet_peer_reset(event.peer);
            // With peer_ still set, this state makes the next service() pass reconnect; a
            // reconnect attempt that times out comes through here as well.
            setState(DISCONNECTED);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            handleReceived(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
    if (events == maxEventsPerPass)
        logWarning() << "VntClient: Infinite event handler loop. Breaking and dropping remaining packets!";
}

void VntClient::service(uint32_t timeoutMs)
{
    BtkScopedLock lock(hostLock_);
    if (!host_)
        return;
    // The queues are emptied even while the link is down. ENet then refuses the packets, so old
    // messages neither pile up nor go out after a reconnect.
    sendQueued(reliableQueue_, true);
    sendQueued(unreliableQueue_, false);
    // Only a client that once connected knows where to reconnect.
    if (state() == DISCONNECTED && peer_) {
        startReconnect();
        // No attempt could be started, so there are no events to wait for.
        if (state() == DISCONNECTED)
            return;
    }
    handleEvents(timeoutMs);
}

void VntClient::run()
{
    hostLock_.lock();
    running_ = true;
    hostLock_.unlock();
    for (;;) {
        hostLock_.lock();
        const bool stopping = stopFlag_;
        hostLock_.unlock();
        if (stopping)
            break;
        // A timeout of 0 keeps the pass short, and the 5 ms sleep runs without hostLock_, which
        // gives the other threads their chance to take it.
        service(0);
        BtkThread::usleep(5000);
    }
    hostLock_.lock();
    running_ = false;
    hostLock_.unlock();
}

// Holding hostLock_ throughout keeps run() from taking the disconnect event that this loop waits
// for. peer_ stays set afterwards, so a later service() pass would connect again; call stop()
// first to stay offline.
void VntClient::disconnect()
{
    BtkScopedLock lock(hostLock_);
    if (!host_ || !peer_)
        return;
    enet_peer_disconnect(peer_, 0);
    ENetEvent event;
    while (state() != DISCONNECTED) {
        // ENet sends the request and gets the answer only while it is serviced. Three seconds
        // without an event end the wait, and the peer is then reset without the server's answer.
        if (enet_host_service(host_, &event, 3000) <= 0)
            break;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            logDebug() << "VntClient disconnected OK";
            setState(DISCONNECTED);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    if (state() != DISCONNECTED) {
        logWarning() << "VntClient disconnect failed - force disconnect";
        enet_peer_reset(peer_);
        setState(DISCONNECTED);
    }
}

void VntClient::updateRates()
{
    // Gives up rather than wait for a pass in progress. Nothing is lost, because the byte totals
    // keep growing and the next call covers the longer interval.
    if (!hostLock_.tryLock())
        return;
    const double elapsedMs = rateClock_() - rateStartMs_;
    if (peer_ && elapsedMs > 5000) {
        const uint64_t received = bytesReceived();
        const uint64_t sent = bytesSent();
        // 60000 bytes in 6000 ms give 10000 bytes per second. The totals and the start time must
        // be renewed together, or the next rate would mix two intervals.
        incomingRate_ = static_cast<double>(received - lastBytesReceived_) / (elapsedMs / 1000);
        outgoingRate_ = static_cast<double>(sent - lastBytesSent_) / (elapsedMs / 1000);
        lastBytesReceived_ = received;
        lastBytesSent_ = sent;
        restartRateTimer();
    }
    hostLock_.unlock();
}
