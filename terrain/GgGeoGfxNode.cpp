/*
 * Turns a latitude, longitude and altitude plus heading, pitch and roll into the matrix that
 * places the children. Position and attitude are worked out in double precision and kept until
 * their dirty flags are set, while the matrix is put together from them relative to the current
 * render origin. Both the cull test and the bound computation go through updateMatrix when the
 * matrix is flagged due. Code that changes an angle or the altitude has to set positionDirty or
 * attitudeDirty, or the cached values stay in use.
 */
#include "terrain/GgGeoGfxNode.h"

#include "base/BtkMath.h"

#include <cmath>

namespace {
constexpr double earthRadius = 6378000.0; // m
constexpr double degToRad = M_PI / 180.0;

void setColumns(GngMatrix& matrix, const double values[16])
{
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = float(values[i]);
    matrix.kind = GngKind::rotation;
}
} // namespace

GgGeoGfxNode::GgGeoGfxNode(GngScene* scene, int32_t mode) : GngTransform(scene), orientationMode(mode)
{
    attitude.makeIdentity();
    localFrame.makeIdentity();
}

GgGeoGfxNode::~GgGeoGfxNode() = default;

void GgGeoGfxNode::calcPosition()
{
    double lat = latitude * degToRad;
    double lon = longitude * degToRad;
    double r = earthRadius + altitude;
    double sLat = std::sin(lat), cLat = std::cos(lat), sLon = std::sin(lon), cLon = std::cos(lon);
    // Row by row this yields north, east and down. At latitude 0 and longitude 0 the earth's x
    // axis becomes (0, 0, -1), which is straight up.
    if (orientationMode == LocalFrameMode) {
        const double columns[16] = {-cLon * sLat, -sLon, -cLon * cLat, 0, -sLon * sLat, cLon, -sLon * cLat, 0,
                                    cLat,         0,     -sLat,        0, 0,            0,    0,            1};
        setColumns(localFrame, columns);
    } else {
        localFrame.makeIdentity();
    }
    // The x axis leaves the sphere at latitude 0, longitude 0 and the z axis at the north pole, so
    // latitude 0, longitude 90 gives (0, r, 0) up to rounding.
    position[0] = r * cLat * cLon;
    position[1] = r * cLat * sLon;
    position[2] = r * sLat;
    positionDirty = false;
}

void GgGeoGfxNode::calcAttitude()
{
    double psi = heading * degToRad, theta = pitch * degToRad, phi = roll * degToRad;
    double cps = std::cos(psi), sps = std::sin(psi);
    double cth = std::cos(theta), sth = std::sin(theta);
    double cph = std::cos(phi), sph = std::sin(phi);
    const double columns[16] = {cps * cth,
                                sps * cth,
                                -sth,
                                0,
                                sth * sph * cps - sps * cph,
                                sth * sph * sps + cps * cph,
                                cth * sph,
                                0,
                                sth * cph * cps + sps * sph,
                                sth * cph * sps - cps * sph,
                                cth * cph,
                                0,
                                0,
                                0,
                                0,
                                1};
    setColumns(attitude, columns);
    attitudeDirty = false;
}

void GgGeoGfxNode::updateMatrix()
{
    if (positionDirty)
        calcPosition();
    GngMatrix translation;
    // The origin is subtracted before narrowing to float. At 6378000 m neighbouring floats lie 0.5
    // m apart, so narrowing first would make the children jump.
    translation.makeTranslation(float(position[0] - Btk::renderOrigin.x), float(position[1] - Btk::renderOrigin.y),
                                float(position[2] - Btk::renderOrigin.z));
    if (attitudeDirty)
        calcAttitude();
    GngMatrix rotation;
    rotation.multiply(attitude, localFrame);
    // For a pure rotation the transpose is the inverse. Only the upper 3 x 3 part is swapped; the
    // copy supplies the last row and column.
    GngMatrix transposed = rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed.at(r, c) = rotation.at(c, r);
    matrix.multiply(translation, transposed);
    matrix.kind = GngKind::rotation | GngKind::translation;
    matrixDirty = false;
    dirtyBound();
}

bool GgGeoGfxNode::cullTest(GngCamera*, const GngMatrix&)
{
    if (matrixDirty)
        updateMatrix();
    matrixDirty = true;
    return true;
}

void GgGeoGfxNode::computeBound()
{
    // updateMatrix also marks the bound dirty, so it has to run before the base class computes it.
    if (matrixDirty)
        updateMatrix();
    GngTransform::computeBound();
}
