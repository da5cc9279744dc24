/*
 * Transposes a double matrix and transforms points with a perspective divide.
 */
#include "engine/GngMatrixd.h"

#include <utility>

void transposeMatrix(GngMatrixd& matrix)
{
    // Starting at r + 1 swaps each pair once; a full loop would undo itself.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(matrix.at(r, c), matrix.at(c, r));
    // Transposing moves m[12] to m[14] into the bottom row, so kind 0x5 becomes 0x11.
    uint32_t moved = matrix.kind & (GngKind::translation | GngKind::projectiveRow);
    if (moved == GngKind::translation || moved == GngKind::projectiveRow)
        matrix.kind ^= GngKind::translation | GngKind::projectiveRow;
}

GngVec3d transformPoint(const GngMatrixd& matrix, const GngVec3d& point)
{
    const double* m = matrix.m;
    double x = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
    double y = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
    double z = m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14];
    // Stays 1 for affine matrices; it must not be 0.
    double w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    return {x / w, y / w, z / w};
}
