/*
 * Holds one tile of the irregular terrain mesh: reads its levels of detail from the tile file,
 * turns them into vertices, chooses the level to draw and answers elevation queries. The order is
 * readLevelTable, then loadLevels, then calcVertices; levelsRead counts what has been read and
 * loadedLevel is the finest level ready for use. isVisible asks the reader for finer levels as the
 * eye comes closer. The reader and render threads share the raw arrays, levelsRead and
 * loadedLevel, which tileLock guards.
 */
#include "terrain/GgTinTile.h"

#include "base/BtkLogger.h"
#include "terrain/GgBinaryIO.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgQuadTile.h"
#include "base/BtkMath.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainQuery.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr double kEarthRadius = 6378000.0;
constexpr double kDegToRad = M_PI / 180.0;
constexpr uint32_t kMaxVertices = 65536; // indices are 16-bit
} // namespace

bool GgTinTile::useDisplayLists = true;

GgTinTile::GgTinTile(GgTerrain* terrain, GgQuadTile* parent, int index) : GgTile(terrain, parent, index)
{
    double lat = 0.5 * (firstLat() + lastLat()) * kDegToRad, lon = 0.5 * (firstLon() + lastLon()) * kDegToRad;
    // Uses the corner mean fixed at creation, not elevation, which calcVertices changes. Vertex
    // positions are stored as offsets from centre, so centre must never move afterwards.
    double r = kEarthRadius + meanElevation();
    centre = BtkVec3d(r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat));
    radius = float((centre - terrain->vertexPosition(corners[0])).length());
    lastVisibleFrame_ = terrain->frameNumber;
    touch();
    terrain->tinTileAt(row, column) = this;
    if (GgDataReader* reader = terrain->dataReader())
        reader->postTileRequest(this, -1);
    else
        levelState = NothingRequested;
}

GgTinTile::~GgTinTile()
{
    // The forest keeps the tree tiles by tile; none may outlive the tile they point to.
    if (terrain_->forest)
        terrain_->forest->releaseTreeTiles(this);
    releaseGL();
    // Only what was counted: levels read but never applied never reached memSize.
    GgTerrain::memSize -= countedBytes;
    // The slot is cleared only if it still names this tile, so a tile registered there since then
    // is not lost.
    GgTinTile*& slot = terrain_->tinTileAt(row, column);
    if (slot == this)
        slot = nullptr;
}

bool GgTinTile::canDelete()
{
    // One reference is the parent's own, so more than one means somebody else still uses the tile.
    // Requests in flight also keep it, since the reader still has work on it.
    return refCount() <= 1 && levelState == Idle && textureState != TextureRequested && treeState != 1 &&
           treeState != 3;
}

void GgTinTile::fail(const char* what)
{
    // The exchange lets only the first failure through to the log, so a broken record read
    // repeatedly does not flood it.
    if (!broken_.exchange(true))
        logError() << "GgTinTile: broken tile record (" << what << "), tile = (" << row << ", " << column
                   << ") in " << (terrain_->dataReader() ? terrain_->dataReader()->tinPath() : std::string());
}

// ---- Reading ----

bool GgTinTile::readLevelTable(FILE* file, long offset)
{
    // The count is a signed byte, so a table has 1 to 127 levels; zero or a negative value marks
    // the record as broken.
    int8_t n = 0;
    if (std::fseek(file, offset, SEEK_SET) != 0 || !GgBinary::read(file, n) || n < 1) {
        fail("level count");
        return false;
    }
    std::vector<float> table(static_cast<size_t>(n));
    if (!GgBinary::readArray(file, table.data(), table.size())) {
        fail("level errors");
        return false;
    }
    errors = table;
    levels.assign(size_t(n), GgLevel());
    levelPosition = int32_t(std::ftell(file));
    // Skips the 32-bit vertex count. For a table of 5 levels at offset 1000, the count takes 1
    // byte and the errors 20, so levelPosition is 1021 and the vertex arrays start at 1025.
    vertexPosition = levelPosition + 4;
    return true;
}

// Reads every level from levelsRead up to k and returns the bytes added, 0 if k is out of range or
// already read, or -1 on failure. Level records vary in length, so they can only be read in
// sequence, with levelPosition marking where the next one starts.
int GgTinTile::loadLevels(FILE* file, int k)
{
    if (k >= levelCount() || k < levelsRead)
        return 0;
    if (std::fseek(file, levelPosition, SEEK_SET) != 0)
        return -1;
    int before = byteCount;
    if (levelsRead == 0) {
        uint32_t n = 0;
        // On the first call levelPosition still points at the vertex count. The arrays behind it
        // are passed over, 6 bytes for each vertex, to reach the level records; readVertices comes
        // back for them.
        if (!GgBinary::read(file, n) || n == 0 || n > kMaxVertices || !GgBinary::skip(file, long(6) * n)) {
            fail("vertex count");
            return -1;
        }
        vertexCount = n;
        if (terrain_->hasNormals()) {
            if (!GgBinary::read(file, normalBlockSize) || normalBlockSize != 3 * n ||
                !GgBinary::skip(file, long(normalBlockSize))) {
                fail("normal block");
                return -1;
            }
        }
        // The tile's models come with its first level, read here on the loading thread;
        // the render thread seats them on the ground as levels are applied.
        if (GgTerrain::useTileModels)
            readTileModelList();
    }
    // Levels share one vertex array, each using it from the start up to its lastVertex, so
    // lastVertex may not fall from one level to the next. With no earlier level, -1 is the lower
    // bound.
    int32_t previousLast = levelsRead > 0 ? levels[size_t(levelsRead - 1)].lastVertex : -1;
    for (int i = levelsRead; i <= k; ++i) {
        GgLevel& level = levels[size_t(i)];
        int bytes = level.read(file, vertexCount);
        if (bytes < 0 || level.lastVertex < previousLast) {
            fail("level record");
            return -1;
        }
        previousLast = level.lastVertex;
        byteCount += bytes;
    }
    // Remembered now, because readVertices moves the file position back into the vertex arrays.
    long position = std::ftell(file);
    // readVertices also returns -1 when all vertices were read earlier. That is a failure only if
    // this level needs more vertices than are held.
    if (readVertices(file, levels[size_t(k)].lastVertex) < 0 && verticesRead < uint32_t(levels[size_t(k)].lastVertex + 1)) {
        fail("vertex arrays");
        return -1;
    }
    levelPosition = int32_t(position);
    {
        // Raised only after the records and vertices are in place: heldBytes, on another thread,
        // walks just the levels below this count.
        BtkScopedLock guard(tileLock);
        levelsRead = k + 1;
    }
    return byteCount - before;
}

int GgTinTile::readVertices(FILE* file, int last)
{
    if (verticesRead >= vertexCount)
        return -1;
    uint32_t r = verticesRead;
    if (last < 0 || uint32_t(last) < r)
        return 0;
    // Only vertices not yet held are read: with 100 held and last at 399, n is 300.
    uint32_t n = uint32_t(last) + 1 - r;
    std::vector<uint16_t> lat(n), lon(n);
    std::vector<int16_t> h(n);
    std::vector<int8_t> normal(terrain_->hasNormals() ? 3 * n : 0);
    const long base = vertexPosition;
    const long N = long(vertexCount);
    // The file stores each attribute as a whole array, so the same range is fetched from each in
    // turn. With N = 1000 and r = 100, latitudes start at base + 200, longitudes at base + 2200,
    // heights at base + 4200 and normals at base + 6304, the extra 4 being the normal block's size
    // field.
    bool ok = std::fseek(file, base + 2 * long(r), SEEK_SET) == 0 && GgBinary::readArray(file, lat.data(), n) &&
              std::fseek(file, base + 2 * N + 2 * long(r), SEEK_SET) == 0 && GgBinary::readArray(file, lon.data(), n) &&
              std::fseek(file, base + 4 * N + 2 * long(r), SEEK_SET) == 0 && GgBinary::readArray(file, h.data(), n);
    if (ok && !normal.empty())
        ok = std::fseek(file, base + 6 * N + 4 + 3 * long(r), SEEK_SET) == 0 &&
             GgBinary::readArray(file, normal.data(), normal.size());
    if (!ok)
        return -1;
    // Taken only after the slow file reads, which went into local buffers, so other threads wait
    // briefly and see the arrays grow together.
    BtkScopedLock guard(tileLock);
    latFractions.insert(latFractions.end(), lat.begin(), lat.end());
    lonFractions.insert(lonFractions.end(), lon.begin(), lon.end());
    heights.insert(heights.end(), h.begin(), h.end());
    normals.insert(normals.end(), normal.begin(), normal.end());
    byteCount += int32_t(9 * n);
    verticesRead = uint32_t(last) + 1;
    return int(9 * n);
}

void GgTinTile::calcVertices(int fromLevel, int toLevel)
{
    {
        // The whole update under the tile's lock: tree-elevation requests query the tile
        // on the reader thread while the arrays grow here.
        BtkScopedLock guard(tileLock);
        // A level that has not been read cannot be applied, so the request is cut to the finest
        // one present.
        toLevel = std::min(toLevel, levelsRead - 1);
        if (loadedLevel >= toLevel) {
            logError() << "GgTinTile::calcVertices(" << fromLevel << ", " << toLevel << "), tile = (" << row << ", "
                       << column << "), loaded_level = " << int(loadedLevel);
            return;
        }
        // Vertices of the coarser levels are kept as they are. If level 0 ends at vertex 99 and
        // level 1 at 399, applying level 1 computes 100 to 399; fromLevel must therefore follow
        // directly on the level loaded before.
        int a = fromLevel < 1 ? 0 : levels[size_t(fromLevel - 1)].lastVertex + 1;
        int e = levels[size_t(toLevel)].lastVertex;
        positions_.resize(size_t(e + 1) * 3);
        texCoords_.resize(size_t(e + 1) * 2);
        const double firstLatitude = firstLat(), firstLongitude = firstLon();
        const double latExtent = lastLat() - firstLatitude, lonExtent = lastLon() - firstLongitude;
        double sum = 0;
        for (int i = a; i <= e; ++i) {
            // Fractions 0 and 65535 fall exactly on the tile's borders. In a tile from 47.0 to
            // 47.1 degrees, 13107 is one fifth of the way and gives 47.02.
            double lat = (firstLatitude + latFractions[size_t(i)] / 65535.0 * latExtent) * kDegToRad;
            double lon = (firstLongitude + lonFractions[size_t(i)] / 65535.0 * lonExtent) * kDegToRad;
            double h = heights[size_t(i)];
            double r = kEarthRadius + h;
            BtkVec3d p(r * std::cos(lat) * std::cos(lon) - centre.x, r * std::cos(lat) * std::sin(lon) - centre.y,
                       r * std::sin(lat) - centre.z);
            positions_[size_t(i) * 3] = float(p.x);
            positions_[size_t(i) * 3 + 1] = float(p.y);
            positions_[size_t(i) * 3 + 2] = float(p.z);
            texCoords_[size_t(i) * 2] = float(lonFractions[size_t(i)] / 65535.0);
            texCoords_[size_t(i) * 2 + 1] = float(latFractions[size_t(i)] / 65535.0);
            sum += h;
        }
        // The previous mean counts as one more sample beside the new vertices: 500 with new
        // heights 530 and 560 gives 1590 / 3 = 530.
        elevation = float((elevation + sum) / (e - a + 2));
        // Three position floats and two texture floats make 20 bytes per vertex.
        byteCount += 20 * (e - a + 1);
        // Set once the arrays are filled, as query relies on it to decide which vertices it may
        // use.
        loadedLevel = int8_t(toLevel);
    }
    // Called after the lock's scope has ended, because heldBytes takes the tile's lock itself, as
    // do the ground queries that seat the models.
    recount();
    // Each finer level lowers or lifts the models standing on the ground to it.
    for (auto& model : tileModels)
        terrain_->seatTileModel(*model);
}

namespace {
// Bytes the allocator adds to every block it hands out (its header; rounding aside).
constexpr int64_t kAllocationOverhead = 8;

template <class T>
int64_t vectorBytes(const std::vector<T>& v)
{
    // Capacity is what the allocator really handed out, so it is counted instead of size. A vector
    // of 100 16-bit values comes to 208 bytes, one that never allocated to 0.
    return v.capacity() ? int64_t(v.capacity() * sizeof(T)) + kAllocationOverhead : 0;
}

int64_t groupBytes(const GgBlockGroup& group)
{
    int64_t bytes = vectorBytes(group);
    for (const auto& block : group)
        if (block)
            bytes += int64_t(sizeof(GgIndexArray)) + kAllocationOverhead + vectorBytes(block->indices) +
                     block->bufferSize;
    return bytes;
}

int64_t levelBytes(const GgLevel& level)
{
    // These two vectors hold their groups on the heap, so the group objects are counted here and
    // their contents in the loops below.
    int64_t bytes = vectorBytes(level.previousRow) + vectorBytes(level.previousColumn);
    for (const GgBlockGroup& group : level.front)
        bytes += groupBytes(group);
    for (const GgBlockGroup& group : level.next)
        bytes += groupBytes(group);
    for (const GgBlockGroup& group : level.previousRow)
        bytes += groupBytes(group);
    for (const GgBlockGroup& group : level.previousColumn)
        bytes += groupBytes(group);
    return bytes;
}
} // namespace

int32_t GgTinTile::heldBytes()
{
    int64_t bytes = int64_t(sizeof(GgTinTile)) + kAllocationOverhead + vectorBytes(errors) + vectorBytes(levels) +
                    vectorBytes(positions_) + vectorBytes(texCoords_) + listBytes;
    // The reader thread may be filling the levels after the usable ones and growing the
    // raw arrays: those only under the tile's lock, and only the levels it has finished.
    BtkScopedLock guard(tileLock);
    bytes += vectorBytes(latFractions) + vectorBytes(lonFractions) + vectorBytes(heights) + vectorBytes(normals);
    // Query grids grow as queries come, on any thread, under the lock.
    bytes += vectorBytes(queryGrids_);
    for (const GgTriangleGrid& grid : queryGrids_)
        bytes += grid.heapBytes();
    for (int i = 0; i < levelsRead && size_t(i) < levels.size(); ++i)
        bytes += levelBytes(levels[size_t(i)]);
    // The sum is kept in 64 bits and capped, so a huge tile cannot turn into a negative count.
    return int32_t(std::min<int64_t>(bytes, INT32_MAX));
}

void GgTinTile::recount()
{
    int32_t held = heldBytes();
    // Only the change is added to the shared total: growing from 40000 to 55000 adds 15000.
    // countedBytes then holds exactly what the destructor has to take off again.
    GgTerrain::memSize += held - countedBytes;
    countedBytes = held;
}

// ---- Level choice and neighbours ----

int GgTinTile::chooseLevel(double d) const
{
    // Errors are expected to fall from coarse to fine, and the level whose error lies nearest to d
    // is taken. With errors 800, 200 and 50, d = 300 gives level 1, d = 600 gives 0 and d = 10
    // gives 2. At d = 900 the result is -1, which isVisible takes as too far away for this tile.
    if (errors.empty() || d > errors[0])
        return -1;
    for (size_t i = 1; i < errors.size(); ++i)
        if (errors[i] < d)
            return (d - errors[i] < errors[i - 1] - d) ? int(i) : int(i) - 1;
    return int(errors.size()) - 1;
}

int GgTinTile::levelForError(float maxError) const
{
    // The same nearest-error rule as chooseLevel, but a tolerance above the coarsest error gives
    // level 0 instead of -1.
    if (errors.empty() || maxError > errors[0])
        return 0;
    for (size_t i = 1; i < errors.size(); ++i)
        if (maxError > errors[i])
            return (errors[i - 1] - maxError > maxError - errors[i]) ? int(i) : int(i) - 1;
    return int(errors.size()) - 1;
}

bool GgTinTile::isVisible(GngCamera* camera, const GngMatrix& modelview, float lodScale)
{
    // The state first: while the table's request is in flight the reader thread may be
    // writing the errors.
    if (levelState == NothingRequested || (levelState == RequestInFlight && loadedLevel < 0) || errors.empty())
        return false;
    // Distance is measured to the bounding sphere and divided by lodScale, so a larger scale picks
    // finer levels: 3000 m at scale 2 counts as 1500.
    double d = std::max(0.0, (GgTerrain::eyePoint - centre).length() - radius) / lodScale;
    int wanted = chooseLevel(d);
    if (wanted < 0)
        return false;
    uint32_t parentVisibility = parent_ ? parent_->visibility : uint32_t(Intersecting);
    // A parent wholly inside or outside the view settles the matter for its children; only an
    // intersecting one makes a test of their own necessary.
    visibility = parentVisibility == Intersecting ? testSphere(camera, modelview, centre - Btk::renderOrigin, radius)
                                                  : parentVisibility;
    if (visibility == Outside)
        return false;
    displayLevel = int8_t(wanted);
    if (loadedLevel < wanted) {
        // One request at a time: until the level state is Idle again no further one is posted. The
        // state changes before the post, since the reader may finish the work straight away.
        if (levelState == Idle && !isBroken() && terrain_->dataReader()) {
            levelState = RequestInFlight;
            terrain_->dataReader()->postTileRequest(this, wanted);
        }
        // Until the wanted level arrives, the finest loaded one is shown; it is -1 when only the
        // level table is there, and then nothing is drawn.
        displayLevel = loadedLevel;
    }
    if (displayLevel < 0)
        return false;
    markVisible();
    return true;
}

void GgTinTile::markVisible()
{
    BtkScopedLock guard(tileLock);
    // neighbours() compares this stamp with the current frame, so visibility must be settled for
    // all tiles before the seams of any are chosen.
    lastVisibleFrame_ = terrain_->frameNumber;
}

void GgTinTile::updateLod(GngCamera*, const GngMatrix&, float)
{
    // The list holds for one frame, so it is emptied before shadow objects register again.
    shadows.clear();
}

uint32_t GgTinTile::lastVisible() const
{
    BtkScopedLock guard(const_cast<BtkMutex&>(tileLock));
    return lastVisibleFrame_;
}

GgTinTile::Neighbours GgTinTile::neighbours() const
{
    Neighbours n;
    const uint32_t frame = terrain_->frameNumber;
    auto levelOf = [&](GgTinTile* other) {
        if (!other)
            return int(displayLevel);
        // Three cases: no neighbour counts as being at this tile's own level, one drawn this frame
        // gives its displayLevel, and one that exists but is not drawn counts as level 0.
        return other->lastVisible() == frame ? int(other->displayLevel) : 0;
    };
    n.previousRowLevel = levelOf(row > 0 ? terrain_->tinTileAtOrNull(row - 1, column) : nullptr);
    n.previousColumnLevel = levelOf(column > 0 ? terrain_->tinTileAtOrNull(row, column - 1) : nullptr);
    // At level 0 the two flags keep their initial values.
    if (displayLevel != 0) {
        auto flagOf = [&](GgTinTile* other) { return !other || other->lastVisible() == frame; };
        n.nextRowFlag = flagOf(terrain_->tinTileAtOrNull(row + 1, column));
        n.nextColumnFlag = flagOf(terrain_->tinTileAtOrNull(row, column + 1));
    }
    return n;
}

std::vector<const GgBlockGroup*> GgTinTile::groupsToDraw(const Neighbours& n) const
{
    std::vector<const GgBlockGroup*> groups;
    // Nothing is drawn before a level has been applied, as its indices would point past the
    // vertices. The returned pointers lead into levels and hold only while that array is left
    // alone.
    if (displayLevel < 0 || displayLevel > loadedLevel)
        return groups;
    const GgLevel& level = levels[size_t(displayLevel)];
    groups.push_back(&level.group(0));
    // The seam variant is indexed by the neighbour's level: a neighbour at level 1 selects
    // previousRow[1]. If this level has no such variant, none is added.
    if (int(level.previousRow.size()) > n.previousRowLevel)
        groups.push_back(&level.previousRow[size_t(n.previousRowLevel)]);
    if (int(level.previousColumn.size()) > n.previousColumnLevel)
        groups.push_back(&level.previousColumn[size_t(n.previousColumnLevel)]);
    groups.push_back(&level.group(n.nextRowFlag ? 5 : 4));
    groups.push_back(&level.group(n.nextColumnFlag ? 7 : 6));
    return groups;
}

// ---- Queries ----

bool GgTinTile::containsPoint(int i0, int i1, int i2, int u, int v) const
{
    // For each edge the cross product tells on which side the point lies; all three must be zero
    // or positive, so triangles have to run counter-clockwise in longitude and latitude. For
    // (0,0), (10,0), (0,10) and the point (2,3) the values are 30, 50 and 20, hence inside. A
    // point on an edge counts as inside.
    const int ids[3] = {i0, i1, i2};
    for (int e = 0; e < 3; ++e) {
        long px = lonFractions[size_t(ids[e])], py = latFractions[size_t(ids[e])];
        long qx = lonFractions[size_t(ids[(e + 1) % 3])], qy = latFractions[size_t(ids[(e + 1) % 3])];
        if ((qx - px) * (v - py) - (qy - py) * (u - px) < 0)
            return false;
    }
    return true;
}

bool GgTinTile::strictlyContainsPoint(int i0, int i1, int i2, int u, int v) const
{
    // As containsPoint, except that a zero product fails, which shuts out edges, corners and
    // triangles without area.
    const int ids[3] = {i0, i1, i2};
    for (int e = 0; e < 3; ++e) {
        long px = lonFractions[size_t(ids[e])], py = latFractions[size_t(ids[e])];
        long qx = lonFractions[size_t(ids[(e + 1) % 3])], qy = latFractions[size_t(ids[(e + 1) % 3])];
        if ((qx - px) * (v - py) - (qy - py) * (u - px) <= 0)
            return false;
    }
    return true;
}

void GgTinTile::baryWeights(int i0, int i1, int i2, int u, int v, GgTerrainQuery& q) const
{
    const uint16_t x[3] = {lonFractions[size_t(i0)], lonFractions[size_t(i1)], lonFractions[size_t(i2)]};
    const uint16_t y[3] = {latFractions[size_t(i0)], latFractions[size_t(i1)], latFractions[size_t(i2)]};
    const int ids[3] = {i0, i1, i2};
    baryWeights(x, y, ids, u, v, q);
}

void GgTinTile::baryWeights(const uint16_t xs[3], const uint16_t ys[3], const int ids[3], int u, int v,
                            GgTerrainQuery& q) const
{
    double x0 = xs[0], y0 = ys[0];
    double x1 = xs[1], y1 = ys[1];
    double x2 = xs[2], y2 = ys[2];
    double x = u, y = v;
    // Twice the triangle's signed area. For (0,0), (10,0), (0,10) it is 100, and the point (2,3)
    // gets weights 0.5, 0.2 and 0.3; with corner heights 100, 200 and 300 the elevation is 180. A
    // triangle without area would divide by zero, so it gives zeros.
    double det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    if (det == 0) {
        q.weights[0] = q.weights[1] = q.weights[2] = 0;
        q.elevation = 0;
        return;
    }
    q.weights[0] = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / det;
    q.weights[1] = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / det;
    q.weights[2] = ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / det;
    q.elevation = q.weights[0] * heights[size_t(ids[0])] + q.weights[1] * heights[size_t(ids[1])] +
                  q.weights[2] * heights[size_t(ids[2])];
}

bool GgTinTile::findTriangle(const GgBlockGroup& group, int u, int v, int found[3]) const
{
    for (const auto& block : group) {
        if (!block)
            continue;
        bool hit = false;
        block->forEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
            // The callback cannot stop the walk, so hit keeps later triangles from replacing the
            // first match.
            if (!hit && containsPoint(a, b, c, u, v)) {
                found[0] = a, found[1] = b, found[2] = c;
                hit = true;
            }
        });
        if (hit)
            return true;
    }
    return false;
}

std::vector<const GgBlockGroup*> GgTinTile::queryGroups(int k) const
{
    const GgLevel& level = levels[size_t(k)];
    // The seams are chosen as if the neighbours stood at this same level, so an answer does not
    // depend on what is being drawn. The order matters to the exhaustive search, which takes the
    // first group with a hit.
    std::vector<const GgBlockGroup*> order = {&level.group(0), &level.group(1)};
    if (!level.previousRow.empty())
        order.push_back(&level.previousRow[size_t(std::min<int>(k, int(level.previousRow.size()) - 1))]);
    if (!level.previousColumn.empty())
        order.push_back(&level.previousColumn[size_t(std::min<int>(k, int(level.previousColumn.size()) - 1))]);
    if (k != 0)
        order.insert(order.end(), {&level.group(5), &level.group(7)});
    else
        order.insert(order.end(), {&level.group(4), &level.group(6)});
    return order;
}

bool GgTinTile::query(double lat, double lon, GgTerrainQuery& q)
{
    if (!contains(lat, lon))
        return false;
    // Locked before the loaded level is read: the render thread may be applying a level.
    BtkScopedLock guard(tileLock);
    if (loadedLevel < 0)
        return false;
    touch();
    // The point becomes a 16-bit fraction like those of the vertices, truncated: a quarter of the
    // way across gives 16383. The contains test above keeps it within 0 to 65535.
    int u = int((lon - firstLon()) * 65535 / (lastLon() - firstLon()));
    int v = int((lat - firstLat()) * 65535 / (lastLat() - firstLat()));
    int k;
    // An explicit level is capped at what is loaded. Otherwise the coarsest level with an error
    // below maxError is used: for errors 800, 200 and 50, a limit of 300 picks level 1. A limit of
    // 0 is met by none and leaves the finest loaded level.
    if (q.level >= 0) {
        k = std::min<int>(q.level, loadedLevel);
    } else {
        k = loadedLevel;
        for (int i = 0; i <= loadedLevel; ++i)
            if (errors[size_t(i)] < q.maxError) {
                k = i;
                break;
            }
    }
    // The last triangle again when the point lies inside it, off its edges: on an edge the
    // search below decides, as it would without the hint.
    if (q.tile == this && q.foundLevel == k && q.vertices[0] >= 0 && !q.exhaustive &&
        strictlyContainsPoint(q.vertices[0], q.vertices[1], q.vertices[2], u, v)) {
        // Corners, vertices and normalDirty stay as they are, because the triangle is the same as
        // last time; only the weights and the elevation move with the point.
        q.error = errors[size_t(k)];
        baryWeights(q.vertices[0], q.vertices[1], q.vertices[2], u, v, q);
        return true;
    }
    int found[3];
    const GgTriangleGrid::Triangle* cell = nullptr;
    if (!q.exhaustive) {
        // A level's grid is built on its first query: most tiles are drawn, never queried.
        if (queryGrids_.size() < levels.size())
            queryGrids_.resize(levels.size());
        GgTriangleGrid& grid = queryGrids_[size_t(k)];
        if (!grid.built())
            grid.build(queryGroups(k), lonFractions.data(), latFractions.data());
        cell = grid.find(u, v);
        if (!cell)
            return false;
        std::copy(cell->vertex, cell->vertex + 3, found);
    } else {
        bool hit = false;
        for (const GgBlockGroup* group : queryGroups(k))
            if ((hit = findTriangle(*group, u, v, found)))
                break;
        if (!hit)
            return false;
    }
    // Tile, level and vertices also serve as the hint for the next query made with the same
    // object.
    q.tile = this;
    q.foundLevel = k;
    q.error = errors[size_t(k)];
    for (int i = 0; i < 3; ++i) {
        q.vertices[i] = found[i];
        const float* p = &positions_[size_t(found[i]) * 3];
        // Stored positions are offsets, so adding centre gives earth-centred corners.
        q.corners[i] = centre + BtkVec3d(p[0], p[1], p[2]);
    }
    if (cell)
        baryWeights(cell->u, cell->v, found, u, v, q);
    else
        baryWeights(found[0], found[1], found[2], u, v, q);
    // The triangle has changed, so a normal worked out for the former one no longer applies.
    q.normalDirty = true;
    return true;
}

BtkVec3d GgTinTile::getVertexNormal(GgTinTile* tile, int index)
{
    if (!tile || index < 0)
        return {0, 0, -1};
    BtkScopedLock guard(tile->tileLock);
    // Covers areas without normals, where the array is empty, and vertices that have not been read
    // yet; both get the default.
    if (size_t(index) * 3 + 2 >= tile->normals.size())
        return {0, 0, -1};
    const int8_t* n = &tile->normals[size_t(index) * 3];
    // Bytes from -127 to 127 map to -1 to 1, so 127 gives 1 and -64 about -0.504.
    return {n[0] / 127.0, n[1] / 127.0, n[2] / 127.0};
}

void GgTinTile::cleanup(uint32_t timeLimit)
{
    // timeLimit is a point in time, not a duration: tree tiles last used at 1000 are released for
    // a limit of 1100. The mesh itself is left in place.
    if (treeState == 2 && uint32_t(treeLastUse) < timeLimit) {
        if (terrain_->forest)
            terrain_->forest->releaseTreeTiles(this);
        treeState = 0;
    }
}
