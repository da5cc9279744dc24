// Double-precision 4x4 matrix: the aircraft state's frames, keyframe animation and
// earth-centred work where floats lose the metre.
#pragma once

#include "engine/GngMatrixBase.h"
#include "engine/GngVec3d.h"

class GngMatrixd : public GngMatrixBase<double>
{
public:
    GngMatrixd() = default;
    GngMatrixd(const GngMatrixBase<double>& other) : GngMatrixBase<double>(other) {}

    // A new matrix a x b.
    static GngMatrixd product(const GngMatrixd& a, const GngMatrixd& b)
    {
        GngMatrixd result;
        result.multiply(a, b);
        return result;
    }
};

// Transposes in place; when exactly one of the translation and projective-row bits is set
// the two are exchanged in the kind.
void transposeMatrix(GngMatrixd& matrix);

// m x (x, y, z, 1) with x, y and z divided by the resulting w.
GngVec3d transformPoint(const GngMatrixd& matrix, const GngVec3d& point);
