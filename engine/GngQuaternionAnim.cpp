/*
 * Turns a time into a matrix: setTime clamps it to the key range, blends the two rotations around
 * it, normalises the result and stores it with the offset. addKey keeps times and rotations in
 * parallel arrays, and read fills them through it, so loaded keys widen the range as added ones
 * do.
 */
#include "engine/GngQuaternionAnim.h"

#include "engine/GngKeyframes.h"
#include "engine/GngMatrixd.h"
#include "engine/GngNodeVisitor.h"

#include <cmath>

GngQuaternionAnim::GngQuaternionAnim(GngScene* scene) : GngAnimationNode(scene)
{
    setType(GngTypeId::QuaternionAnim);
}

void GngQuaternionAnim::accept(GngNodeVisitor& visitor)
{
    visitor.visitQuaternionAnim(*this);
}

void GngQuaternionAnim::addKey(double keyTime, const Quaternion& rotation)
{
    keyTimes.push_back(keyTime);
    keyRotations.push_back(rotation);
    // The range starts inverted, so the first key sets both ends.
    rangeStart = std::min(rangeStart, keyTime);
    rangeEnd = std::max(rangeEnd, keyTime);
}

namespace {
GngQuaternionAnim::Quaternion slerp(const GngQuaternionAnim::Quaternion& q0, GngQuaternionAnim::Quaternion q1,
                                    double l)
{
    double d = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    // q and -q are the same rotation; flipping one when the dot product is negative takes the
    // shorter arc.
    if (d < 0) {
        d = -d;
        for (double& c : q1)
            c = -c;
    }
    double w0 = 1 - l, w1 = l;
    // For nearly equal rotations sin(theta) approaches 0, so the plain linear weights are kept. At
    // right angles (d = 0) and l = 0.5 both weights are about 0.707.
    if (d < 0.9995) {
        double theta = std::acos(d);
        w0 = std::sin((1 - l) * theta) / std::sin(theta);
        w1 = std::sin(l * theta) / std::sin(theta);
    }
    GngQuaternionAnim::Quaternion q;
    for (int i = 0; i < 4; ++i)
        q[i] = w0 * q0[i] + w1 * q1[i];
    return q;
}
} // namespace

void GngQuaternionAnim::setTime(double t)
{
    // A repeated time does nothing, so changed keys or a changed offset show only once the time
    // differs.
    if (t == currentTime || keyTimes.empty())
        return;
    double clamped = GngKeyframes::clampTime(t, rangeStart, rangeEnd);
    Quaternion q = keyRotations.back();
    // At the range's end, or with a single key, the last rotation is used as it is and no
    // following key is needed.
    if (clamped != rangeEnd && keyTimes.size() > 1) {
        size_t i;
        double l;
        GngKeyframes::findInterval(keyTimes, clamped, i, l);
        q = slerp(keyRotations[i], keyRotations[i + 1], l);
    }
    // The matrix below needs a unit quaternion, and the linear blend comes out slightly short.
    double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    double x = q[0] / length, y = q[1] / length, z = q[2] / length, w = q[3] / length;
    GngMatrixd rotation;
    // A quarter turn about z (z = w = 0.7071) gives the first row (0, -1, 0).
    double rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                         {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                         {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.at(r, c) = rows[r][c];
    rotation.kind = GngKind::rotation;
    GngMatrixd shift;
    shift.makeTranslation(offset[0], offset[1], offset[2]);
    // Rotation first, then the shift, so the offset itself is not rotated.
    storeMatrix(GngMatrixd::product(shift, rotation));
    currentTime = clamped;
}

bool GngQuaternionAnim::read(GngObjectIO& io)
{
    uint32_t count = 0;
    // A key takes five 8-byte values, its time and four components. The old keys are dropped only
    // after the count is accepted.
    if (!GngNode::read(io) || !io.readF64(offset[0]) || !io.readF64(offset[1]) || !io.readF64(offset[2]) ||
        !GngKeyframes::readKeyCount(io, 5 * 8, count))
        return false;
    keyTimes.clear();
    keyRotations.clear();
    if (!GngKeyframes::readKeys<4>(io, count, [this](double keyTime, const auto& value) { addKey(keyTime, value); }) ||
        !GngKeyframes::readReverse(io, reverse))
        return false;
    setPhase(0);
    return readBody(io);
}

bool GngQuaternionAnim::write(GngObjectIO& io)
{
    GngNode::write(io);
    for (double v : offset)
        io.writeF64(v);
    GngKeyframes::writeKeys(io, keyTimes, keyRotations);
    GngKeyframes::writeReverse(io, reverse);
    writeBody(io);
    return true;
}
