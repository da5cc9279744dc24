#include "devices/headtracker/VntHeadTrackerDevice.h"

bool VntHeadTrackerDevice::init(void* window)
{
    active = tracker.init(window);
    return active;
}

int VntHeadTrackerDevice::update()
{
    const int result = tracker.update();
    if (result == 0) {
        yaw = tracker.yaw;
        pitch = tracker.pitch;
        roll = tracker.roll;
        x = tracker.x;
        y = tracker.y;
        z = tracker.z;
    }
    active = tracker.active;
    return result;
}

void VntHeadTrackerDevice::shutdown()
{
    tracker.shutdown();
    active = false;
}
