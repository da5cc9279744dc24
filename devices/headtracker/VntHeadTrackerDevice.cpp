#include "devices/headtracker/VntHeadTrackerDevice.h"

bool VntHeadTrackerDevice::init(void* window)
{
    // Started is not tracking: until a pose arrives the pilot's own view stays.
    active = false;
    return tracker.init(window);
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
    active = tracker.active && (active || result == 0);
    return result;
}

void VntHeadTrackerDevice::shutdown()
{
    tracker.shutdown();
    active = false;
}
