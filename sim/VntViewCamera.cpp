#include "sim/VntViewCamera.h"

#include "navdata/VntOptions.h"
#include "sim/VntSimGlobals.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double minimumFov = 10.0, maximumFov = 80.0; // degrees
} // namespace

VntViewCamera::VntViewCamera(int cameraMode) : mode(cameraMode)
{
    if (mode != Inside)
        distance = initialDistance;
    updateRotation();
    applyDistance();
}

void VntViewCamera::panLeft(double x) { setHeading(heading - x); }
void VntViewCamera::panRight(double x) { setHeading(heading + x); }
void VntViewCamera::pitchDown(double x) { setPitch(pitch - x); }
void VntViewCamera::pitchUp(double x) { setPitch(pitch + x); }

void VntViewCamera::setHeading(double h)
{
    heading = h;
    clampHeading();
    updateRotation();
}

void VntViewCamera::setPitch(double p)
{
    pitch = p;
    clampPitch();
    updateRotation();
}

void VntViewCamera::setOrientation(double h, double p)
{
    heading = h;
    pitch = p;
    clampHeading();
    clampPitch();
    updateRotation();
}

void VntViewCamera::clampHeading()
{
    if (mode == Inside) {
        heading = std::clamp(heading, -theOptions.cam_max_pan_left, theOptions.cam_max_pan_right);
        return;
    }
    if (heading < -180.0)
        heading += 360.0;
    if (heading > 180.0)
        heading -= 360.0;
}

void VntViewCamera::clampPitch()
{
    if (mode == Inside)
        pitch = std::clamp(pitch, -theOptions.cam_max_pan_down, theOptions.cam_max_pan_up);
    else
        pitch = std::clamp(pitch, -90.0, 90.0);
}

// Turns by -heading about the vertical, then by -pitch about the new lateral axis: a
// vector along (heading, pitch) comes out as the camera's +x.
void VntViewCamera::updateRotation()
{
    const double h = heading * degToRad, p = pitch * degToRad;
    const double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
    rotation.makeIdentity();
    // Rows: forward, right and down of the camera in the frame it looks from (z down).
    const double rows[3][3] = {{ch * cp, sh * cp, -sp}, {-sh, ch, 0.0}, {ch * sp, sh * sp, cp}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.at(r, c) = rows[r][c];
    rotation.kind = GngKind::rotation;
}

// The pivot lies `distance` ahead of the eye.
void VntViewCamera::applyDistance()
{
    distanceMatrix.makeTranslation(distance, 0.0, 0.0);
}

void VntViewCamera::zoomIn(double x)
{
    if (mode != Inside) {
        distance -= x;
    } else if (!zoomLatch) {
        fieldOfView = std::max(minimumFov, fieldOfView - fovStep);
        zoomLatch = true;
    }
    applyDistance();
}

void VntViewCamera::zoomOut(double x)
{
    if (mode != Inside) {
        distance += x;
    } else if (!zoomLatch) {
        fieldOfView = std::min(maximumFov, fieldOfView + fovStep);
        zoomLatch = true;
    }
    applyDistance();
}
