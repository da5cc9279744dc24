// The ENet client as the flight screen's multiplayer client: every call goes to one
// VntClient, whose thread the flight screen starts after connecting.
#pragma once

#include "base/BtkRefPtr.h"
#include "net/client/VntClient.h"
#include "sim/VntMultiplayerClient.h"

class VntMPClient : public VntMultiplayerClient
{
public:
    VntMPClient();
    ~VntMPClient() override;

    bool createHost(int bandwidthIn, int bandwidthOut) override;
    bool connect(const std::string& server, int port, int timeoutMs) override;
    void start() override;
    void send(const VntNetMessage& message, bool reliable) override;
    void setRejoinMessage(const VntNetMessage& message) override;
    bool receive(VntNetMessage& message) override;
    void flush() override;
    void stop() override;
    void disconnect() override;
    bool hasMessages() override;
    int state() override;
    void updateRates() override;
    bool trafficStats(double& inRate, double& outRate, uint64_t& inTotal, uint64_t& outTotal) override;

    VntClient& client() { return *client_; }

private:
    BtkRefPtr<VntClient> client_;
};
