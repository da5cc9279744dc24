// One index block of a TIN level: 16-bit vertex indices drawn as a strip, fan or list,
// with their range and, once uploaded, the GL buffer holding them.
#pragma once

#include "base/BtkObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GgIndexArray : public BtkObject
{
public:
    // GL primitive modes (the values of GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN).
    enum Mode : int32_t { Triangles = 0x0004, TriangleStrip = 0x0005, TriangleFan = 0x0006 };

    explicit GgIndexArray(int32_t primitiveMode) : mode(primitiveMode) {}
    ~GgIndexArray() override;

    void computeRange();
    // Calls visit(a, b, c) for each triangle in drawing order (strips alternate their
    // winding back to counter-clockwise), skipping triangles with two equal indices.
    template <class Visit>
    void forEachTriangle(Visit&& visit) const;

    std::vector<uint16_t> indices;
    int32_t mode;
    int32_t minIndex = 999999999;
    int32_t maxIndex = 0;
    uint32_t buffer = 0;     // GL buffer object, 0 when none
    int32_t bufferSize = 0;  // bytes in the buffer
};

template <class Visit>
void GgIndexArray::forEachTriangle(Visit&& visit) const
{
    const size_t k = indices.size();
    auto emit = [&](uint16_t a, uint16_t b, uint16_t c) {
        if (a != b && b != c && a != c)
            visit(a, b, c);
    };
    if (mode == Triangles) {
        for (size_t i = 0; i + 2 < k; i += 3)
            emit(indices[i], indices[i + 1], indices[i + 2]);
    } else if (mode == TriangleStrip) {
        for (size_t j = 2; j < k; ++j) {
            if (j % 2 == 0)
                emit(indices[j - 2], indices[j - 1], indices[j]);
            else
                emit(indices[j - 1], indices[j - 2], indices[j]);
        }
    } else if (mode == TriangleFan) {
        for (size_t j = 2; j < k; ++j)
            emit(indices[0], indices[j - 1], indices[j]);
    }
}
