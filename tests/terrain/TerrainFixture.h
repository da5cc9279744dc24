// Writers of small terrain files for the tests: grid headers in each variant, grid bodies,
// tile indexes and TIN records built block by block, all little-endian like the files.
#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fixture {

struct Bytes
{
    std::string data;
    template <class T>
    Bytes& put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        data.append(raw, sizeof(T));
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        data += s;
        return *this;
    }
    size_t size() const { return data.size(); }
};

struct GridShape
{
    uint16_t major = 1, minor = 1;
    double lat0 = 47.0, lon0 = 10.0, dlat = 0.01, dlon = 0.015;
    int32_t rows = 2, cols = 2;
    uint32_t levels = 2;
    std::string productName = "ab", productInfo = "xyz"; // even and odd lengths
    // Elevation of vertex i; radius and error follow from it.
    float elevation(int i) const { return 100.0f + 10.0f * float(i); }
};

inline Bytes gridHeader(const GridShape& g)
{
    Bytes b;
    b.raw("GGFX").put(g.major).put(g.minor).put(g.lat0).put(g.lon0).put(g.dlat).put(g.dlon);
    b.put(g.rows).put(g.cols).put(g.levels);
    if (g.major == 0 || g.minor < 2) {
        b.raw(std::string(64, '\x5a'));
    } else {
        b.put<uint32_t>(7);
        for (const std::string& s : {g.productName, g.productInfo}) {
            b.raw(s).put<uint8_t>(0);
            if (s.size() % 2 == 0)
                b.put<uint8_t>(0);
        }
        for (int i = 0; i < 4; ++i)
            b.put<uint32_t>(0xdeadbeef);
    }
    return b;
}

inline Bytes gridFile(const GridShape& g)
{
    Bytes b = gridHeader(g);
    int n = (g.rows + 1) * (g.cols + 1);
    for (int i = 0; i < n; ++i)
        b.put<float>(g.elevation(i)).put<float>(5.0f).put<float>(1.0f + float(i));
    return b;
}

// One block: index count, type, indices.
inline void block(Bytes& b, int16_t type, const std::vector<uint16_t>& indices)
{
    b.put<int16_t>(int16_t(indices.size())).put<int16_t>(type);
    for (uint16_t i : indices)
        b.put<uint16_t>(i);
}

// A group of one block, or an empty group.
inline void group(Bytes& b, int16_t type, const std::vector<uint16_t>& indices)
{
    if (indices.empty()) {
        b.put<int16_t>(0);
        return;
    }
    b.put<int16_t>(1);
    block(b, type, indices);
}

// A TIN tile of 9 vertices on a 3 x 3 lattice (fractions 0, 32767, 65535):
//   6 7 8
//   3 4 5      level 0: corners 0 2 6 8 (vertices 0..3 in file order are 0 2 6 8)
//   0 1 2      level 1: + centre; level 2: + edge midpoints
// File order of vertices: corners (SW, SE, NW, NE), centre, S, W, N, E midpoints.
struct TinShape
{
    int levelCount = 3;
    std::vector<float> errors = {100.0f, 10.0f, 1.0f};
    bool normals = true;
    int variants = 3; // previous-row and previous-column variants per level
};

inline const std::vector<uint16_t>& tinLatFractions()
{
    static const std::vector<uint16_t> v = {0, 0, 65535, 65535, 32767, 0, 32767, 65535, 32767};
    return v;
}
inline const std::vector<uint16_t>& tinLonFractions()
{
    static const std::vector<uint16_t> v = {0, 65535, 0, 65535, 32767, 32767, 0, 32767, 65535};
    return v;
}
inline int16_t tinHeight(int i) { return int16_t(200 + i); }

// Index bytes a level adds when read without merging.
inline int tinLevelIndexBytes(int level, int variants)
{
    // level 0: main list of 6 indices; each variant/edge group of level 0 is empty.
    // level 1: main fan of 6 (centre, 4 corners, back to the first).
    // level 2: main list of 24 indices (8 triangles), variants 3 each, edges 3 each.
    if (level == 0)
        return 2 * 6;
    if (level == 1)
        return 2 * 6;
    return 2 * 24 + 2 * 3 * (2 * variants) + 2 * 3 * 4;
}

inline Bytes tinRecord(const TinShape& t)
{
    Bytes b;
    b.put<int8_t>(int8_t(t.levelCount));
    for (float e : t.errors)
        b.put<float>(e);
    const uint32_t n = 9;
    b.put<uint32_t>(n);
    for (uint16_t f : tinLatFractions())
        b.put<uint16_t>(f);
    for (uint16_t f : tinLonFractions())
        b.put<uint16_t>(f);
    for (uint32_t i = 0; i < n; ++i)
        b.put<int16_t>(tinHeight(int(i)));
    if (t.normals) {
        b.put<uint32_t>(3 * n);
        for (uint32_t i = 0; i < n; ++i)
            b.put<int8_t>(int8_t(i)).put<int8_t>(int8_t(-int(i))).put<int8_t>(-127);
    }
    for (int level = 0; level < t.levelCount; ++level) {
        b.put<int8_t>(int8_t(t.variants)).put<int8_t>(int8_t(t.variants));
        if (level == 0) {
            group(b, 3, {0, 1, 3, 0, 3, 2}); // two triangles, counter-clockwise
            group(b, 3, {});
            for (int v = 0; v < 2 * t.variants + 4; ++v)
                group(b, 3, {});
            b.put<int32_t>(3);
        } else if (level == 1) {
            group(b, 2, {4, 0, 1, 3, 2, 0}); // fan around the centre
            group(b, 3, {});
            for (int v = 0; v < 2 * t.variants + 4; ++v)
                group(b, 3, {});
            b.put<int32_t>(4);
        } else {
            group(b, 3, {4, 0, 5, 4, 5, 1, 4, 1, 8, 4, 8, 3, 4, 3, 7, 4, 7, 2, 4, 2, 6, 4, 6, 0});
            group(b, 3, {});
            for (int v = 0; v < 2 * t.variants + 4; ++v)
                group(b, 3, {4, 0, 5});
            b.put<int32_t>(8);
        }
    }
    return b;
}

// Writes base.grd, base.idx (every cell pointing at its own copy of the record) and
// base.tin into the folder; returns the base path.
inline std::string writeArea(const TempDir& dir, const GridShape& g, const TinShape& t, const std::string& name = "area")
{
    dir.write(name + ".grd", gridFile(g).data);
    Bytes index, tin;
    Bytes record = tinRecord(t);
    for (int cell = 0; cell < g.rows * g.cols; ++cell) {
        index.put<int32_t>(int32_t(tin.size()));
        tin.raw(record.data);
    }
    dir.write(name + ".idx", index.data);
    dir.write(name + ".tin", tin.data);
    return dir.file(name);
}

} // namespace fixture
