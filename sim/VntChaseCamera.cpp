/*
 * Turns a queue of timed poses into a delayed view. addPose advances the pose clock and appends;
 * update drops the poses that have fallen behind, copies one into the camera and rebuilds local
 * frame, position and attitude in that order. After reset the queue is empty, and update leaves
 * the camera alone until a pose arrives.
 */
#include "sim/VntChaseCamera.h"

#include "flight/VntAircraftState.h"
#include "sim/VntSimGlobals.h"

#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
}

void VntChaseCamera::reset()
{
    poses.clear();
    time = 0;
    delay = 1.0;
}

void VntChaseCamera::addPose(double dt, double lat, double lon, double alt, double roll, double pitchDegrees,
                             double headingDegrees)
{
    time += dt;
    poses.push_back({time, lat, lon, alt, float(roll), float(pitchDegrees), float(headingDegrees)});
}

void VntChaseCamera::update(const VntAircraftState& viewAircraft)
{
    if (poses.empty())
        return;
    const double behind = time - delay / timeScale;
    // Stops once poses[1] is no longer older than the delayed time, or when two poses are left.
    // With time 10, delay 1 and timeScale 2, behind is 9.5.
    while (poses.size() > 2 && poses[1].time < behind)
        poses.pop_front();
    const Pose& pose = (poses.size() > 2 && poses[1].time < time) ? poses[1] : poses[0];

    latitude = pose.latitude;
    longitude = pose.longitude;
    altitude = pose.altitude;
    poseRoll = pose.roll;
    posePitch = pose.pitch;
    poseHeading = pose.heading;
    updateLocalFrame();
    const BtkVec3d at = earthPosition();
    poseX = at.x;
    poseY = at.y;
    poseZ = at.z;
    updateAttitude();

    const double m = (viewAircraft.earthPosition - at).length();
    if (distance + m < minimumDistance) {
        distance = minimumDistance - m;
        applyDistance();
    }
    // Turning and tilting the camera moves the viewpoint aside and up, more the farther it is.
    const double reach = distance + m;
    GngMatrixd offset;
    offset.makeTranslation(0.0, -std::sin(heading * degToRad / 2.0) * reach, std::sin(pitch * degToRad / 3.0) * reach);
    attitude = GngMatrixd::product(offset, attitude);
}

void VntChaseCamera::updateAttitude() { attitude = attitudeOf(poseHeading, posePitch, poseRoll); }
