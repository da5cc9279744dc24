/*
 * Builds the trees of one rectangle of terrain and draws them by distance. loadForestData reads
 * the tree maps into tiles, generate scatters trees where classCodeAt finds forest and deals them
 * into groups, and render draws more of those groups the nearer the eye is. On the way render asks
 * for missing elevations and refreshes tree matrices once the eye has moved far enough. Trees
 * store their place as fractions of the tile, so its corners must not change after generate, which
 * has to run before render.
 */
#include "terrain/GgTreeTile.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkMath.h"
#include "base/BtkThread.h"
#include "engine/GngCamera.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "terrain/GgBinaryIO.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeElevRequest.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace {
constexpr double earthRadius = 6378000.0;                    // m
constexpr double degreesPerMetre = 360.0 / (2.0 * M_PI * earthRadius);
constexpr double metresPerDegree = 111195.0;                 // for the 50 m movement test
constexpr double degToRad = M_PI / 180.0;

template <class T>
bool readValue(FILE* file, T& value)
{
    // Copies the bytes as they lie in the file, so T must be a plain type and the machine
    // little-endian like the files.
    return std::fread(&value, sizeof value, 1, file) == 1;
}

double uniformDraw(BtkRandom& random)
{
    return random.next() / double(BtkRandom::max);
}

void earthPoint(double latDeg, double lonDeg, double r, double out[3])
{
    double lat = latDeg * degToRad, lon = lonDeg * degToRad;
    out[0] = r * std::cos(lat) * std::cos(lon);
    out[1] = r * std::cos(lat) * std::sin(lon);
    out[2] = r * std::sin(lat);
}
} // namespace

GgTreeTile::GgTreeTile(GgForestGen* owner, GgTinTile* tin, double south, double west, double north, double east)
    : lat0(south), lon0(west), lat1(north), lon1(east), forest(owner), tinTile(tin)
{
    // DBL_MAX marks the centre as not yet computed; computeCentre tests for it.
    centre[0] = centre[1] = centre[2] = DBL_MAX;
}

GgTreeTile::~GgTreeTile() = default;

// Returns false only for a null file. A missing count or a cut record still gives true and keeps
// the areas read so far.
bool GgTreeTile::loadPolygons(FILE* file)
{
    if (!file)
        return false;
    int32_t count = 0;
    if (!readValue(file, count))
        return true;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t code = 0;
        if (!readValue(file, code))
            break;
        BtkPolygonSet set;
        bool complete = set.read(file);
        polygons.emplace_back(int32_t(code), set);
        BtkThread::yield();
        if (!complete)
            break; // a cut record: nothing after it can be trusted
    }
    return true;
}

bool GgTreeTile::loadMaps(FILE* file)
{
    if (!file)
        return false;
    uint16_t rowCount = 0, colCount = 0;
    if (!readValue(file, rowCount)) {
        logError() << "GgTreeTile::loadMaps() failed - missing map_rows!";
        return false;
    }
    if (!readValue(file, colCount)) {
        logError() << "GgTreeTile::loadMaps() failed - missing map_cols!";
        return false;
    }
    if (rowCount == 0 || colCount == 0) {
        logError() << "GgTreeTile::loadMaps() failed - empty tile!";
        return false;
    }
    // Widened before multiplying: 65535 x 65535 is 4294836225, too large for a 32-bit int.
    size_t bytes = size_t(rowCount) * colCount;
    std::unique_ptr<uint8_t[]> cells(new uint8_t[bytes]);
    if (std::fread(cells.get(), 1, bytes, file) != bytes) {
        logError() << "GgTreeTile::loadMaps() failed - map cut after " << rowCount << " x " << colCount << " header!";
        return false;
    }
    // Stored only once the whole grid is read, so a failed load leaves the earlier map and its
    // dimensions alone.
    classMap = std::move(cells);
    mapRows = rowCount;
    mapCols = colCount;
    return true;
}

void GgTreeTile::loadForestData(GgForestGen& forest, GgTinTile& tin, std::vector<BtkRefPtr<GgTreeTile>>& out)
{
    loadForestData(forest, &tin, tin.row, tin.column, tin.firstLat(), tin.firstLon(), tin.lastLat(), tin.lastLon(),
                   out);
}

// Reads the areas first, then the class grids. byKey joins the two: a grid for a tile that already
// has areas goes into that same object, which is already in out, and only a new position makes a
// new tile. A file that can't be opened is skipped.
void GgTreeTile::loadForestData(GgForestGen& forest, GgTinTile* tin, int row, int column, double tinLat0,
                                double tinLon0, double tinLat1, double tinLon1,
                                std::vector<BtkRefPtr<GgTreeTile>>& out)
{
    int tileRows = std::max(1, forest.tileRows), tileCols = std::max(1, forest.tileCols);
    double dLat = (tinLat1 - tinLat0) / tileRows;
    double dLon = (tinLon1 - tinLon0) / tileCols;
    auto makeTile = [&](int r, int c) {
        return BtkRefPtr<GgTreeTile>(new GgTreeTile(&forest, tin, tinLat0 + r * dLat, tinLon0 + c * dLon,
                                                    tinLat0 + (r + 1) * dLat, tinLon0 + (c + 1) * dLon));
    };
    // Also makes the key r * tileCols + c unique: with 4 columns, row 1 and column 2 give 6.
    auto inRange = [&](uint16_t r, uint16_t c) { return r < tileRows && c < tileCols; };
    char name[64];
    std::map<int, BtkRefPtr<GgTreeTile>> byKey;

    std::snprintf(name, sizeof name, "/trees%03d%03d.pmap", row, column);
    if (FILE* file = Btk::fopenRegularFile(forest.forestDir + name)) {
        uint16_t r = 0, c = 0;
        while (readValue(file, r) && readValue(file, c)) {
            if (!inRange(r, c)) {
                logError() << "GgDataReader::loadForestData() failed - tree tile " << r << "/" << c
                           << " outside the TIN tile in " << forest.forestDir << name;
                break;
            }
            BtkRefPtr<GgTreeTile> tile = makeTile(r, c);
            if (tile->loadPolygons(file)) {
                out.push_back(tile);
                byKey[r * tileCols + c] = tile;
            }
        }
        std::fclose(file);
    }

    std::snprintf(name, sizeof name, "/trees%03d%03d.map", row, column);
    if (FILE* file = Btk::fopenRegularFile(forest.forestDir + name)) {
        uint16_t r = 0, c = 0;
        // Running out of data at st_row is the normal end of the file; at st_col it means a cut
        // record.
        while (readValue(file, r)) {
            if (!readValue(file, c)) {
                logError() << "GgDataReader::loadForestData() failed - missing st_col!";
                break;
            }
            if (!inRange(r, c)) {
                logError() << "GgDataReader::loadForestData() failed - tree tile " << r << "/" << c
                           << " outside the TIN tile in " << forest.forestDir << name;
                break;
            }
            auto known = byKey.find(r * tileCols + c);
            if (known != byKey.end()) {
                if (!known->second->loadMaps(file))
                    break; // the rest of the file no longer lines up
                continue;
            }
            BtkRefPtr<GgTreeTile> tile = makeTile(r, c);
            if (!tile->loadMaps(file))
                break;
            out.push_back(tile);
            byKey[r * tileCols + c] = tile;
        }
        std::fclose(file);
    }
}

int GgTreeTile::gridRows(double latDegrees, double spacingM)
{
    // Must agree with the row loop in generate, which runs from 0 to rows inclusive. A tile 0.01
    // degrees high at 50 m spacing holds 22.3 steps, so 23 points.
    return int(latDegrees / (spacingM * degreesPerMetre)) + 1;
}

// The first area in file order that contains the point decides, even with code 0; the class grid
// counts only when no area does.
int GgTreeTile::classCodeAt(double lat, double lon) const
{
    for (const auto& area : polygons)
        if (area.second.contains(lon, lat))
            return area.first;
    if (!classMap)
        return 0;
    // With 10 rows, a point three quarters up the tile falls in row 7. A point exactly on lat1
    // gives 10, which the clamp brings back to 9.
    int r = int((lat - lat0) * mapRows / (lat1 - lat0));
    int c = int((lon - lon0) * mapCols / (lon1 - lon0));
    r = std::min(std::max(r, 0), int(mapRows) - 1);
    c = std::min(std::max(c, 0), int(mapCols) - 1);
    return classMap[size_t(r) * mapCols + size_t(c)];
}

void GgTreeTile::generate()
{
    generate(GgForestGen::placementRandom());
}

void GgTreeTile::generate(BtkRandom& random)
{
    double midLat = (lat0 + lat1) / 2.0, midLon = (lon0 + lon1) / 2.0;
    // A degree of longitude shrinks with the cosine of latitude. At 60 degrees f is 0.5, so gLon
    // is twice g and the spacing in metres stays equal both ways.
    double f = std::cos(midLat * degToRad);
    double g = forest->spread * degreesPerMetre;
    double gLon = g / f;
    rows = int((lat1 - lat0) / g);
    cols = int((lon1 - lon0) / gLon);

    GngMatrix frame;
    frame.makeLocalFrame(midLat, midLon);
    tileFrame = frame;
    if (!tileFrame.invertAffine())
        tileFrame.invert(frame);

    int levels = std::max(1, forest->levels);
    // Fresh groups carry lastEyeLat -999 and the two counters below return to -1, so matrices and
    // elevations are worked out anew for the new trees.
    groups.assign(size_t(levels), TreeGroup());
    elevLevel = -1;
    elevGroups = -1;

    std::vector<GgTreeInstance> placed;
    double height = lat1 - lat0, width = lon1 - lon0;
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            double u = uniformDraw(random), v = uniformDraw(random);
            // The draw is stretched from 0..1 to -1..1 and scaled in grid steps: u = 0.75 with
            // spreadRange 0.4 shifts the tree by 0.2 steps.
            double lat = lat0 + (i + (2.0 * u - 1.0) * forest->spreadRange) * g;
            double lon = lon0 + (j + (2.0 * v - 1.0) * forest->spreadRange) * gLon;
            // A tree pushed over one edge comes in at the opposite one, so the jitter doesn't thin
            // out the borders.
            if (lat < lat0)
                lat += height;
            else if (lat > lat1)
                lat -= height;
            if (lon < lon0)
                lon += width;
            else if (lon > lon1)
                lon -= width;
            int code = classCodeAt(lat, lon);
            if (code == 0)
                continue;
            int type = forest->pickTreeType(code, random);
            if (type < 0)
                continue;
            GgTreeInstance tree{uint8_t(type)};
            // 0 is the south edge and 65535 the north; updateGroups and requestElevations turn it
            // back with the same scale. The clamp keeps the value within 16 bits.
            tree.latFraction = uint16_t(std::min(65535.0, std::max(0.0, (lat - lat0) * 65535.0 / height)));
            tree.lonFraction = uint16_t(std::min(65535.0, std::max(0.0, (lon - lon0) * 65535.0 / width)));
            tree.scaleByte = uint8_t(uniformDraw(random) * 255.0);
            tree.rotationByte = uint8_t(uniformDraw(random) * 255.0);
            placed.push_back(tree);
        }
    }
    std::vector<size_t> order(placed.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Swaps each last place with a random one at or before it. placed runs row by row from the
    // south, so without the shuffle each group would be a band of the tile instead of a thin cover
    // of all of it.
    for (size_t k = order.size(); k > 1; --k) {
        size_t pick = size_t(random.next()) % k;
        std::swap(order[k - 1], order[pick]);
    }
    // Groups are equal and the remainder is left out: 103 trees in 4 levels give 25 each and 3
    // dropped. With fewer trees than levels every group is empty.
    size_t perGroup = placed.size() / size_t(levels);
    for (size_t k = 0; k < size_t(levels); ++k)
        for (size_t n = k * perGroup; n < (k + 1) * perGroup; ++n)
            groups[k].instances.push_back(placed[order[n]]);
    droppedTrees = int32_t(placed.size() - perGroup * size_t(levels));
}

// t falls from 1 at nearM to 0 at farM, and i becomes the first group above x; the groups below i
// are drawn whole. With 4 levels, near 100 and far 500, distance 300 gives x = 1, so groups 0 and
// 1. Distance 220 gives x = 1.8, so group 2 also fades in with alpha 1 - 0.2 / 0.3, about 0.33.
GgTreeTile::Lod GgTreeTile::lodFor(double distance, int levels, double nearM, double farM)
{
    double span = farM - nearM;
    double t = span > 0 ? 1.0 - (distance - nearM) / span : (distance <= nearM ? 1.0 : 0.0);
    double x = levels * std::min(1.0, std::max(0.0, t)) - 1.0;
    Lod lod;
    int i = 0;
    while (i < levels && !(i > x))
        ++i;
    lod.full = i - 1;
    // Alpha nears 1 as x nears i, so a group becomes whole without a jump. When all groups are
    // whole, i equals levels and nothing is left to fade in.
    if (i - x < 0.3 && i < levels) {
        lod.fading = i;
        lod.alpha = float(1.0 - (i - x) / 0.3);
        lod.needed = i;
    } else {
        lod.needed = lod.full;
    }
    return lod;
}

double GgTreeTile::boundRadius() const
{
    // Dividing by the smaller count gives the larger radius: 3000 m cut into 4 x 6 tiles gives 750
    // m.
    int smaller = std::max(1, std::min(forest->tileRows, forest->tileCols));
    return (tinTile ? tinTile->radius : 0.0) / smaller;
}

void GgTreeTile::computeCentre()
{
    if (centre[0] != DBL_MAX)
        return;
    double midLat = (lat0 + lat1) / 2.0, midLon = (lon0 + lon1) / 2.0;
    double e = 0;
    GgTerrainQuery query(0.0f);
    // Elevation 0 stands in when the terrain gives none. The centre must not move later, because
    // the tree matrices are built from offsets to it.
    if (tinTile && tinTile->query(midLat, midLon, query))
        e = query.elevation;
    earthPoint(midLat, midLon, earthRadius + e, centre);
}

int GgTreeTile::isVisible(GngCamera* camera, const GngMatrix& modelview)
{
    computeCentre();
    // Subtracted in double and only then narrowed: at the size of the earth's radius a float steps
    // by 0.5 m.
    float p[4] = {float(centre[0] - Btk::renderOrigin.x), float(centre[1] - Btk::renderOrigin.y),
                  float(centre[2] - Btk::renderOrigin.z), 1.0f};
    float e[4];
    for (int r = 0; r < 4; ++r)
        e[r] = modelview.at(r, 0) * p[0] + modelview.at(r, 1) * p[1] + modelview.at(r, 2) * p[2] + modelview.at(r, 3);
    if (e[3] != 0.0f && e[3] != 1.0f)
        for (float& v : e)
            v /= e[3];
    return camera ? camera->testSphere(e[0], e[1], e[2], float(boundRadius())) : 1;
}

void GgTreeTile::updateGroups(int maxGroup, double eyeLat, double eyeLon)
{
    double height = lat1 - lat0, width = lon1 - lon0;
    for (int k = 0; k <= maxGroup && k < int(groups.size()); ++k) {
        TreeGroup& group = groups[size_t(k)];
        // Skips a group computed for an eye less than 50 m away: 0.0004 degrees of latitude is 44
        // m and is skipped, 0.0005 is 56 m and is not. The distance counts from the group's last
        // computation, not the last frame, so slow movement adds up.
        if (group.lastEyeLat > -999.0) {
            double a = group.lastEyeLat * degToRad, b = eyeLat * degToRad;
            double c = std::cos(a) * std::cos(b) * std::cos((eyeLon - group.lastEyeLon) * degToRad) +
                       std::sin(a) * std::sin(b);
            // Rounding can push c just past 1, where acos has no result, so that case is caught
            // first.
            if (c >= 1.0 || std::acos(std::max(c, -1.0)) / degToRad * metresPerDegree < 50.0)
                continue;
        }
        for (GgTreeInstance& tree : group.instances) {
            double lat = lat0 + tree.latFraction * height / 65535.0;
            double lon = lon0 + tree.lonFraction * width / 65535.0;
            double point[3];
            earthPoint(lat, lon, earthRadius + tree.elevation, point);
            const float offset[3] = {float(point[0] - centre[0]), float(point[1] - centre[1]),
                                     float(point[2] - centre[2])};
            tree.computeMatrix(tileFrame, offset, lat, lon, eyeLat, eyeLon, forest->impostor,
                               forest->useVertexProgram && forest->program);
        }
        group.lastEyeLat = eyeLat;
        group.lastEyeLon = eyeLon;
    }
}

void GgTreeTile::requestElevations(int needed)
{
    if (!tinTile)
        return;
    // The terrain has reached a higher level since the last request, so all groups are asked for
    // again from group 0.
    if (elevLevel < tinTile->loadedLevel)
        elevGroups = -1;
    // Nothing is recorded when the TIN tile isn't ready, so the next render tries again.
    if (elevGroups >= needed || tinTile->treeState != 2)
        return;
    GgDataReader* reader = tinTile->terrain() ? tinTile->terrain()->dataReader() : nullptr;
    if (!reader)
        return;
    double height = lat1 - lat0, width = lon1 - lon0;
    for (int k = elevGroups + 1; k <= needed && k < int(groups.size()); ++k) {
        BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tinTile, this, k);
        for (const GgTreeInstance& tree : groups[size_t(k)].instances)
            request->points.push_back(
                {lon0 + tree.lonFraction * width / 65535.0, lat0 + tree.latFraction * height / 65535.0, 0.0});
        // While this is 3 the test above holds back later calls; the remaining groups of this call
        // are still posted.
        tinTile->treeState = 3;
        reader->postRequest(request.get());
    }
    elevGroups = needed;
    elevLevel = tinTile->loadedLevel;
}

void GgTreeTile::render(GngCamera*, const GngMatrix& modelview, double eyeLat, double eyeLon)
{
    computeCentre();
    GngMatrix toCentre;
    toCentre.makeTranslation(float(centre[0] - Btk::renderOrigin.x), float(centre[1] - Btk::renderOrigin.y),
                             float(centre[2] - Btk::renderOrigin.z));
    GngMatrix m;
    m.multiply(modelview, toCentre);

    const BtkVec3d& eye = GgTerrain::eyePoint;
    double dx = eye.x - centre[0], dy = eye.y - centre[1], dz = eye.z - centre[2];
    double d = std::max(0.0, std::sqrt(dx * dx + dy * dy + dz * dz) - boundRadius());
    Lod lod = lodFor(d, int(groups.size()), forest->near, forest->far);

    // needed includes the fading group, so its elevations and matrices are handled before it is
    // drawn.
    requestElevations(lod.needed);
    updateGroups(lod.needed, eyeLat, eyeLon);

    GngStateManager* manager = GngStateManager::current();
    GngGLCalls::pushMatrix();
    GngGLCalls::loadMatrixf(m.m);
    if (manager)
        manager->setColor(GngVec4f(1, 1, 1, 1));
    billboardCount = modelCount = 0;
    for (int k = 0; k <= lod.full; ++k)
        for (const GgTreeInstance& tree : groups[size_t(k)].instances)
            tree.draw(*forest, billboardCount, modelCount);
    int32_t fadingBillboards = 0, fadingModels = 0;
    if (lod.fading >= 0) {
        // The threshold shrinks with the colour's alpha to keep the cut-out's shape where the two
        // alphas are multiplied: at 0.5 a texel of 0.6 becomes 0.3, which passes 0.2 but would
        // fail 0.4.
        GngGLCalls::alphaFunc(GL_GREATER, 0.4f * lod.alpha);
        // Half-transparent trees must not write depth, or they would hide what is drawn behind
        // them later.
        GngGLCalls::depthMask(GL_FALSE);
        if (manager)
            manager->setColor(GngVec4f(1, 1, 1, lod.alpha));
        for (const GgTreeInstance& tree : groups[size_t(lod.fading)].instances)
            tree.draw(*forest, fadingBillboards, fadingModels);
        GngGLCalls::depthMask(GL_TRUE);
        GngGLCalls::alphaFunc(GL_GREATER, 0.4f);
        if (manager)
            manager->setColor(GngVec4f(1, 1, 1, 1));
    }
    GgForestGen::billboardsDrawn += billboardCount + fadingBillboards;
    GgForestGen::modelsDrawn += modelCount + fadingModels;
    GngGLCalls::popMatrix();
}
