/*
 * Builds view, local-frame and rotation matrices by filling the upper 3x3 part and then setting
 * the kind by hand, since at() and setRows3() do not touch it. The kind decides which inverse
 * invertAffine() applies.
 */
#include "engine/GngMatrix.h"

#include <cmath>

void GngMatrix::setRows3(const BtkVec3f& row0, const BtkVec3f& row1, const BtkVec3f& row2)
{
    const BtkVec3f* rows[3] = {&row0, &row1, &row2};
    for (int r = 0; r < 3; ++r) {
        at(r, 0) = rows[r]->x;
        at(r, 1) = rows[r]->y;
        at(r, 2) = rows[r]->z;
    }
}

void GngMatrix::makeLookAt(const BtkVec3f& eye, const BtkVec3f& target, const BtkVec3f& up)
{
    BtkVec3f back = eye - target;
    back.normalize();
    // Needs an eye apart from the target and an up vector not parallel to the view line, or the
    // cross product vanishes. Eye (0, 0, 5), target at the origin and up (0, 1, 0) give side (1,
    // 0, 0), and the target lands at z = -5.
    BtkVec3f side = up.cross(back);
    BtkVec3f upOrtho = back.cross(side);
    side.normalize();
    upOrtho.normalize();
    makeIdentity();
    setRows3(side, upOrtho, back);
    kind = GngKind::general;
    GngMatrix toEye;
    toEye.makeTranslation(-eye.x, -eye.y, -eye.z);
    multiply(*this, toEye);
    // multiply() has merged in the general bits, which invertAffine() refuses; the matrix is
    // really a rotation and a shift.
    kind = GngKind::rotation | GngKind::translation;
}

void GngMatrix::makeLocalFrame(double latitude, double longitude)
{
    double phi = latitude * M_PI / 180.0;
    double lambda = longitude * M_PI / 180.0;
    double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    // At latitude 0 and longitude 0 the vector (1, 0, 0) becomes (0, 0, -1), straight up.
    double rows[3][3] = {{-sp * cl, -sp * sl, cp}, {-sl, cl, 0.0}, {-cp * cl, -cp * sl, -sp}};
    makeIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            at(r, c) = float(rows[r][c]);
    kind = GngKind::rotation;
}

namespace {
// Cosine and sine, with an angle of exactly 0 taken as (1, 0) without calling them.
void cosSin(double angle, double& c, double& s)
{
    if (angle == 0.0) {
        c = 1.0;
        s = 0.0;
        return;
    }
    c = std::cos(angle);
    s = std::sin(angle);
}
} // namespace

void GngMatrix::makeRotation(double a1, double a2, double a3)
{
    double cy, sy, cx, sx, cz, sz;
    cosSin(a1, cy, sy);
    cosSin(a2, cx, sx);
    cosSin(a3, cz, sz);
    double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    // The products stay in double and are rounded to float once, at the end.
    double zx[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            zx[r][c] = rz[r][0] * rx[0][c] + rz[r][1] * rx[1][c] + rz[r][2] * rx[2][c];
    makeIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            at(r, c) = float(zx[r][0] * ry[0][c] + zx[r][1] * ry[1][c] + zx[r][2] * ry[2][c]);
    kind = GngKind::rotation;
}
