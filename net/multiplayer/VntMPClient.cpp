/*
 * Forwards the flight screen's client interface to the one VntClient it holds, adding no queue,
 * lock or state of its own. Signed settings are turned into unsigned ones on the way.
 */
#include "net/multiplayer/VntMPClient.h"

// client_ is set here and not replaced later, so the methods below dereference it without a null
// check.
VntMPClient::VntMPClient() : client_(new VntClient) {}

// The client's own destructor stops and joins its thread.
VntMPClient::~VntMPClient() = default;

bool VntMPClient::createHost(int bandwidthIn, int bandwidthOut)
{
    // Negative values become 0 before the cast: uint32_t(-1) would otherwise ask for 4294967295.
    return client_->createHost(uint32_t(bandwidthIn < 0 ? 0 : bandwidthIn), uint32_t(bandwidthOut < 0 ? 0 : bandwidthOut));
}

bool VntMPClient::connect(const std::string& server, int port, int timeoutMs)
{
    // The timeout is clamped like the bandwidths; the port goes through as given.
    return client_->connect(server, port, uint32_t(timeoutMs < 0 ? 0 : timeoutMs));
}

void VntMPClient::start()
{
    client_->start();
}

void VntMPClient::send(const VntNetMessage& message, bool reliable)
{
    client_->send(message, reliable);
}

void VntMPClient::setRejoinMessage(const VntNetMessage& message)
{
    client_->setRejoinMessage(message);
}

bool VntMPClient::receive(VntNetMessage& message)
{
    return client_->receive(message);
}

void VntMPClient::flush()
{
    client_->flush();
}

void VntMPClient::stop()
{
    client_->stop();
}

void VntMPClient::disconnect()
{
    client_->disconnect();
}

bool VntMPClient::hasMessages()
{
    return client_->hasMessages();
}

int VntMPClient::state()
{
    return client_->state();
}

void VntMPClient::updateRates()
{
    client_->updateRates();
}

bool VntMPClient::trafficStats(double& inRate, double& outRate, uint64_t& inTotal, uint64_t& outTotal)
{
    inRate = client_->incomingRate();
    outRate = client_->outgoingRate();
    inTotal = client_->bytesReceived();
    outTotal = client_->bytesSent();
    return true;
}
