/*
 * Loads a terrain area from its grid file, keeps its tiles at a fitting level of detail and
 * answers elevation queries. After init has built the reader, the tile table and the root tile,
 * three calls drive the area: prepare sets the eye point and the tiles' detail,
 * processFinishedRequest exchanges work with the reader thread, and cleanup lets go of old tiles.
 * The synchronous loads bypass the request queue, so they hold the reader's lock and take back a
 * request in flight before loading. The memory counters, switches, eye point and clock are static
 * and thus shared by all areas.
 */
#include "terrain/GgTerrain.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkMath.h"
#include "base/BtkTimer.h"
#include "engine/GngScene.h"
#include "terrain/GgBinaryIO.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgGridHeader.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTinTile.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>

#if __has_include("engine/GngCamera.h")
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#define VT_TERRAIN_HAS_CAMERA 1
#endif

namespace {
constexpr double kEarthRadius = 6378000.0;
constexpr double kDegToRad = M_PI / 180.0;
// One degree of a great circle is 2 pi x 6378000 / 360, about 111317 m, so this is about
// 0.00000898.
constexpr double kDegreesPerMetre = 360.0 / (2.0 * M_PI * kEarthRadius);
// 67108864 vertices, 1.5 GiB at 24 bytes each. The bound also keeps the file's 12 bytes per vertex
// (805306368 at most) within a 32-bit long.
constexpr size_t kMaxGridVertices = size_t(1) << 26;

// Lets the early returns of readGrid close the file on their own.
struct FileCloser
{
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Earth-centred axes: x leaves through latitude 0, longitude 0, y through longitude 90 east, z
// through the north pole.
BtkVec3d pointOnSphere(double latDeg, double lonDeg, double radius)
{
    double lat = latDeg * kDegToRad, lon = lonDeg * kDegToRad;
    return {radius * std::cos(lat) * std::cos(lon), radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat)};
}
} // namespace

int32_t GgTerrain::memSize = 0;
int32_t GgTerrain::memLimit = 30000000;
int32_t GgTerrain::cleanupCount = 0;
bool GgTerrain::texturesOn = false;
bool GgTerrain::useForest = true;
bool GgTerrain::drawForest = true;
bool GgTerrain::useNoise = true;
bool GgTerrain::useFbo = true;
BtkVec3d GgTerrain::eyePoint;
std::function<uint32_t()> GgTerrain::clock = [] { return uint32_t(std::time(nullptr)); };

// These four are exactly the switches geometryOnly() tests; drawForest keeps its value.
void GgTerrain::setGeometryOnly()
{
    texturesOn = false;
    useForest = false;
    useNoise = false;
    useFbo = false;
}

GgTerrain::GgTerrain(GngScene* scene) : GngRenderNode(scene)
{
    name_ = "(Terrain)";
}

GgTerrain::~GgTerrain()
{
    // Withdraw the reader first, so that no pass of the thread touches the tiles while
    // they go; the queued requests go with it, which lets the tiles agree to be deleted.
    if (readerThread && reader)
        readerThread->removeReader(reader.get());
    // Texture requests taken back leave no tile waiting for one.
    if (root_ && reader)
        root_->cancelRequests();
    if (reader)
        reader->clear();
    // The table holds plain pointers, with null for cells that have no tile. It must be walked
    // before releaseSubtree, while the tiles still exist.
    for (GgTinTile* tile : tinTiles)
        if (tile) {
            tile->levelState = GgTinTile::Idle;
            tile->treeState = 0; // its tree requests went with the reader's queues
        }
    // The cached query holds on to a tile, so it lets go before the tree is released.
    ownQuery.tile.reset();
    if (root_)
        root_->releaseSubtree();
    root_.reset();
}

// Vertices are stored as float offsets because a float near 6378000 steps by 0.5 m, while an
// offset of 50 km steps by about 4 mm. The sum is made in double.
BtkVec3d GgTerrain::vertexPosition(int index) const
{
    const Vertex& v = vertex(index);
    return origin + BtkVec3d(v.x, v.y, v.z);
}

// A vertex is active while the eye is nearer than lodScale x error + radius. With scale 100, error
// 10 m and radius 500 m that is 1500 m. Comparing squares saves the root.
bool GgTerrain::isActive(int index, float lodScale) const
{
    const Vertex& v = vertex(index);
    double reach = double(lodScale) * v.error + v.radius;
    return reach * reach > (eyePoint - vertexPosition(index)).length2();
}

// Rows and columns count grid cells here, not vertices, so the last valid row is rows - 1. An area
// without TIN files has an empty table and gets null.
GgTinTile* GgTerrain::tinTileAtOrNull(int row, int column) const
{
    if (tinTiles.empty() || row < 0 || column < 0 || row >= rows || column >= cols)
        return nullptr;
    return tinTiles[size_t(row) * size_t(cols) + size_t(column)];
}

// Header and body size are checked before a member of the area changes. Later failures leave the
// header's values in place, and init gives up on either.
bool GgTerrain::readGrid(const std::string& name)
{
    std::string path = name + ".grd";
    FileHandle file(Btk::fopenRegularFile(path));
    if (!file) {
        logError() << "couldn't open Grid file: " << path;
        return false;
    }
    GgGridHeader header;
    if (!header.read(file.get())) {
        logError() << "GgTerrain: read file header failed: " << name;
        return false;
    }
    std::string problem;
    if (!header.isUsable(problem)) {
        logError() << "GgTerrain: unusable grid in " << path << ": " << problem;
        return false;
    }
    // Cells share their corner vertices: 4 x 4 cells have 5 x 5 = 25 vertices and a body of 300
    // bytes.
    size_t count = size_t(header.rows + 1) * size_t(header.cols + 1);
    long bodyStart = std::ftell(file.get());
    long size = GgBinary::fileSize(file.get());
    // The vertex limit is tested first, so the byte count is computed only for a count that fits.
    // A failed ftell gives -1 and ends here too.
    if (count > kMaxGridVertices || bodyStart < 0 || size - bodyStart < long(count * 12)) {
        logError() << "GgTerrain: grid body of " << path << " is shorter than its " << count << " vertices";
        return false;
    }
    versionMajor = header.versionMajor;
    versionMinor = header.versionMinor;
    hasNormals_ = header.hasNormals();
    lat0 = header.lat0;
    lon0 = header.lon0;
    dlat = header.dlat;
    dlon = header.dlon;
    rows = header.rows;
    cols = header.cols;
    levels = header.levels;
    lat1 = rows * dlat + lat0;
    lon1 = cols * dlon + lon0;
    // Half the north-south spacing in metres: a dlat of 0.01 degrees is 1113 m, giving about 557
    // m.
    halfSpacing = dlat / kDegreesPerMetre * 0.5;
    // Must be set before the vertex loop below, which subtracts it from each position.
    origin = pointOnSphere((lat0 + lat1) / 2, (lon0 + lon1) / 2, kEarthRadius);
    vertexRows = rows + 1;
    vertexCols = cols + 1;
    vertices.assign(count, Vertex());
    logDebug() << "Limits: N = [" << lat0 << ", " << lat1 << "]";
    logDebug() << "        E = [" << lon0 << ", " << lon1 << "]";
    logDebug() << "Grid: " << vertexRows << " x " << vertexCols;

    std::vector<float> body(count * 3);
    if (!GgBinary::readArray(file.get(), body.data(), body.size())) {
        logError() << "GgTerrain: short grid body in " << path;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        Vertex& v = vertices[i];
        v.elevation = body[i * 3];
        v.radius = body[i * 3 + 1];
        v.error = body[i * 3 + 2];
        // A NaN or infinity would spread into the position and upset the distance comparison in
        // isActive.
        if (!std::isfinite(v.elevation) || !std::isfinite(v.radius) || !std::isfinite(v.error)) {
            logError() << "GgTerrain: grid vertex " << i << " of " << path << " is not a number";
            return false;
        }
        // The body runs row by row: with 5 vertex columns, index 7 is row 1, column 2.
        int r = int(i / size_t(vertexCols)), c = int(i % size_t(vertexCols));
        BtkVec3d p = pointOnSphere(rowLatitude(r), columnLongitude(c), kEarthRadius + v.elevation) - origin;
        v.x = float(p.x);
        v.y = float(p.y);
        v.z = float(p.z);
    }
    return true;
}

// The grid comes first because the tile table and the tiles are sized by its rows and columns. A
// failure there returns before a reader or thread exists.
bool GgTerrain::init(const std::string& name, GgDataReaderThread* thread)
{
    dataDir = "./";
    if (!readGrid(name))
        return false;

    reader = new GgDataReader();
    hasTin = reader->open(this, name);
    // Damaged tile files cost the detail, not the area: its grid still draws it.
    if (reader->isBroken())
        logError() << "GgTerrain: broken tile files of " << name << ", drawing the area from its grid";
    // The user's option alone decides texturesOn; an area only says whether it can.
    texturesValid_ = !geometryOnly() && readTextureList(name + ".tex");
    if (!texturesValid_ && !geometryOnly())
        logWarning() << "warning: couldn't read texture config!";

    if (hasTin) {
        logDebug() << "initializing TIN grid";
        // tinTileAt indexes without a check, so the table gets its full size, filled with nulls,
        // before the root tile is made.
        tinTiles.assign(size_t(rows) * size_t(cols), nullptr);
    }
    buildTileState();
    readerThread = thread ? thread : new GgDataReaderThread();
    root_ = new GgQuadTile(this, nullptr, 0);
    readerThread->addReader(reader.get());
    // A thread passed in may serve other areas and be running already.
    if (!readerThread->isStarted())
        readerThread->start();

    // "data/alps/area" gives "data/alps"; a name without a slash keeps "./". This precedes
    // initForest, which looks for its files under dataDir.
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        dataDir = name.substr(0, slash);
    logDebug() << "data_dir = " << dataDir;
    // The coarsest texture stays, so a texture budget never leaves the area bare.
    if (texturesValid_)
        root_->getTexture()->pinned = true;
    initForest();
    lastCleanup_ = now();
    return true;
}

// ---- Texture list ----

bool GgTerrain::isTexturePathPattern(const std::string& pattern)
{
    // An accepted pattern takes three integers as printf arguments, so a conversion of another
    // type or number must not get through. "tex_%d_%03d_%03d.dds" counts 3 and passes.
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        // "%%" prints a percent sign and takes no argument. A lone % at the end goes on to the
        // test below, which refuses it.
        if (++i < pattern.size() && pattern[i] == '%')
            continue;
        while (i < pattern.size() && std::strchr("-+ #0", pattern[i]))
            ++i;
        // Three digits limit the width to 999: in "%1000d" the fourth digit is met where a
        // conversion letter is due, and the pattern is refused.
        size_t digits = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && digits < 3)
            ++i, ++digits;
        if (i >= pattern.size() || !std::strchr("diuxXo", pattern[i]))
            return false; // a width from an argument, a precision, a length, %s, %n, ...
        ++conversions;
    }
    return conversions == 3;
}

bool GgTerrain::readTextureList(const std::string& path)
{
    FILE* file = Btk::fopenRegularFile(path);
    if (!file) {
        std::fprintf(stderr, "couldn't open config file!\n");
        return false;
    }
    std::string folder;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
        folder = path.substr(0, slash) + "/";
    int size = 0;
    texturePath.clear();
    char line[256];
    while (std::fgets(line, sizeof(line), file)) {
        // fgets stores at most 255 characters. A last line without a newline is still accepted,
        // because the end of the file has been reached.
        if (!std::strchr(line, '\n') && !std::feof(file))
            break; // a longer line ends the reading
        char key[128], value[128];
        // The key ends at white space, so "size = 256" is read but "size=256" is skipped. A value
        // ends at its first space. The width 127 leaves room for the terminating zero.
        if (std::sscanf(line, "%127s = %127s", key, value) != 2)
            continue;
        std::string k = key, v = value;
        if (k == "path") {
            // A refused pattern leaves an earlier accepted path in force, and a later line can
            // still supply one.
            if (!isTexturePathPattern(v)) {
                std::fprintf(stderr, "error: texture path must take exactly three integers: %s\n", v.c_str());
                continue;
            }
            texturePath = v[0] == '/' ? v : folder + v;
            std::fprintf(stderr, "tex_path_ = %s\n", texturePath.c_str());
        } else if (k == "format") {
            // The format is compared with the known names for the warning alone; it is not stored
            // and does not affect the result.
            static const char* formats[] = {"rgb16", "rgba16", "rgb24", "rgba32", "DXT1", "DXT3", "DXT5"};
            bool known = false;
            for (const char* f : formats)
                known = known || v == f;
            if (!known)
                std::fprintf(stderr, "warning: invalid pixel format: %signored\n", v.c_str());
        } else if (k == "size") {
            // atoi gives 0 for text that is no number, which the size check after the loop
            // refuses. A size of 256 gives a half size of 128.
            size = std::atoi(value);
            textureHalfSize = size * 0.5;
        }
    }
    std::fclose(file);
    if (texturePath.empty()) {
        std::fprintf(stderr, "error: missing texture path!\n");
        return false;
    }
    if (size <= 0) {
        std::fprintf(stderr, "error: missing texture size!\n");
        return false;
    }
    return true;
}

// ---- Per-frame work ----

void GgTerrain::prepare(GngCamera* camera, const GngMatrix& modelview)
{
    if (!root_)
        return;
    if (scene_)
        frameNumber = uint32_t(scene_->frameNumber);
    float lodScale = 1.0f;
#ifdef VT_TERRAIN_HAS_CAMERA
    GngMatrix inverse;
    // The cheaper affine inverse is tried first; the general one serves a matrix it cannot handle.
    if (!inverse.invertAffine(modelview))
        inverse.invert(modelview);
    // Elements 12 to 14 of the inverse are its translation, the eye relative to the render origin.
    // Adding that origin makes it earth-centred, as isActive needs.
    eyePoint = BtkVec3d(inverse[12], inverse[13], inverse[14]) + Btk::renderOrigin;
    // Pixels per radian divided by pixScale. A height of 1080 and a half angle of 0.5 rad give
    // 1080; with pixScale 2 the result is 540, so an error of 1 m counts up to 540 m away, where
    // it spans about 2 pixels.
    if (camera)
        lodScale = float(camera->viewportHeight / (2.0 * std::atan2(camera->top(), camera->zNear())) / pixScale);
#endif
    root_->visibility = GgTile::Intersecting;
    root_->updateLod(camera, modelview, lodScale);
}

int GgTerrain::numPendingRequests() const
{
    return reader ? reader->numPendingRequests() : 0;
}

int GgTerrain::numFinishedRequests() const
{
    return reader ? reader->numFinishedRequests() : 0;
}

// The request must be of kind TileLevel, since the cast is unchecked. Only levels not yet applied
// are computed: with level 1 loaded and level 3 requested, levels 2 to 3. A negative level brings
// no vertices. The tile becomes Idle after a failure too, so it does not stay marked as waiting.
void GgTerrain::applyTileRequest(GgDataRequest* request)
{
    auto* tileRequest = static_cast<GgTileDataRequest*>(request);
    GgTinTile* tile = tileRequest->tinTile();
    if (request->status == GgDataRequest::Succeeded) {
        if (tileRequest->level >= 0)
            tile->calcVertices(tile->loadedLevel + 1, tileRequest->level);
        tile->recount();
    }
    tile->levelState = GgTinTile::Idle;
}

void GgTerrain::applyFinished(GgDataRequest* request)
{
    switch (request->kind) {
    case GgDataRequest::TileLevel:
        applyTileRequest(request);
        break;
    case GgDataRequest::Texture:
        applyTextureRequest(request);
        break;
    case GgDataRequest::TreeMap:
    case GgDataRequest::TreeElevation:
        applyForestRequest(request);
        break;
    default:
        break;
    }
}

void GgTerrain::processFinishedRequest()
{
    if (!reader)
        return;
    // New requests go out before a finished one is fetched. The reference keeps that request alive
    // while it is applied.
    reader->handOver(eyePoint);
    BtkRefPtr<GgDataRequest> request = reader->takeFinished();
    if (request)
        applyFinished(request.get());
}

void GgTerrain::cleanup()
{
    // The clean-up clock is the terrain's, so that tests can age tiles without waiting.
    if (!root_ || now() - lastCleanup_ <= 20 || memSize <= memLimit * 0.5)
        return;
    double t0 = Btk::currentTimeMs();
    // Counted afresh during the walk below, for the log line.
    cleanupCount = 0;
    // With the default limit of 30000000 bytes, nothing happens up to 15000000; above that the
    // time passed on lies 300 s back, and above the full limit 150 s, so memory pressure halves
    // the age.
    uint32_t timeLimit = now() - (memSize > memLimit ? 150 : 300);
    root_->cleanup(timeLimit);
    lastCleanup_ = now();
    // The product is made in 64 bits because memSize x 100 passes the 32-bit range above about 21
    // million bytes.
    logDebug() << "GgTerrain: cleanup, t_limit = " << timeLimit << ", memsize = " << memSize << "("
               << int(int64_t(memSize) * 100 / memLimit) << "%), num = " << cleanupCount
               << ", t = " << (Btk::currentTimeMs() - t0);
}

// ---- Queries ----

double GgTerrain::getElevation(double lat, double lon, float maxError)
{
    // The stored bound is only ever tightened here. If it is 5 and a call asks for 2, it becomes 2
    // and the cached tile is dropped; a later call with 5 still works to 2.
    if (ownQuery.maxError > maxError) {
        ownQuery.maxError = maxError;
        ownQuery.tile.reset();
    }
    return query(lat, lon, ownQuery) ? ownQuery.elevation : DBL_MAX;
}

bool GgTerrain::query(double lat, double lon, GgTerrainQuery& q)
{
    // Successive points often fall on the same tile, so the last one is asked before the tree is
    // searched. The terrain test rejects a tile that a query brings from another area.
    if (q.tile && q.tile->terrain() == this && q.tile->query(lat, lon, q))
        return true;
    q.tile.reset();
    return root_ && root_->query(lat, lon, q);
}

// ---- Synchronous loads ----

void GgTerrain::loadAndApply(GgTinTile* tile, int level)
{
    // The callers already hold this lock, so it has to allow nesting on one thread.
    GgDataReader::SyncLock sync(reader.get());
    int bytes = reader->loadTile(tile, level);
    // The requested level is clipped to the last one: with 5 levels, level 1 loaded and 999 asked
    // for, 1 < 4 and the vertices are computed from level 2 on. A load that returned no bytes
    // computes none.
    if (bytes > 0 && level >= 0 && tile->levelCount() > 0 &&
        tile->loadedLevel < std::min(level, tile->levelCount() - 1))
        tile->calcVertices(tile->loadedLevel + 1, level);
    tile->recount();
    tile->levelState = GgTinTile::Idle;
}

void GgTerrain::loadAllLevels(GgTinTile* tile)
{
    if (!tile || !reader)
        return;
    // Held from taking the request back to applying the levels: a request the thread is
    // serving meanwhile would otherwise finish behind this load and be applied twice,
    // and its level table would be read while this load reads it.
    GgDataReader::SyncLock sync(reader.get());
    int taken = 0;
    if (tile->levelState == GgTinTile::RequestInFlight)
        reader->takeTileRequest(tile, taken);
    // A level count of 0 needs its own test: the second one would compare with -1, which a tile
    // with nothing loaded does not fall below. 999 stands for all levels.
    if (tile->levelCount() == 0 || tile->loadedLevel < tile->levelCount() - 1)
        loadAndApply(tile, 999);
}

void GgTerrain::loadLevelsForError(GgTinTile* tile, float maxError)
{
    if (!tile || !reader)
        return;
    GgDataReader::SyncLock sync(reader.get()); // for the whole load, as in loadAllLevels
    // Receives the level of the request taken back, which is then loaded at least, so a finer
    // pending request is not lost. If the error needs level 2 and the request was for 4, level 4
    // is loaded. A negative level asked for the level table alone.
    int least = 0;
    bool tableOnly = false;
    if (tile->levelState == GgTinTile::RequestInFlight && reader->takeTileRequest(tile, least) && least < 0) {
        tableOnly = true;
        least = 0;
        loadAndApply(tile, 0);
    }
    // levelForError needs the level table, so a tile never requested gets level 0 first.
    if (!tableOnly && tile->levelState == GgTinTile::NothingRequested)
        loadAndApply(tile, 0);
    int level = std::max(tile->levelForError(maxError), least);
    if (tile->loadedLevel < level)
        loadAndApply(tile, level);
}

// Visits (2n + 1) squared points one grid cell apart, 9 for n = 1, and loads the TIN tiles there
// that are too coarse. Returns the tile at the centre point, or null if no TIN tile is there.
GgTinTile* GgTerrain::refineToError(double lat, double lon, float maxError, int n)
{
    GgDataReader::SyncLock sync(reader.get()); // the level tables are read under it
    GgTinTile* centreTile = nullptr;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j) {
            GgTile* found = root_ ? root_->findLeaf(lat + i * dlat, lon + j * dlon) : nullptr;
            auto* tile = found && found->isTin() ? static_cast<GgTinTile*>(found) : nullptr;
            if (tile && (tile->loadedLevel < 0 || tile->loadedLevel < tile->levelForError(maxError)))
                loadLevelsForError(tile, maxError);
            if (i == 0 && j == 0)
                centreTile = tile;
        }
    return centreTile;
}

// The same walk as refineToError, but to the last level of each TIN tile found. Idle tiles already
// at that level are passed over.
GgTinTile* GgTerrain::loadFullDetail(double lat, double lon, int n)
{
    GgDataReader::SyncLock sync(reader.get());
    GgTinTile* centreTile = nullptr;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j) {
            GgTile* found = root_ ? root_->findLeaf(lat + i * dlat, lon + j * dlon) : nullptr;
            auto* tile = found && found->isTin() ? static_cast<GgTinTile*>(found) : nullptr;
            if (tile && (tile->levelState != GgTinTile::Idle || tile->loadedLevel < tile->levelCount() - 1)) {
                int taken = 0;
                if (tile->levelState == GgTinTile::RequestInFlight)
                    reader->takeTileRequest(tile, taken);
                if (tile->levelCount() == 0 || tile->loadedLevel < tile->levelCount() - 1)
                    loadAndApply(tile, 999);
            }
            if (i == 0 && j == 0)
                centreTile = tile;
        }
    return centreTile;
}
