// What the HUD reads of the online-tracking client: whether there is one, whether its data
// are live and how far they lag, and the banner images it has fetched with their display
// time. The tracking client implements it; the null form below reports no client.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngImage.h"

#include <vector>

class VntTrackingStatus
{
public:
    virtual ~VntTrackingStatus() = default;
    virtual bool hasClient() const = 0;
    virtual bool isLive() = 0;
    virtual int getDataDelay() = 0; // s
    // A copy of the list: the client's thread may replace its own meanwhile.
    virtual std::vector<BtkRefPtr<GngImage>> getBanners() = 0;
    virtual float getBannerTime() = 0; // s each banner stands
};

// Null implementation: no client, not live, no banners.
class VntNullTrackingStatus : public VntTrackingStatus
{
public:
    bool hasClient() const override { return false; }
    bool isLive() override { return false; }
    int getDataDelay() override { return 0; }
    std::vector<BtkRefPtr<GngImage>> getBanners() override { return {}; }
    float getBannerTime() override { return 10.0f; }
};
