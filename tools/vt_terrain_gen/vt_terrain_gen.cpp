// Generator of the demo scenery's terrain: a 32 x 32 km grid with a valley running
// north-south (an airfield on its floor) and a ridge east of it, written as the grid
// file ("terrain.grd") and the TIN tile files ("terrain.idx", "terrain.tin").
//
// Usage: vt_terrain_gen <output folder>
//
// Layout, for whoever places things on it (degrees, metres):
//   south-west corner 47.0 N, 10.0 E; 32 cells of 0.009 deg in latitude, 32 of 0.0132 deg
//   in longitude (about 1 km each); 6 tile levels (the grid has 2^5 cells a side).
//   Valley floor near 480-610 m along x = 11 km east of the west edge; airfield centre at
//   kAirfieldLat / kAirfieldLon below, flat at its elevation within 800 m.
//   Ridge crest 1150-1650 m along x = 23 km.
//
// Our rule for the grid's per-vertex error and radius: every tile centre and every edge
// midpoint gets the height error that leaving it out makes (the surface against the flat
// square or straight edge without it), then the values are propagated along the
// quadtree's dependencies (a tile centre needs its parent's centre and the parent's edge
// midpoints it touches; an edge midpoint needs the centres of both tiles beside the edge;
// a TIN tile needs its cell's parent tile the same way), taking the larger error and a
// radius grown by the distance between the two vertices. A vertex that is active for an
// eye is then never without the vertices it depends on, so the refinement stays
// conforming and the drawn mesh has no cracks.
//
// TIN tiles: level k samples the cell on a regular grid of 2^(k+1) squares a side (4
// levels); its borders are strips joining the inner ring to the edge. The edges towards
// the previous row and column exist in a variant for each neighbour level (their
// vertices belong to level 0), the edges towards the next row and column at the tile's
// own resolution (groups 5 and 7) and straight between the corners (groups 4 and 6).
// Triangles wind counter-clockwise seen from above (longitude fraction x, latitude y).
#include "base/BtkNoise.h"
#include "DemoTerrainShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace demo_shape;

constexpr int kTinLevels = 4;                    // detail levels per TIN tile (finest 62 m)
constexpr int kSamples = 64;                     // lattice steps per cell a side
constexpr int kLattice = kCells * kSamples + 1;  // lattice points a side

struct Vec3
{
    double x = 0, y = 0, z = 0;
};
Vec3 ecef(double lat, double lon, double elevation)
{
    double r = kEarthRadius + elevation, la = lat * kDegToRad, lo = lon * kDegToRad;
    return {r * std::cos(la) * std::cos(lo), r * std::cos(la) * std::sin(lo), r * std::sin(la)};
}
double distance(const Vec3& a, const Vec3& b)
{
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The fine lattice of true heights; every vertex written lies on it.
struct Lattice
{
    std::vector<float> height; // m, row-major from the south-west
    double latAt(int row) const { return kLat0 + row * (kDlat / kSamples); }
    double lonAt(int col) const { return kLon0 + col * (kDlon / kSamples); }
    float at(int row, int col) const { return height[size_t(row) * kLattice + col]; }
    // Whole metres, as both the grid and the tiles store them.
    int rounded(int row, int col) const { return int(std::lround(at(row, col))); }

    void build()
    {
        height.resize(size_t(kLattice) * kLattice);
        for (int r = 0; r < kLattice; ++r)
            for (int c = 0; c < kLattice; ++c)
                height[size_t(r) * kLattice + c] = float(groundHeight(eastKm(lonAt(c)), northKm(latAt(r))));
    }
};

// Little-endian byte sink.
struct Bytes
{
    std::vector<uint8_t> data;
    template <class T>
    void put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        data.insert(data.end(), raw, raw + sizeof(T));
    }
    void putString(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
        if (s.size() % 2 == 0)
            data.push_back(0); // pads the field to an even size
    }
};

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "vt_terrain_gen: cannot write %s\n", temporary.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data.data(), 1, bytes.data.size(), f) == bytes.data.size();
    ok = std::fclose(f) == 0 && ok;
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// ---- The grid and its refinement values ----

struct GridVertex
{
    float elevation = 0, radius = 0, error = 0;
    Vec3 position;
};

class Grid
{
public:
    explicit Grid(const Lattice& lattice) : lattice_(lattice), vertices_(size_t(kCells + 1) * (kCells + 1))
    {
        for (int r = 0; r <= kCells; ++r)
            for (int c = 0; c <= kCells; ++c) {
                GridVertex& v = at(r, c);
                v.elevation = float(lattice.rounded(r * kSamples, c * kSamples));
                v.position = ecef(kLat0 + r * kDlat, kLon0 + c * kDlon, v.elevation);
            }
    }
    GridVertex& at(int r, int c) { return vertices_[size_t(r) * (kCells + 1) + c]; }

    // tinErrors[r * kCells + c]: level-0 error of the TIN tile of cell (r, c).
    void computeRefinement(const std::vector<float>& tinErrors)
    {
        setBaseErrors();
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c)
                propagateFromTile(r, c, 1, tinErrors[size_t(r) * kCells + c], tinCentre(r, c), tinRadius(r, c));
        for (int level = kLevels - 2; level >= 0; --level) {
            int size = kCells >> level;
            for (int r = 0; r <= kCells; r += size)
                for (int c = 0; c + size <= kCells; c += size)
                    propagateFromMidpoint(r, c + size / 2, size, true);
            for (int c = 0; c <= kCells; c += size)
                for (int r = 0; r + size <= kCells; r += size)
                    propagateFromMidpoint(r + size / 2, c, size, false);
            if (level == 0)
                break;
            for (int r = 0; r < kCells; r += size)
                for (int c = 0; c < kCells; c += size) {
                    GridVertex& centre = at(r + size / 2, c + size / 2);
                    propagateFromTile(r, c, size, centre.error, centre.position, centre.radius);
                }
        }
    }

    void write(Bytes& out)
    {
        for (int r = 0; r <= kCells; ++r)
            for (int c = 0; c <= kCells; ++c) {
                const GridVertex& v = at(r, c);
                out.put<float>(v.elevation);
                out.put<float>(v.radius);
                out.put<float>(v.error);
            }
    }

private:
    // Fine-lattice deviation of the surface from the two triangles of a tile's square
    // (split along corner 0 - corner 3), and from the straight line of each edge.
    void setBaseErrors()
    {
        for (int level = 0; level <= kLevels - 2; ++level) {
            int size = kCells >> level;
            for (int r = 0; r < kCells; r += size)
                for (int c = 0; c < kCells; c += size) {
                    float& e = at(r + size / 2, c + size / 2).error;
                    e = std::max(e, squareError(r, c, size));
                }
            for (int r = 0; r <= kCells; r += size)
                for (int c = 0; c + size <= kCells; c += size) {
                    float& e = at(r, c + size / 2).error;
                    e = std::max(e, edgeError(r, c, size, true));
                }
            for (int c = 0; c <= kCells; c += size)
                for (int r = 0; r + size <= kCells; r += size) {
                    float& e = at(r + size / 2, c).error;
                    e = std::max(e, edgeError(r, c, size, false));
                }
        }
    }

    float squareError(int r0, int c0, int size) const
    {
        int n = size * kSamples, lr = r0 * kSamples, lc = c0 * kSamples;
        int stride = std::max(1, n / 64);
        double h00 = lattice_.rounded(lr, lc), h10 = lattice_.rounded(lr, lc + n);
        double h01 = lattice_.rounded(lr + n, lc), h11 = lattice_.rounded(lr + n, lc + n);
        double worst = 0;
        for (int j = 0; j <= n; j += stride)
            for (int i = 0; i <= n; i += stride) {
                double a = double(i) / n, b = double(j) / n;
                double flat = b >= a ? h00 + a * (h11 - h01) + b * (h01 - h00) : h00 + a * (h10 - h00) + b * (h11 - h10);
                worst = std::max(worst, std::fabs(lattice_.at(lr + j, lc + i) - flat));
            }
        return float(worst);
    }

    float edgeError(int r0, int c0, int size, bool alongRow) const
    {
        int n = size * kSamples, lr = r0 * kSamples, lc = c0 * kSamples;
        auto h = [&](int k) { return alongRow ? lattice_.at(lr, lc + k) : lattice_.at(lr + k, lc); };
        double a = lattice_.rounded(lr, lc);
        double b = alongRow ? lattice_.rounded(lr, lc + n) : lattice_.rounded(lr + n, lc);
        double worst = 0;
        for (int k = 0; k <= n; ++k)
            worst = std::max(worst, std::fabs(h(k) - (a + (b - a) * k / n)));
        return float(worst);
    }

    void require(GridVertex& target, float error, const Vec3& position, float radius)
    {
        target.error = std::max(target.error, error);
        // A little slack so that equal distances never flip the order of two tests.
        target.radius = std::max(target.radius, float(radius + distance(position, target.position) + 0.01));
    }

    // A tile of `size` cells at (r0, c0) entered needs its parent's centre and the parent's
    // edge midpoints among its corners.
    void propagateFromTile(int r0, int c0, int size, float error, const Vec3& position, float radius)
    {
        int parentSize = size * 2;
        if (parentSize > kCells)
            return;
        int pr = r0 - r0 % parentSize, pc = c0 - c0 % parentSize;
        for (int dr : {0, size})
            for (int dc : {0, size}) {
                int rr = r0 + dr, cc = c0 + dc;
                int onMidRow = (rr - pr) == size, onMidCol = (cc - pc) == size;
                if (onMidRow + onMidCol >= 1)
                    require(at(rr, cc), error, position, radius);
            }
    }

    // An active edge midpoint needs both tiles beside its edge entered.
    void propagateFromMidpoint(int r, int c, int size, bool alongRow)
    {
        GridVertex& m = at(r, c);
        int half = size / 2;
        if (alongRow) {
            for (int r0 : {r - size, r})
                if (r0 >= 0 && r0 + size <= kCells)
                    require(at(r0 + half, c), m.error, m.position, m.radius);
        } else {
            for (int c0 : {c - size, c})
                if (c0 >= 0 && c0 + size <= kCells)
                    require(at(r, c0 + half), m.error, m.position, m.radius);
        }
    }

    Vec3 tinCentre(int r, int c)
    {
        float mean = (at(r, c).elevation + at(r, c + 1).elevation + at(r + 1, c).elevation + at(r + 1, c + 1).elevation) / 4;
        return ecef(kLat0 + (r + 0.5) * kDlat, kLon0 + (c + 0.5) * kDlon, mean);
    }
    float tinRadius(int r, int c) { return float(distance(tinCentre(r, c), at(r, c).position)); }

    const Lattice& lattice_;
    std::vector<GridVertex> vertices_;
};

// ---- TIN tiles ----

struct Point
{
    int u = 0, v = 0; // lattice steps inside the cell, 0..kSamples
};

struct Block
{
    int16_t type = 3; // 1 strip, 2 fan, 3 list
    std::vector<uint16_t> indices;
};
using BlockGroup = std::vector<Block>;

struct Level
{
    float error = 0;
    BlockGroup main, queryOnly, next[4]; // next: groups 4, 5, 6, 7
    std::vector<BlockGroup> previousRow, previousColumn;
    int32_t lastVertex = -1;
};

class TinTile
{
public:
    TinTile(const Lattice& lattice, int row, int col) : lattice_(lattice), row_(row), col_(col)
    {
        buildVertices();
        for (int k = 0; k < kTinLevels; ++k)
            levels_[k] = buildLevel(k);
        setErrors();
    }

    float levelZeroError() const { return levels_[0].error; }

    void write(Bytes& out) const
    {
        out.put<int8_t>(kTinLevels);
        for (const Level& level : levels_)
            out.put<float>(level.error);
        uint32_t n = uint32_t(points_.size());
        out.put<uint32_t>(n);
        for (const Point& p : points_)
            out.put<uint16_t>(fraction(p.v));
        for (const Point& p : points_)
            out.put<uint16_t>(fraction(p.u));
        for (const Point& p : points_)
            out.put<int16_t>(int16_t(height(p)));
        out.put<uint32_t>(3 * n);
        for (const Point& p : points_)
            for (int8_t component : normal(p))
                out.put<int8_t>(component);
        for (const Level& level : levels_)
            writeLevel(out, level);
    }

private:
    static int interiorCells(int k) { return 2 << k; } // squares a side at level k
    static int edgeSegments(int k) { return 1 << k; }  // segments of an own-resolution edge
    static uint16_t fraction(int steps) { return uint16_t(std::lround(double(steps) * 65535.0 / kSamples)); }

    int latticeRow(const Point& p) const { return row_ * kSamples + p.v; }
    int latticeCol(const Point& p) const { return col_ * kSamples + p.u; }
    int height(const Point& p) const { return lattice_.rounded(latticeRow(p), latticeCol(p)); }

    // Local north-east-down normal, each component x 127.
    std::array<int8_t, 3> normal(const Point& p) const
    {
        int r = latticeRow(p), c = latticeCol(p);
        int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, kLattice - 1);
        int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, kLattice - 1);
        double dn = (r1 - r0) * kDlat / kSamples * kMetresPerDegree;
        double de = (c1 - c0) * kDlon / kSamples * kMetresPerDegree * std::cos(kLat0 * kDegToRad);
        double gn = (lattice_.at(r1, c) - lattice_.at(r0, c)) / dn;
        double ge = (lattice_.at(r, c1) - lattice_.at(r, c0)) / de;
        double len = std::sqrt(gn * gn + ge * ge + 1.0);
        return {int8_t(std::lround(-gn / len * 127)), int8_t(std::lround(-ge / len * 127)), int8_t(std::lround(-1.0 / len * 127))};
    }

    uint16_t add(int u, int v)
    {
        auto key = std::make_pair(u, v);
        auto found = index_.find(key);
        if (found != index_.end())
            return found->second;
        uint16_t i = uint16_t(points_.size());
        points_.push_back({u, v});
        index_[key] = i;
        return i;
    }
    uint16_t indexOf(int u, int v) const { return index_.at(std::make_pair(u, v)); }

    void buildVertices()
    {
        const int s = kSamples;
        for (int v : {0, s})
            for (int u : {0, s})
                add(u, v);
        add(s / 2, s / 2);
        int step = s / edgeSegments(kTinLevels - 1);
        for (int i = step; i < s; i += step)
            add(i, 0); // previous-row edge: every variant's vertices
        for (int i = step; i < s; i += step)
            add(0, i); // previous-column edge
        lastVertex_[0] = int32_t(points_.size()) - 1;
        for (int k = 1; k < kTinLevels; ++k) {
            int inner = s / interiorCells(k);
            for (int v = inner; v < s; v += inner)
                for (int u = inner; u < s; u += inner)
                    add(u, v);
            int edge = s / edgeSegments(k);
            for (int i = edge; i < s; i += edge)
                add(i, s);
            for (int i = edge; i < s; i += edge)
                add(s, i);
            lastVertex_[k] = int32_t(points_.size()) - 1;
        }
    }

    // Triangles of the strip between the inner ring's side and the tile edge, for one of
    // the four sides (0 previous row, 1 next row, 2 previous column, 3 next column), the
    // edge split into `segments`.
    Block borderStrip(int k, int side, int segments) const
    {
        const int s = kSamples, inner = s / interiorCells(k);
        auto place = [&](int along, int across) -> Point {
            switch (side) {
            case 0: return {along, across};
            case 1: return {along, s - across};
            case 2: return {across, along};
            default: return {s - across, along};
            }
        };
        std::vector<std::pair<int, uint16_t>> innerLine, outerLine; // (position along, index)
        for (int a = inner; a <= s - inner; a += inner) {
            Point p = place(a, inner);
            innerLine.push_back({a, indexOf(p.u, p.v)});
        }
        for (int a = 0; a <= s; a += s / segments) {
            Point p = place(a, 0);
            outerLine.push_back({a, indexOf(p.u, p.v)});
        }
        Block block;
        size_t i = 0, o = 0;
        while (i + 1 < innerLine.size() || o + 1 < outerLine.size()) {
            bool advanceOuter = o + 1 < outerLine.size() &&
                                (i + 1 >= innerLine.size() || outerLine[o + 1].first <= innerLine[i + 1].first);
            uint16_t third = advanceOuter ? outerLine[o + 1].second : innerLine[i + 1].second;
            appendCounterClockwise(block, innerLine[i].second, outerLine[o].second, third);
            (advanceOuter ? o : i) += 1;
        }
        return block;
    }

    void appendCounterClockwise(Block& block, uint16_t a, uint16_t b, uint16_t c) const
    {
        const Point &pa = points_[a], &pb = points_[b], &pc = points_[c];
        long area = long(pb.u - pa.u) * (pc.v - pa.v) - long(pb.v - pa.v) * (pc.u - pa.u);
        if (area == 0)
            return;
        if (area < 0)
            std::swap(b, c);
        block.indices.insert(block.indices.end(), {a, b, c});
    }

    Level buildLevel(int k) const
    {
        Level level;
        level.lastVertex = lastVertex_[k];
        const int s = kSamples, inner = s / interiorCells(k);
        // Interior: one strip per row of squares, top and bottom vertices alternating,
        // which winds every triangle counter-clockwise.
        for (int v = inner; v + inner <= s - inner; v += inner) {
            Block strip;
            strip.type = 1;
            for (int u = inner; u <= s - inner; u += inner) {
                strip.indices.push_back(indexOf(u, v + inner));
                strip.indices.push_back(indexOf(u, v));
            }
            level.main.push_back(strip);
        }
        for (int j = 0; j < kTinLevels; ++j) {
            level.previousRow.push_back({borderStrip(k, 0, edgeSegments(j))});
            level.previousColumn.push_back({borderStrip(k, 2, edgeSegments(j))});
        }
        level.next[0] = {borderStrip(k, 1, 1)};
        level.next[1] = {borderStrip(k, 1, edgeSegments(k))};
        level.next[2] = {borderStrip(k, 3, 1)};
        level.next[3] = {borderStrip(k, 3, edgeSegments(k))};
        return level;
    }

    // Error of level k: the largest deviation of the fine lattice from the level's
    // regular triangulation; then made strictly decreasing from level to level.
    void setErrors()
    {
        for (int k = 0; k < kTinLevels; ++k) {
            int step = kSamples / interiorCells(k);
            double worst = 0;
            for (int v = 0; v <= kSamples; ++v)
                for (int u = 0; u <= kSamples; ++u) {
                    int u0 = std::min(u / step * step, kSamples - step), v0 = std::min(v / step * step, kSamples - step);
                    double a = double(u - u0) / step, b = double(v - v0) / step;
                    double h00 = height({u0, v0}), h10 = height({u0 + step, v0});
                    double h01 = height({u0, v0 + step}), h11 = height({u0 + step, v0 + step});
                    double flat = b >= a ? h00 + a * (h11 - h01) + b * (h01 - h00) : h00 + a * (h10 - h00) + b * (h11 - h10);
                    worst = std::max(worst, std::fabs(lattice_.at(row_ * kSamples + v, col_ * kSamples + u) - flat));
                }
            levels_[k].error = float(worst);
        }
        levels_[kTinLevels - 1].error = std::max(levels_[kTinLevels - 1].error, 0.5f);
        for (int k = kTinLevels - 2; k >= 0; --k)
            levels_[k].error = std::max(levels_[k].error, levels_[k + 1].error * 1.25f + 0.25f);
    }

    static void writeGroup(Bytes& out, const BlockGroup& group)
    {
        out.put<int16_t>(int16_t(group.size()));
        for (const Block& block : group) {
            out.put<int16_t>(int16_t(block.indices.size()));
            out.put<int16_t>(block.type);
            for (uint16_t i : block.indices)
                out.put<uint16_t>(i);
        }
    }

    static void writeLevel(Bytes& out, const Level& level)
    {
        out.put<int8_t>(int8_t(level.previousRow.size()));
        out.put<int8_t>(int8_t(level.previousColumn.size()));
        writeGroup(out, level.main);
        writeGroup(out, level.queryOnly);
        for (const BlockGroup& g : level.previousRow)
            writeGroup(out, g);
        for (const BlockGroup& g : level.previousColumn)
            writeGroup(out, g);
        for (const BlockGroup& g : level.next)
            writeGroup(out, g);
        out.put<int32_t>(level.lastVertex);
    }

    const Lattice& lattice_;
    int row_, col_;
    std::vector<Point> points_;
    std::map<std::pair<int, int>, uint16_t> index_;
    int32_t lastVertex_[kTinLevels] = {};
    Level levels_[kTinLevels];
};

void writeGridHeader(Bytes& out)
{
    out.data.insert(out.data.end(), {'G', 'G', 'F', 'X'});
    out.put<uint16_t>(1); // version 1.2: product fields follow, tiles carry normals
    out.put<uint16_t>(2);
    out.put<double>(kLat0);
    out.put<double>(kLon0);
    out.put<double>(kDlat);
    out.put<double>(kDlon);
    out.put<int32_t>(kCells);
    out.put<int32_t>(kCells);
    out.put<uint32_t>(kLevels);
    out.put<uint32_t>(1); // product number
    out.putString("Ventora demo");
    out.putString("generated");
    for (int i = 0; i < 4; ++i)
        out.put<uint32_t>(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vt_terrain_gen <output folder>\n");
        return 2;
    }
    std::string base = std::string(argv[1]) + "/terrain";
    setPerlinNoiseSize(256);

    Lattice lattice;
    lattice.build();

    Bytes tin, index;
    std::vector<float> tinErrors(size_t(kCells) * kCells);
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            TinTile tile(lattice, r, c);
            index.put<int32_t>(int32_t(tin.data.size()));
            tile.write(tin);
            tinErrors[size_t(r) * kCells + c] = tile.levelZeroError();
        }

    Grid grid(lattice);
    grid.computeRefinement(tinErrors);
    Bytes gridFile;
    writeGridHeader(gridFile);
    grid.write(gridFile);

    if (!writeFile(base + ".grd", gridFile) || !writeFile(base + ".idx", index) || !writeFile(base + ".tin", tin))
        return 1;
    std::printf("vt_terrain_gen: %s.{grd,idx,tin}, %d x %d cells, %zu bytes of tiles\n", base.c_str(), kCells, kCells,
                tin.data.size());
    return 0;
}
