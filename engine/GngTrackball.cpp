/*
 * Turns pointer movement into a rotation. beginDrag sets the starting point, and each drag lifts
 * the previous and the new point onto the ball, makes a quaternion of the turn between them and
 * multiplies it into rotation_. getMatrix expands that quaternion, with the current translation,
 * each time it is called.
 */
#include "engine/GngTrackball.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double halfSqrt2 = 0.7071067811865476;
constexpr double sqrt2 = 1.4142135623730951;
// Steps after which every further step renormalises the quaternion against drift.
constexpr int renormaliseAfter = 100;
} // namespace

GngTrackball::GngTrackball(double radius) : radius_(radius)
{
    matrix_.makeIdentity();
}

void GngTrackball::beginDrag(double x, double y)
{
    dragging_ = true;
    lastX_ = float(x);
    lastY_ = float(y);
}

double GngTrackball::lift(double x, double y) const
{
    const double d = std::sqrt(x * x + y * y);
    // With a radius of 0.8 the limit is about 0.566: a point at 0.3 lies on the sphere at z 0.742,
    // one at 1.0 on the sheet at 0.32. Both formulas give 0.566 at the limit, so the surface has
    // no jump there. For a positive radius the centre takes the sphere branch, so d is not zero in
    // the division below.
    if (radius_ * halfSqrt2 > d)
        return std::sqrt(radius_ * radius_ - d * d);
    const double edge = radius_ / sqrt2;
    return edge * edge / d;
}

void GngTrackball::drag(double x, double y)
{
    if (!dragging_)
        return;
    // The last point is kept as floats, so the new one is narrowed before comparing; otherwise a
    // double such as 0.1 would never match its stored copy.
    if (float(x) == lastX_ && float(y) == lastY_) {
        lastStep_[0] = lastStep_[1] = lastStep_[2] = 0.0;
        lastStep_[3] = 1.0;
        return;
    }
    const double p1[3] = {lastX_, lastY_, lift(lastX_, lastY_)};
    const double p2[3] = {x, y, lift(x, y)};
    // The cross product of the two lifted points is the turning axis, perpendicular to both; its
    // sign gives the direction of the turn.
    const double n[3] = {p1[1] * p2[2] - p1[2] * p2[1], p1[2] * p2[0] - p1[0] * p2[2],
                         p1[0] * p2[1] - p1[1] * p2[0]};
    const double nLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Parallel lifted points (or a ball of no radius) give no axis: no step, and the
    // last point stays so that the next move measures from it.
    if (!(nLength > 0.0) || !std::isfinite(nLength)) {
        lastStep_[0] = lastStep_[1] = lastStep_[2] = 0.0;
        lastStep_[3] = 1.0;
        return;
    }
    lastX_ = float(x);
    lastY_ = float(y);
    const double dx = p1[0] - p2[0], dy = p1[1] - p2[1], dz = p1[2] - p2[2];
    // Half the chord over the radius is the sine of half the angle: a chord of 0.8 on a radius of
    // 0.8 gives 0.5, so 30 degrees, a turn of 60. On the sheet the chord can exceed the diameter,
    // and the clamp keeps asin in its domain.
    const double t = std::clamp(std::sqrt(dx * dx + dy * dy + dz * dz) / (2.0 * radius_), -1.0, 1.0);
    const double halfAngle = std::asin(t);
    const double s = std::sin(halfAngle);
    lastStep_[0] = n[0] / nLength * s;
    lastStep_[1] = n[1] / nLength * s;
    lastStep_[2] = n[2] / nLength * s;
    lastStep_[3] = std::cos(halfAngle);

    // rotation = step (x) rotation, the step on the left.
    const double* a = lastStep_;
    const double* b = rotation_;
    // The products read the old rotation_ through b, so w and v are finished before any component
    // is overwritten.
    const double w = a[3] * b[3] - (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    const double v[3] = {a[3] * b[0] + b[3] * a[0] + (a[1] * b[2] - a[2] * b[1]),
                         a[3] * b[1] + b[3] * a[1] + (a[2] * b[0] - a[0] * b[2]),
                         a[3] * b[2] + b[3] * a[2] + (a[0] * b[1] - a[1] * b[0])};
    rotation_[0] = v[0];
    rotation_[1] = v[1];
    rotation_[2] = v[2];
    rotation_[3] = w;

    if (++updateCount_ > renormaliseAfter) {
        const double length = std::sqrt(w * w + v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (double& c : rotation_)
            c /= length;
    }
}

// The formulas expect a unit quaternion. A quarter turn about z has z and w near 0.7071, which
// gives m[0] 0, m[1] 1 and m[4] -1, so the x axis turns to y. The returned reference is to
// matrix_, whose contents the next call rewrites.
const GngMatrix& GngTrackball::getMatrix()
{
    const double x = rotation_[0], y = rotation_[1], z = rotation_[2], w = rotation_[3];
    float* m = matrix_.m;
    m[0] = float(1.0 - 2.0 * (y * y + z * z));
    m[1] = float(2.0 * (x * y + w * z));
    m[2] = float(2.0 * (x * z - w * y));
    m[3] = 0.0f;
    m[4] = float(2.0 * (x * y - w * z));
    m[5] = float(1.0 - 2.0 * (x * x + z * z));
    m[6] = float(2.0 * (y * z + w * x));
    m[7] = 0.0f;
    m[8] = float(2.0 * (x * z + w * y));
    m[9] = float(2.0 * (y * z - w * x));
    m[10] = float(1.0 - 2.0 * (x * x + y * y));
    m[11] = 0.0f;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    m[15] = 1.0f;
    matrix_.kind = GngKind::general;
    return matrix_;
}
