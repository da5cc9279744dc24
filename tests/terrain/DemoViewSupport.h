// What the demo-scenery tests share: a camera at a point of the scenery looking along a
// heading, pitched down, with the render origin at the eye.
#pragma once

#include "base/BtkMath.h"
#include "base/BtkVec3d.h"
#include "engine/GngCamera.h"

#include <cmath>

namespace demo_view {

// The eye at (lat, lon in degrees, alt in m) looking along `heading` degrees from north,
// `pitch` degrees below the horizon; the render origin is moved to the eye.
inline void aim(GngCamera& camera, double lat, double lon, double alt, double heading, double pitch)
{
    constexpr double degToRad = M_PI / 180.0;
    geoToCartesian(lat, lon, alt);
    BtkVec3d eye = Btk::renderOrigin;
    double h = heading * degToRad, p = pitch * degToRad;
    double la = lat * degToRad, lo = lon * degToRad;
    BtkVec3d north(-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la));
    BtkVec3d east(-std::sin(lo), std::cos(lo), 0);
    BtkVec3d up = eye / eye.length();
    BtkVec3d forward = (north * std::cos(h) + east * std::sin(h)) * std::cos(p) - up * std::sin(p);
    camera.lookAt({0, 0, 0}, {float(forward.x * 100), float(forward.y * 100), float(forward.z * 100)},
                  {float(up.x), float(up.y), float(up.z)});
}

} // namespace demo_view
