// A rotation as a unit quaternion, vector part first (x, y, z) and scalar last (w). The
// aircraft's attitude is one: it rotates body vectors into the local north-east-down
// frame. Used as a plain 4-vector too, for the attitude's time derivative.
#pragma once

#include <cmath>

struct VntQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

    constexpr VntQuaternion() = default;
    constexpr VntQuaternion(double xValue, double yValue, double zValue, double wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue)
    {
    }

    // Heading about the local down axis, then pitch about the new y axis, then roll about
    // the body x axis (radians).
    static VntQuaternion fromEuler(double heading, double pitch, double roll)
    {
        const double cPsi = std::cos(heading / 2), sPsi = std::sin(heading / 2);
        const double cTheta = std::cos(pitch / 2), sTheta = std::sin(pitch / 2);
        const double cPhi = std::cos(roll / 2), sPhi = std::sin(roll / 2);
        return {sPhi * cTheta * cPsi - cPhi * sTheta * sPsi, cPhi * sTheta * cPsi + sPhi * cTheta * sPsi,
                cPhi * cTheta * sPsi - sPhi * sTheta * cPsi, cPhi * cTheta * cPsi + sPhi * sTheta * sPsi};
    }

    double length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

    // Divides by the length; a degenerate quaternion (length below 1e-9) stays as it is.
    void normalize()
    {
        double l = length();
        if (l < 1e-9)
            l = 1.0;
        x /= l;
        y /= l;
        z /= l;
        w /= l;
    }

    // Time derivative of this attitude for body rates (p, q, r) in rad/s.
    VntQuaternion rate(double p, double q, double r) const
    {
        return {0.5 * (w * p - z * q + y * r), 0.5 * (w * q + z * p - x * r), 0.5 * (x * q - y * p + w * r),
                0.5 * (-x * p - y * q - z * r)};
    }

    VntQuaternion operator+(const VntQuaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    VntQuaternion operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    VntQuaternion& operator+=(const VntQuaternion& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
};
