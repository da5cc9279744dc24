// Single-precision 4x4 matrix of the scene graph (transforms, modelview, projection),
// with the builders of view, local-frame and rotation matrices.
#pragma once

#include "engine/GngMatrixBase.h"
#include "base/BtkVec3f.h"

class GngMatrix : public GngMatrixBase<float>
{
public:
    GngMatrix() = default;
    GngMatrix(const GngMatrixBase<float>& other) : GngMatrixBase<float>(other) {}

    // The view matrix of GngCamera::lookAt: rows side, up and backward, times the
    // translation to -eye; kind rotation | translation.
    void makeLookAt(const BtkVec3f& eye, const BtkVec3f& target, const BtkVec3f& up);

    // Rotation (kind 1) that turns an earth-centred vector into north, east and down
    // components at latitude and longitude in degrees; its transpose turns back.
    void makeLocalFrame(double latitude, double longitude);

    // Rz(a3) x Rx(a2) x Ry(a1), Ry applied first; radians; kind 1.
    void makeRotation(double a1, double a2, double a3);

    // Writes the upper 3x3 rows given as row vectors (side, up, back style).
    void setRows3(const BtkVec3f& row0, const BtkVec3f& row1, const BtkVec3f& row2);
};
