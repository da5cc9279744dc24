// A view camera with a place of its own on the globe (free flight, chase, overview): the
// rotation of the local north-east-down frame at its latitude and longitude, and the
// attitude helper the free-flight and chase cameras share.
#pragma once

#include "base/BtkVec3d.h"
#include "sim/VntViewCamera.h"

class VntGeoCamera : public VntViewCamera
{
public:
    using VntViewCamera::VntViewCamera;

    // localFrame := north-east-down at (latitude, longitude) to earth-centred axes.
    void updateLocalFrame();
    // Earth-centred point of the camera's own position (m).
    BtkVec3d earthPosition() const;

    // North-east-down to camera axes (x forward, y right, z down) for a camera turned by
    // heading, pitched up by pitch and banked right by roll (degrees).
    static GngMatrixd attitudeOf(double headingDegrees, double pitchDegrees, double rollDegrees);

    GngMatrixd localFrame; // rotation: north-east-down to earth-centred
};
