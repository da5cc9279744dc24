/*
 * Reads one detail level of a TIN tile from its file record and checks each index against the
 * tile's vertex count. read fetches the groups in file order through readBlockGroup, which returns
 * the index bytes it added or -1, and a -1 ends the whole read with the level partly filled. Along
 * the way maxIndexUsed collects the highest index, against which the closing last vertex is
 * checked. It is not reset here, so read expects a fresh level.
 */
#include "terrain/GgLevel.h"

#include "base/BtkLogger.h"
#include "terrain/GgBinaryIO.h"

#include <algorithm>

bool GgLevel::useTriangleLists = false;

namespace {

int32_t modeForType(int16_t type)
{
    switch (type) {
    case 1: return GgIndexArray::TriangleStrip;
    case 2: return GgIndexArray::TriangleFan;
    case 3: return GgIndexArray::Triangles;
    default: return -1;
    }
}

} // namespace

int GgLevel::read(FILE* file, uint32_t vertexCount)
{
    int8_t a = 0, b = 0;
    if (!GgBinary::read(file, a) || !GgBinary::read(file, b) || a < 0 || b < 0)
        return -1;
    previousRow.assign(size_t(a), {});
    previousColumn.assign(size_t(b), {});
    int bytes = 0;
    auto readGroup = [&](GgBlockGroup& g) {
        int got = readBlockGroup(file, g, vertexCount);
        if (got < 0)
            return false;
        bytes += got;
        return true;
    };
    if (!readGroup(front[0]) || !readGroup(front[1]))
        return -1;
    for (auto& g : previousRow)
        if (!readGroup(g))
            return -1;
    for (auto& g : previousColumn)
        if (!readGroup(g))
            return -1;
    for (auto& g : next)
        if (!readGroup(g))
            return -1;
    // The last vertex must cover every index read: with a highest index of 40 and 50 vertices, 40
    // to 49 are accepted.
    if (!GgBinary::read(file, lastVertex) || lastVertex < 0 || uint32_t(lastVertex) >= vertexCount ||
        lastVertex < maxIndexUsed)
        return -1;
    return bytes;
}

int GgLevel::readBlockGroup(FILE* file, GgBlockGroup& group, uint32_t vertexCount)
{
    group.clear();
    int16_t blocks = 0;
    if (!GgBinary::read(file, blocks) || blocks < 0)
        return -1;
    if (blocks == 0)
        return 0;
    // A non-null merged array also serves as the mode switch for the rest of the group, so the
    // static setting is looked at once per group.
    BtkRefPtr<GgIndexArray> merged;
    if (useTriangleLists)
        merged = new GgIndexArray(GgIndexArray::Triangles);
    else
        group.resize(size_t(blocks));
    int bytes = 0;
    std::vector<uint16_t> indices;
    for (int16_t block = 0; block < blocks; ++block) {
        int16_t count = 0, type = 0;
        if (!GgBinary::read(file, count) || !GgBinary::read(file, type) || count < 0)
            return -1;
        indices.resize(size_t(count));
        if (!GgBinary::readArray(file, indices.data(), indices.size()))
            return -1;
        int32_t mode = modeForType(type);
        // The block's indices have been read by now, so skipping it leaves the file at the next
        // block. Without merging, its slot stays null.
        if (mode < 0) {
            logError() << "GgLevel: Illegal graphics primitive type!";
            continue;
        }
        // An empty block has no highest element, and max_element would return an end iterator that
        // must not be dereferenced.
        if (count == 0)
            continue;
        uint16_t highest = *std::max_element(indices.begin(), indices.end());
        if (highest >= vertexCount)
            return -1;
        maxIndexUsed = std::max<int32_t>(maxIndexUsed, highest);
        BtkRefPtr<GgIndexArray> array = new GgIndexArray(mode);
        array->indices = indices;
        if (!merged) {
            array->computeRange();
            group[size_t(block)] = array;
            bytes += 2 * count;
            continue;
        }
        // Strips and fans are unrolled into separate triangles at 6 bytes each. A strip of 5
        // different indices takes 10 bytes as it stands and 18 here, for 3 triangles.
        array->forEachTriangle([&](uint16_t i0, uint16_t i1, uint16_t i2) {
            merged->indices.insert(merged->indices.end(), {i0, i1, i2});
            bytes += 6;
        });
    }
    // A group whose blocks gave no triangle stays empty instead of holding an empty array.
    if (merged && !merged->indices.empty()) {
        merged->computeRange();
        group.push_back(merged);
    }
    return bytes;
}
