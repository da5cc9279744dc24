/*
 * Inner tiles of the terrain quadtree, which refine the grid down to the level where TIN tiles
 * take over. Each frame updateLod runs from parent to child, asks each child's isVisible and
 * records in flags which edge midpoints are active and which children are drawn; buildFan then
 * covers the quarters left over. Point lookups descend the same tree: query and findAtResolution
 * use the children that exist, while findLeaf creates those it needs. cleanup prunes tiles by
 * their last use, and canDelete protects those still needed.
 */
#include "terrain/GgQuadTile.h"

#include "base/BtkMath.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTinTile.h"

namespace {
// About 111317 m.
constexpr double kMetresPerDegree = 2.0 * M_PI * 6378000.0 / 360.0;
// Halfway between two vertex numbers on one row or column lies the edge's middle vertex: 0 and 4
// give 2.
int mid(int a, int b) { return (a + b) >> 1; }
} // namespace

namespace {
// The object and the allocator's bytes around it; a quad tile holds nothing else.
constexpr int32_t kQuadTileBytes = int32_t(sizeof(GgQuadTile)) + 8;
} // namespace

GgQuadTile::GgQuadTile(GgTerrain* terrain, GgQuadTile* parent, int index) : GgTile(terrain, parent, index)
{
    // The destructor takes off the same amount, so the shared total stays balanced.
    GgTerrain::memSize += kQuadTileBytes;
    touch();
}

GgQuadTile::~GgQuadTile()
{
    GgTerrain::memSize -= kQuadTileBytes;
}

GgTile* GgQuadTile::createChild(int i)
{
    // With 5 levels, tiles of level 0 to 2 get quad children and a tile of level 3 gets TIN
    // children. Callers here ignore the returned pointer and look at children[i] again, so
    // constructing a child with this parent and index has to fill that slot.
    if (uint32_t(level) + 2 < terrain_->levels)
        return new GgQuadTile(terrain_, this, i);
    if (terrain_->hasTin)
        return new GgTinTile(terrain_, this, i);
    return nullptr;
}

GgTile* GgQuadTile::getChild(int i)
{
    if (!children[i] && uint32_t(level) + 1 < terrain_->levels)
        createChild(i);
    return children[i].get();
}

bool GgQuadTile::isVisible(GngCamera* camera, const GngMatrix& modelview, float lodScale)
{
    int centre = centreVertex();
    if (!terrain_->isActive(centre, lodScale))
        return false;
    // A parent wholly inside or outside settles the matter for its children, so the sphere is
    // tested only below an intersecting parent or at the root. This relies on the parent's
    // visibility being set earlier in the same pass.
    uint32_t parentVisibility = parent_ ? parent_->visibility : uint32_t(Intersecting);
    if (parentVisibility == Intersecting)
        visibility = testSphere(camera, modelview, terrain_->vertexPosition(centre) - Btk::renderOrigin, radius);
    else
        visibility = parentVisibility;
    return visibility != Outside;
}

void GgQuadTile::updateLod(GngCamera* camera, const GngMatrix& modelview, float lodScale)
{
    // The low four bits stand for active edge midpoints: 8 north, 4 east, 2 south, 1 west. The
    // high four, 16 << i, mark child i as drawn; children 0 and 2 alone give 0x50 there.
    flags = 0;
    shadows.clear();
    const int c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    if (terrain_->isActive(mid(c3, c2), lodScale))
        flags |= 8;
    if (terrain_->isActive(mid(c3, c1), lodScale))
        flags |= 4;
    if (terrain_->isActive(mid(c1, c0), lodScale))
        flags |= 2;
    if (terrain_->isActive(mid(c2, c0), lodScale))
        flags |= 1;
    for (int i = 0; i < 4; ++i) {
        if (!children[i] && uint32_t(level) + 1 < terrain_->levels)
            createChild(i);
        GgTile* child = children[i].get();
        if (child && child->isVisible(camera, modelview, lodScale)) {
            flags |= uint8_t(16 << i);
            child->updateLod(camera, modelview, lodScale);
        }
    }
}

// Returns the vertices of a single triangle fan around the centre, running counter-clockwise seen
// from above. With no flags set it is centre, c0, c1, c3, c2, c0: four triangles. With only child
// 1 drawn and the south and east midpoints active it is centre, m13, c3, c2, c0, m01.
std::vector<int> GgQuadTile::buildFan() const
{
    std::vector<int> fan;
    if ((flags & 0xf0) == 0xf0)
        return fan;
    const int c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    const int centre = centreVertex(), m01 = mid(c0, c1), m13 = mid(c1, c3), m32 = mid(c3, c2), m20 = mid(c2, c0);
    bool closed = true;
    auto covered = [&](int i) { return (flags & (16 << i)) != 0; };
    // Quarters in the order 1, 3, 2, 0 around the rim.
    if (covered(1)) {
        closed = true;
    } else {
        if (closed)
            fan.push_back(centre);
        // Without an active south midpoint the first triangle runs from c0 to c1 and so spans the
        // southern edge of quarters 0 and 1 together.
        fan.push_back((flags & 2) ? m01 : c0);
        fan.push_back(c1);
        if (flags & 4)
            fan.push_back(m13);
        closed = false;
    }
    if (covered(3)) {
        closed = true;
    } else {
        // After a drawn quarter the centre is repeated. The triangles touching the repeat have no
        // area, which breaks the fan without starting a second one. The midpoint follows whatever
        // its flag says, because it is a corner of the drawn child.
        if (closed) {
            fan.push_back(centre);
            fan.push_back(m13);
        }
        fan.push_back(c3);
        if (flags & 8)
            fan.push_back(m32);
        closed = false;
    }
    if (covered(2)) {
        closed = true;
    } else {
        if (closed) {
            fan.push_back(centre);
            fan.push_back(m32);
        }
        fan.push_back(c2);
        if (flags & 1)
            fan.push_back(m20);
        closed = false;
    }
    if (!covered(0)) {
        if (closed) {
            fan.push_back(centre);
            fan.push_back(m20);
        }
        fan.push_back(c0);
        if (flags & 2)
            fan.push_back(m01);
    }
    return fan;
}

bool GgQuadTile::query(double lat, double lon, GgTerrainQuery& q)
{
    if (!contains(lat, lon))
        return false;
    touch();
    const GgTerrain::Vertex& centre = terrain_->vertex(centreVertex());
    // Children are asked only when this tile is too coarse. If none of the existing ones answers,
    // the tile falls through and answers itself.
    if (centre.error > q.maxError)
        for (auto& child : children)
            if (child && child->query(lat, lon, q))
                return true;
    // The square split along corner 0 - corner 3, in a local plane (m).
    const double k = kMetresPerDegree;
    double n = (lat - firstLat()) * k, e = (lon - firstLon()) * k;
    double N = (lastLat() - firstLat()) * k, E = (lastLon() - firstLon()) * k;
    int v[3];
    double w[3];
    // True north-west of the diagonal; points on it go to the other triangle. The scale k cancels
    // out of the test and the weights. With N = E = 100, n = 75 and e = 25 the weights of corners
    // 0, 3 and 2 are 0.25, 0.25 and 0.5, so elevations 10, 20 and 40 give 27.5.
    if (n * E > N * e) { // n / e > N / E without dividing by a zero easting
        v[0] = corners[0], v[1] = corners[3], v[2] = corners[2];
        w[0] = (N - n) / N, w[1] = e / E, w[2] = (E * n - N * e) / (N * E);
    } else {
        v[0] = corners[0], v[1] = corners[1], v[2] = corners[3];
        w[0] = (E - e) / E, w[1] = (N * e - E * n) / (N * E), w[2] = n / N;
    }
    q.foundLevel = -1;
    q.elevation = 0;
    for (int i = 0; i < 3; ++i) {
        q.vertices[i] = v[i];
        q.weights[i] = w[i];
        q.elevation += w[i] * terrain_->vertex(v[i]).elevation;
        q.corners[i] = terrain_->vertexPosition(v[i]);
    }
    q.error = centre.error;
    q.normalDirty = true;
    q.tile = this;
    return true;
}

GgTile* GgQuadTile::findLeaf(double lat, double lon)
{
    double midLat = 0.5 * (firstLat() + lastLat()), midLon = 0.5 * (firstLon() + lastLon());
    int quarter;
    // A point on the middle line counts as south or west, so exactly one quarter is chosen. A
    // point outside the tile, or a NaN, matches neither side and gives null.
    bool south = lat >= firstLat() && lat <= midLat, north = !south && lat >= midLat && lat <= lastLat();
    bool west = lon >= firstLon() && lon <= midLon, east = !west && lon >= midLon && lon <= lastLon();
    if (!(south || north) || !(west || east))
        return nullptr;
    quarter = (north ? 2 : 0) + (east ? 1 : 0);
    GgTile* child = getChild(quarter);
    return child ? child->findLeaf(lat, lon) : nullptr;
}

GgTile* GgQuadTile::findAtResolution(double lat, double lon, float maxError)
{
    touch();
    // Stops at the first tile whose error is within maxError, or at the deepest existing one. The
    // point is not checked against this tile, so the caller has to pass one that lies in it.
    if (!(maxError < terrain_->vertex(centreVertex()).error))
        return this;
    for (auto& child : children)
        if (child && child->contains(lat, lon))
            return child->findAtResolution(lat, lon, maxError);
    return this;
}

void GgQuadTile::cleanup(uint32_t timeLimit)
{
    ++GgTerrain::cleanupCount;
    for (auto& child : children) {
        if (!child)
            continue;
        // A recently used child is kept but searched for old tiles below it. An old one goes with
        // its whole subtree if canDelete agrees, and otherwise is pruned from within.
        if (child->lastUse >= timeLimit)
            child->cleanup(timeLimit);
        else if (child->canDelete())
            child.reset();
        else
            child->cleanup(timeLimit);
    }
}

bool GgQuadTile::canDelete()
{
    ++GgTerrain::cleanupCount;
    // The parent's slot accounts for one reference, so a second means someone else holds the tile.
    // One child that refuses keeps all its ancestors alive as well.
    if (refCount() > 1 || textureState == TextureRequested)
        return false;
    for (auto& child : children)
        if (child && !child->canDelete())
            return false;
    return true;
}

void GgQuadTile::cancelRequests()
{
    GgTile::cancelRequests();
    for (auto& child : children)
        if (child)
            child->cancelRequests();
}

// Unlike cleanup this asks neither lastUse nor canDelete. Descending before the reset empties the
// lower slots even when a child is still referenced elsewhere.
void GgQuadTile::releaseSubtree()
{
    for (auto& child : children) {
        if (!child)
            continue;
        if (!child->isTin())
            static_cast<GgQuadTile*>(child.get())->releaseSubtree();
        child.reset();
    }
}
