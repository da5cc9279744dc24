// The head tracker as the flight screen reads it: started on the window, then asked for
// the latest head pose once per rendered frame. The device layer implements it; the
// flight services create it.
#pragma once

class VntHeadTracker
{
public:
    virtual ~VntHeadTracker() = default;
    virtual bool init(void* window) = 0;
    // 0 when a new pose was taken.
    virtual int update() = 0;
    virtual void shutdown() = 0;

    // Each -1..1.
    double yaw = 0, pitch = 0, roll = 0, x = 0, y = 0, z = 0;
    // A pose has arrived and tracking goes on: the view follows the head.
    bool active = false;
};

// Null implementation: never starts until the device layer binds the real one.
class VntNullHeadTracker : public VntHeadTracker
{
public:
    bool init(void*) override { return false; }
    int update() override { return 5; }
    void shutdown() override {}
};
