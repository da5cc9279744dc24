// The tracking client behind the flight screen's interface. The flight screen writes date,
// mode and dataInterval before start(), which hands them to the client. The service's
// domain and salt and the compression option come from the owner that creates the link.
#pragma once

#include "net/tracking/VntVPosClient.h"
#include "sim/VntTrackingClient.h"

class VntTrackingLink : public VntTrackingClient
{
public:
    explicit VntTrackingLink(const std::string& serviceDomain = "", const std::string& serviceSalt = "",
                             bool useCompression = false);

    void configure(const std::string& user, const std::string& password, const std::string& server,
                   int port) override;
    void setContest(const std::string& contest) override;
    void setDataDelay(double seconds) override;
    double getServerTime() override;
    // Only tracking aircraft are registered.
    void addAircraft(VntAircraft* aircraft) override;
    void start() override;
    void stop() override;
    void join() override;

    // The HUD and the map screen read live state, delay and banners here.
    VntVPosClient client;
};
