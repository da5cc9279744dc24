/*
 * Places a group's children with a matrix and keeps its bound and record in step with it. A record
 * is the node part, the matrix and the body, in that order for both read and write, and read stops
 * at the first part that fails.
 */
#include "engine/GngTransform.h"

#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"

GngTransform::GngTransform(GngScene* scene) : GngGroup(scene)
{
    setType(GngTypeId::Transform);
    name_ = "(Transform)";
}

GngTransform::GngTransform(GngScene* scene, const GngMatrix& m) : GngGroup(scene), matrix(m)
{
    setType(GngTypeId::Transform);
    dirtyBound();
}

void GngTransform::accept(GngNodeVisitor& visitor)
{
    visitor.visitTransform(*this);
}

void GngTransform::computeBound()
{
    // The children's bounds are merged in their own coordinates first; the matrix then carries the
    // result into the parent's.
    mergeChildBounds();
    bound.transform(matrix);
    boundDirty = false;
}

bool GngTransform::readMatrix(GngObjectIO& io)
{
    uint32_t kind = 0;
    float values[16];
    if (!io.readU32(kind))
        return false;
    // All 16 values are gathered first, so a failed read leaves the matrix as it was. Value 7 goes
    // to row 1, column 3.
    for (float& value : values)
        if (!io.readF32(value))
            return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.at(r, c) = values[4 * r + c];
    matrix.kind = kind;
    return true;
}

void GngTransform::writeMatrix(GngObjectIO& io) const
{
    io.writeU32(matrix.kind);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            io.writeF32(matrix.at(r, c));
}

bool GngTransform::read(GngObjectIO& io)
{
    return GngNode::read(io) && readMatrix(io) && readBody(io);
}

bool GngTransform::write(GngObjectIO& io)
{
    GngNode::write(io);
    writeMatrix(io);
    writeBody(io);
    return true;
}
