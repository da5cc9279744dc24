// A group that places its children with a matrix (float, with its kind mask). Code that
// writes the matrix directly calls dirtyBound afterwards.
#pragma once

#include "engine/GngGroup.h"
#include "engine/GngMatrix.h"

class GngTransform : public GngGroup
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Transform; }

    explicit GngTransform(GngScene* scene);
    // Copies the values and kind of m and flags the bound stale; keeps the name "(Group)".
    GngTransform(GngScene* scene, const GngMatrix& m);

    void accept(GngNodeVisitor& visitor) override;
    void computeBound() override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // The matrix part of a transform record: kind, then 16 floats row by row.
    bool readMatrix(GngObjectIO& io);
    void writeMatrix(GngObjectIO& io) const;

    GngMatrix matrix;
};
