// Three floats: eye positions, camera frame vectors and small local offsets (cloud
// particles), where single precision is plenty and keeps arrays small.
#pragma once

#include <cmath>

struct BtkVec3f
{
    float x = 0, y = 0, z = 0;

    constexpr BtkVec3f() = default;
    constexpr BtkVec3f(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    BtkVec3f operator+(const BtkVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    BtkVec3f operator-(const BtkVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    BtkVec3f operator-() const { return {-x, -y, -z}; }
    BtkVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    BtkVec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    float dot(const BtkVec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    BtkVec3f cross(const BtkVec3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    // To length 1 in place (the caller knows the vector is not zero).
    void normalize()
    {
        float inverse = 1.0f / length();
        x *= inverse;
        y *= inverse;
        z *= inverse;
    }
    // This vector at length 1; a zero vector stays zero.
    BtkVec3f normalized() const
    {
        const float l = length();
        return l > 0.0f ? *this / l : *this;
    }
};
