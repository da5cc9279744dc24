// Where the atmosphere's thermals get their cumulus clouds: the cloud group as the GL-free
// weather sees it. The renderer's cloud group implements it; without one, thermals carry
// no clouds.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

class VntCloudData;

// A cloud as its thermal keeps it: the cloud, the scene node that places it, and the
// cloud's GL-free part (the same object as cloud, alive as long as cloud is held).
struct VntCloudHandle
{
    BtkRefPtr<BtkObject> cloud;
    BtkRefPtr<BtkObject> holder;
    VntCloudData* data = nullptr;
};

class VntCloudHost
{
public:
    virtual ~VntCloudHost() = default;

    // The group as a reference-counted object, which the atmosphere holds while it lives;
    // null for a host that someone else keeps alive.
    virtual BtkObject* hostObject() { return nullptr; }

    // A new cumulus cloud for a thermal of the radius (m) with its base point at the
    // position (degrees, m above sea level); false when no cloud can be made.
    virtual bool createCumulus(double radius, double latitude, double longitude, double altitude,
                               VntCloudHandle& out) = 0;
    // Takes the cloud's holder out of the group, which takes the cloud away.
    virtual void removeCloud(BtkObject* holder) = 0;
};
