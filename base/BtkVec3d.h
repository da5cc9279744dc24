// Three doubles: a point or vector in space.
#pragma once

#include <cmath>

// Does component-wise arithmetic on three doubles, returning new values except in the compound
// assignments, which change the vector in place. The length methods build on dot(), and no
// operation checks its operands.
struct BtkVec3d
{
    double x = 0, y = 0, z = 0;

    constexpr BtkVec3d() = default;
    constexpr BtkVec3d(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}

    BtkVec3d operator+(const BtkVec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    BtkVec3d operator-(const BtkVec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    BtkVec3d operator-() const { return {-x, -y, -z}; }
    BtkVec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // A zero divisor is not caught: the components become infinite or NaN.
    BtkVec3d operator/(double s) const { return {x / s, y / s, z / s}; }
    BtkVec3d& operator+=(const BtkVec3d& o) { x += o.x; y += o.y; z += o.z; return *this; }
    BtkVec3d& operator-=(const BtkVec3d& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    BtkVec3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison without tolerance; a NaN component makes a vector unequal even to itself.
    bool operator==(const BtkVec3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const BtkVec3d& o) const { return !(*this == o); }

    double dot(const BtkVec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: (1,0,0) cross (0,1,0) gives (0,0,1).
    BtkVec3d cross(const BtkVec3d& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length2() const { return dot(*this); }
    double length() const { return std::sqrt(length2()); }
    // Every index other than 0 and 1 selects z, out-of-range ones included.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
