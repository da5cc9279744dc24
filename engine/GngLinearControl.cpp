/*
 * Turns a time value into the node's matrix, either a rotation about an axis through the pivot or
 * a shift along the axis, and stores the control's settings in a fixed field order. read() and
 * write() must keep the same order and padding; currentTime is not stored.
 */
#include "engine/GngLinearControl.h"

#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"

#include <cmath>

GngLinearControl::GngLinearControl(GngScene* scene, int32_t type) : GngAnimationNode(scene), controlType(type)
{
    setType(GngTypeId::LinearControl);
    name_ = "(LinearControl)";
}

void GngLinearControl::accept(GngNodeVisitor& visitor)
{
    visitor.visitLinearControl(*this);
}

void GngLinearControl::setTime(double t)
{
    // The initial currentTime of -999999 lets a first call with time 0 pass this test and build
    // the matrix.
    if (t == currentTime)
        return;
    currentTime = t;
    GngMatrix a;
    if (controlType == Rotation) {
        float x = axis[0], y = axis[1], z = axis[2];
        float c = float(std::cos(t)), s = float(std::sin(t));
        // Axis-angle rotation, a pure rotation only for an axis of length 1. Axis (0, 0, 1) with t
        // = pi/2 gives the rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which turn x into y.
        float rows[3][3] = {{x * x + (1 - x * x) * c, x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
                            {x * y * (1 - c) + z * s, y * y + (1 - y * y) * c, y * z * (1 - c) - x * s},
                            {x * z * (1 - c) - y * s, y * z * (1 - c) + x * s, z * z + (1 - z * z) * c}};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                a.at(r, col) = rows[r][col];
        // Writing through at() leaves the kind at identity, and invertAffine() would then return
        // the matrix unchanged.
        a.kind = GngKind::rotation;
    } else if (controlType == Translation) {
        a.makeTranslation(float(t * axis[0]), float(t * axis[1]), float(t * axis[2]));
    }
    GngMatrix toPivot, fromPivot;
    toPivot.makeTranslation(pivot[0], pivot[1], pivot[2]);
    fromPivot.makeTranslation(-pivot[0], -pivot[1], -pivot[2]);
    GngMatrix m;
    // Applied right to left: the pivot moves to the origin, the control acts, the pivot moves
    // back. For a translation the two pivot shifts cancel.
    m.multiply(toPivot, a);
    m.multiply(m, fromPivot);
    matrix = m;
    dirtyBound();
}

namespace {
// Three floats, each followed by 4 bytes written as zero and skipped when read.
bool readPaddedVector(GngObjectIO& io, float v[3])
{
    uint32_t pad;
    for (int i = 0; i < 3; ++i)
        if (!io.readF32(v[i]) || !io.readU32(pad))
            return false;
    return true;
}

void writePaddedVector(GngObjectIO& io, const float v[3])
{
    for (int i = 0; i < 3; ++i) {
        io.writeF32(v[i]);
        io.writeU32(0);
    }
}
} // namespace

bool GngLinearControl::read(GngObjectIO& io)
{
    if (!GngNode::read(io) || !io.readI32(controlType) || !io.readF64(rangeStart) || !io.readF64(rangeEnd) ||
        !readPaddedVector(io, pivot) || !readPaddedVector(io, axis))
        return false;
    setPhase(0);
    return readBody(io);
}

bool GngLinearControl::write(GngObjectIO& io)
{
    GngNode::write(io);
    io.writeI32(controlType);
    io.writeF64(rangeStart);
    io.writeF64(rangeEnd);
    writePaddedVector(io, pivot);
    writePaddedVector(io, axis);
    writeBody(io);
    return true;
}
