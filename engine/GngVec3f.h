// Three floats (x, y, z): eye positions and camera frame vectors.
#pragma once

#include <cmath>

// The operators and cross return new vectors; normalize alone changes the vector it is called on.
struct GngVec3f
{
    float x = 0, y = 0, z = 0;

    constexpr GngVec3f() = default;
    constexpr GngVec3f(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    GngVec3f operator+(const GngVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    GngVec3f operator-(const GngVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    GngVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    float dot(const GngVec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: x cross y gives z, while y cross x gives -z.
    GngVec3f cross(const GngVec3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    // The length must not be zero, or the components become non-numbers. (3, 0, 4) has length 5
    // and becomes (0.6, 0, 0.8).
    void normalize()
    {
        float inverse = 1.0f / length();
        x *= inverse;
        y *= inverse;
        z *= inverse;
    }
};
