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
    // The client's live flag, delay and banners, for the HUD and the map screen.
    VntTrackingStatus& status() override { return status_; }

    VntVPosClient client;

private:
    class Status : public VntTrackingStatus
    {
    public:
        explicit Status(VntVPosClient& client) : client(client) {}
        bool hasClient() const override { return true; }
        bool isLive() override { return client.isLive(); }
        int getDataDelay() override { return client.getDataDelay(); }
        std::vector<BtkRefPtr<GngImage>> getBanners() override { return client.getBanners(); }
        float getBannerTime() override { return client.getBannerTime(); }

    private:
        VntVPosClient& client;
    };
    Status status_{client};
};
