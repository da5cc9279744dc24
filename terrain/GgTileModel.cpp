/*
 * Loads scenery models into a terrain area, places them on the earth sphere and draws them
 * relative to the render origin. loadTileModel reads the node tree, wraps it in a rotation where
 * one is needed and lets the factory build the model; seatTileModel later moves models given
 * relative to the ground. Drawing only compares the frame number with lastFrame and never sets it,
 * so the caller must do so once its models are drawn.
 */
#include "terrain/GgTileModel.h"

#include "base/BtkFileUtils.h"
#include "base/BtkRandom.h"
#include "engine/GngGLCalls.h"
#include "engine/GngNativeIO.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngShadowMapVisitor.h"
#include "engine/GngTransform.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainQuery.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// The same radius as the tiles use for their vertices; if the two differed, models would float
// above or sink below the ground.
constexpr double kSphereRadius = 6378000.0; // m
} // namespace

bool GgTerrain::useTileModels = true;

GgTileModel::GgTileModel(const BtkVec3d& where, GngNode* root) : position(where), node(root) {}

GgTileModel::~GgTileModel() = default;

GngMatrix GgTileModel::beginPlacement(const GngMatrix& modelview, const BtkVec3d& origin) const
{
    // Subtracted in double before the cast: near 6378000 a float moves in steps of 0.5 m, while
    // the small difference keeps its precision.
    BtkVec3d d = position - origin;
    GngMatrix translation, placed;
    translation.makeTranslation(float(d.x), float(d.y), float(d.z));
    placed.multiply(modelview, translation);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    // The matrix pushed here stays on the GL stack when the method returns, so each caller has to
    // pop it after drawing.
    GngGLCalls::pushMatrix();
    GngGLCalls::loadMatrixf(placed.data());
    return placed;
}

void GgTileModel::drawNode(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin)
{
    GngMatrix placed = beginPlacement(modelview, origin);
    GngRenderVisitor visitor(camera, placed);
    node->accept(visitor);
    // The bins are drawn before the matrix is popped, while the model's placement is still
    // current.
    visitor.renderBins();
    GngGLCalls::popMatrix();
}

void GgTileModel::render(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame)
{
    if (frame == lastFrame || !node)
        return;
    drawNode(camera, modelview, origin);
}

void GgTileModel::renderShadow(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame)
{
    // The shadow pass tests the same frame mark as render, so it adds nothing once the tile has
    // marked the model for this frame.
    if (frame == lastFrame || !node)
        return;
    GngMatrix placed = beginPlacement(modelview, origin);
    GngShadowMapVisitor visitor(camera, placed);
    visitor.flatState.setColor(GngVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    node->accept(visitor);
    GngGLCalls::popMatrix();
}

GgTileModelFactory::~GgTileModelFactory() = default;

BtkRefPtr<GgTileModel> GgTileModelFactory::create(const BtkVec3d& position, GngNode* node)
{
    return new GgTileModel(position, node);
}

float randomRange(float a, float b)
{
    // Fifteen random bits give 32768 steps with both ends included: for the range 2 to 4, 0 gives
    // 2 and 32767 gives 4.
    return float(Btk::rand() & 0x7fff) / 32767.0f * (b - a) + a;
}

// ---- Loading a model into the area ----

namespace {
BtkVec3d spherePoint(double latDeg, double lonDeg, double radius)
{
    double la = latDeg * kDegToRad, lo = lonDeg * kDegToRad;
    return {radius * std::cos(la) * std::cos(lo), radius * std::cos(la) * std::sin(lo), radius * std::sin(la)};
}

// The rotation of a placed model: Rz(-rz) Rx(rx) Ry(ry), after it the local frame's axes
// for coosys 2 (the local frame's transpose turns north-east-down into earth-centred).
GngMatrix placementRotation(double lat, double lon, double rx, double ry, double rz, int coosys)
{
    GngMatrix rotation;
    rotation.makeRotation(ry * kDegToRad, rx * kDegToRad, -rz * kDegToRad);
    if (coosys != 2)
        return rotation;
    GngMatrix frame, back;
    frame.makeLocalFrame(lat, lon);
    back.makeIdentity();
    // The transpose of a rotation is its inverse, so swapping rows and columns is enough to turn
    // the frame round.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            back.at(r, c) = frame.at(c, r);
    // The kind is taken over from the frame, since the transposed elements no longer match the
    // identity that back was set up as.
    back.kind = frame.kind;
    GngMatrix placed;
    placed.multiply(back, rotation);
    return placed;
}
} // namespace

BtkRefPtr<GgTileModel> GgTerrain::loadTileModel(int id, const std::string& file, double lat, double lon, double alt,
                                                double rx, double ry, double rz, bool relGnd, int coosys)
{
    auto known = tileModels.find(id);
    // The other arguments are ignored here, so tiles whose lists name the same id share one object
    // and its lastFrame mark.
    if (known != tileModels.end())
        return known->second; // the first placement of an id wins
    BtkVec3d position = spherePoint(lat, lon, kSphereRadius + alt);

    std::string modelsDir = dataDir + "/models", path;
    // A name that fails this check, or a file that cannot be read, leaves no entry in tileModels,
    // so a later list with the same id tries again.
    if (!Btk::confinedPath(modelsDir, file, path))
        return nullptr;
    GngNativeIO io;
    BtkRefPtr<GngGroup> root = io.read(scene(), path, modelsDir + "/textures", scene() ? scene()->textureManager() : nullptr);
    if (!root)
        return nullptr;

    BtkRefPtr<GngNode> node = root.get();
    // With coosys 2 the transform is needed even when all angles are 0, because the local axes
    // must still be turned; only unrotated earth-centred models use the root directly.
    if (rx != 0 || ry != 0 || rz != 0 || coosys != 1) {
        BtkRefPtr<GngTransform> transform = new GngTransform(scene(), placementRotation(lat, lon, rx, ry, rz, coosys));
        transform->addChild(root.get());
        node = transform.get();
    }
    if (!tileModelFactory) {
        std::fprintf(stderr, "Creating default tile model factory\n");
        tileModelFactory = new GgTileModelFactory();
    }
    BtkRefPtr<GgTileModel> model = tileModelFactory->create(position, node.get());
    model->latitude = lat;
    model->longitude = lon;
    model->altitude = alt;
    model->relGnd = relGnd;
    tileModels[id] = model;
    return model;
}

void GgTerrain::seatTileModel(GgTileModel& model)
{
    if (!model.relGnd)
        return;
    GgTerrainQuery ground(0.0f); // the finest level loaded there
    // The position is rebuilt from the stored altitude, not shifted, so seating a model again adds
    // no error: ground at 520 m and altitude 2 give a radius of 6378522 m. If the query finds no
    // ground, the old position stays.
    if (query(model.latitude, model.longitude, ground) && ground.elevation != DBL_MAX)
        model.position = spherePoint(model.latitude, model.longitude, kSphereRadius + ground.elevation + model.altitude);
}
