// The chase camera: follows the viewed aircraft along its own path. The flight step adds
// one pose per physics sub-step; each rendered frame takes the pose that lies `delay`
// seconds of pose time behind (scaled by the time speed-up) and stands `distance` behind
// it, never nearer than 7 m to the aircraft.
#pragma once

#include "sim/VntGeoCamera.h"

#include <deque>

class VntAircraftState;

class VntChaseCamera : public VntGeoCamera
{
public:
    struct Pose
    {
        double time;                         // s of pose time
        double latitude, longitude, altitude; // degrees, m
        float roll, pitch, heading;          // degrees
    };

    VntChaseCamera() : VntGeoCamera(Chase) {}

    void reset();
    void addPose(double dt, double latitude, double longitude, double altitude, double roll, double pitch,
                 double heading);
    // One rendered frame while current; nothing while no pose is stored.
    void update(const VntAircraftState& viewAircraft);
    void updateAttitude();

    static constexpr double minimumDistance = 7.0; // m from the aircraft

    double poseX = 0, poseY = 0, poseZ = 0;                // m, earth-centred
    double poseHeading = 0, posePitch = 0, poseRoll = 0;    // degrees
    double time = 0;                                        // s
    double delay = 1.0;                                     // s
    std::deque<Pose> poses;
    GngMatrixd attitude; // north-east-down at the pose to camera axes, with the offsets
};
