// Three floats: positions and directions inside a cloud's local north-east-down frame (m),
// where single precision is plenty and keeps the particles small.
#pragma once

#include <cmath>

struct VntVec3f
{
    float x = 0, y = 0, z = 0;

    constexpr VntVec3f() = default;
    constexpr VntVec3f(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    VntVec3f operator+(const VntVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    VntVec3f operator-(const VntVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    VntVec3f operator-() const { return {-x, -y, -z}; }
    VntVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    VntVec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    float dot(const VntVec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    VntVec3f cross(const VntVec3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    // This vector at length 1; a zero vector stays zero.
    VntVec3f normalized() const
    {
        const float l = length();
        return l > 0.0f ? *this / l : *this;
    }
};
