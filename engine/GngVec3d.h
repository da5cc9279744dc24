// Three doubles (x, y, z): a point or direction in double precision.
#pragma once

#include "base/BtkVec3d.h"

struct GngVec3d : BtkVec3d
{
    using BtkVec3d::BtkVec3d;
    constexpr GngVec3d() = default;
    constexpr GngVec3d(const BtkVec3d& v) : BtkVec3d(v) {}

    // Multiplies each component by 1 / length (a zero vector turns into non-numbers).
    void normalize()
    {
        double inverse = 1.0 / length();
        x *= inverse;
        y *= inverse;
        z *= inverse;
    }
};
