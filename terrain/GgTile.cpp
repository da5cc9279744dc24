/*
 * Derives a quadtree tile's place, size and mean height from the terrain's vertex grid, and gives
 * tiles their shared distance, frustum and request handling. A child takes its corners from its
 * parent and the rest of the constructor follows from those corners, so tiles are built from the
 * root down. While a texture request is out the tile may not be deleted; cancelRequests takes the
 * request back and so lifts that bar.
 */
#include "terrain/GgTile.h"

#include "terrain/GgDataReader.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"

#include <algorithm>
#include <cmath>

#if __has_include("engine/GngCamera.h")
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#define VT_TERRAIN_HAS_CAMERA 1
#endif

namespace {
constexpr double kEarthRadius = 6378000.0;
constexpr double kDegToRad = M_PI / 180.0;
} // namespace

GgTile::GgTile(GgTerrain* terrain, GgTile* parent, int index) : childIndex(index), parent_(parent), terrain_(terrain)
{
    if (parent) {
        level = int16_t(parent->level + 1);
        static_cast<GgQuadTile*>(parent)->children[index] = this;
        // Corners are vertex indices, and the mean of two indices is the vertex midway between
        // them. In a 5 x 5 grid the root has 0, 4, 20, 24; its child 3 gets 12, 14, 22, 24.
        for (int j = 0; j < 4; ++j)
            corners[j] = (parent->corners[index] + parent->corners[j]) >> 1;
    } else {
        int c = terrain->vertexCols, r = terrain->vertexRows;
        corners[0] = 0;
        corners[1] = c - 1;
        corners[2] = c * (r - 1);
        corners[3] = r * c - 1;
    }
    firstLat_ = terrain->rowLatitude(terrain->vertexRow(corners[0]));
    lastLat_ = terrain->rowLatitude(terrain->vertexRow(corners[3]));
    firstLon_ = terrain->columnLongitude(terrain->vertexColumn(corners[0]));
    lastLon_ = terrain->columnLongitude(terrain->vertexColumn(corners[3]));
    double cellsPerTile = double(1u << (terrain->levels - 1 - uint32_t(level)));
    // The tile's middle is divided by the tile's extent, which gives a whole number plus one half,
    // so truncation is not upset by rounding: the third tile yields about 2.5 and becomes 2.
    row = uint16_t((0.5 * (firstLat() + lastLat()) - terrain->lat0) / (terrain->dlat * cellsPerTile));
    column = uint16_t((0.5 * (firstLon() + lastLon()) - terrain->lon0) / (terrain->dlon * cellsPerTile));
    const GgTerrain::Vertex& c0 = terrain->vertex(corners[0]);
    const GgTerrain::Vertex& mid = terrain->vertex((corners[0] + corners[3]) >> 1);
    radius = float(std::sqrt(double(mid.x - c0.x) * (mid.x - c0.x) + double(mid.y - c0.y) * (mid.y - c0.y) +
                             double(mid.z - c0.z) * (mid.z - c0.z)));
    float sum = 0;
    for (int corner : corners)
        sum += terrain->vertex(corner).elevation;
    elevation = cornerElevation_ = sum / 4;
}

// A tile dies from its parent's slot being released, so the slot is already empty.
GgTile::~GgTile() = default;

bool GgTile::canDelete()
{
    return textureState != TextureRequested;
}

void GgTile::cancelRequests()
{
    if (textureState == TextureRequested && terrain_->dataReader()) {
        terrain_->dataReader()->takeTextureRequest(this);
        textureState = TextureNotLoaded;
        texture.reset(); // a new texture object when next needed
    }
}

void GgTile::cleanup(uint32_t) {}

BtkVec3d GgTile::centrePoint() const
{
    double lat = 0.5 * (firstLat() + lastLat()) * kDegToRad, lon = 0.5 * (firstLon() + lastLon()) * kDegToRad;
    double r = kEarthRadius + elevation;
    return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
}

double GgTile::tileDistance(const BtkVec3d& eye) const
{
    // An eye 5000 m from the centre of a tile with radius 1200 gives 3800; inside the sphere the
    // difference is negative and is raised to 0.
    return std::max(0.0, (eye - centrePoint()).length() - radius);
}

void GgTile::touch()
{
    lastUse = GgTerrain::now();
}

void GgTile::stampFrame(uint32_t frame)
{
    BtkScopedLock lock(tileLock);
    frameNumber = frame;
    touch();
}

uint32_t GgTile::testSphere(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& centre, float sphereRadius)
{
#ifdef VT_TERRAIN_HAS_CAMERA
    // Without a camera nothing can be ruled out, so the answer is the one that makes callers keep
    // the tile.
    if (!camera)
        return Intersecting;
    const float* m = modelview.data();
    double x = centre.x, y = centre.y, z = centre.z;
    double ex = m[0] * x + m[4] * y + m[8] * z + m[12];
    double ey = m[1] * x + m[5] * y + m[9] * z + m[13];
    double ez = m[2] * x + m[6] * y + m[10] * z + m[14];
    double ew = m[3] * x + m[7] * y + m[11] * z + m[15];
    // An affine modelview leaves ew at 1 and needs no division. The radius is passed on
    // untransformed, so the modelview must not scale.
    if (ew != 0 && ew != 1) {
        ex /= ew;
        ey /= ew;
        ez /= ew;
    }
    return uint32_t(camera->testSphere(float(ex), float(ey), float(ez), sphereRadius));
#else
    (void)camera;
    (void)modelview;
    (void)centre;
    (void)sphereRadius;
    return Intersecting; // no camera type yet: everything may be in view
#endif
}
