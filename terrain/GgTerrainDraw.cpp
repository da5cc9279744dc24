// The drawing side of the terrain: an area's render pass and shadow update, the quad
// tiles' fans, the TIN tiles' levels with their crack-free edges, display lists, buffer
// objects and detail noise, and the map drawing. Every GL call goes through the engine's
// access layer and the state cache; none of this runs in geometry-only mode, where no
// area is ever drawn.
#include "base/BtkMath.h"
#include "engine/GngBufferObject.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngMatrix.h"
#include "engine/GngNoiseTexture2D.h"
#include "engine/GngProgram.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgLevel.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <algorithm>
#include <cmath>

namespace {

// The program the cache records while no shader is in use; applying it unbinds any.
GngProgram* noProgram()
{
    // Created on the first call and held for the program's life, so each call returns the same
    // object. switchOffNoise relies on that when it compares pointers to see whether a real
    // program is in use.
    static BtkRefPtr<GngProgram> none = new GngProgram();
    return none.get();
}

// Looks up the program recorded in the cache's current state and returns null when none has been
// recorded. Searching with find leaves the attribute table as it is, where indexing would add an
// empty entry.
GngStateAttribute* currentProgram(GngStateManager& manager)
{
    auto held = manager.state().attributes.find(GngTypeId::Program);
    return held == manager.state().attributes.end() ? nullptr : held->second.get();
}

// Callers test this before they touch group, noiseTexture or noiseProgram, since each of the three
// may be null.
bool noiseReady(const GgTerrain& area)
{
    return GgTerrain::useNoise && area.group && area.group->noiseTexture && area.group->noiseProgram;
}

// Unit 1 off and no program: what the quad tiles, tile models and shadows draw with.
void switchOffNoise(GngStateManager& manager)
{
    // The size test has to come first: the cache may hold no entry for unit 1 yet.
    const std::vector<GngTexUnit>& units = manager.state().units;
    if (units.size() > 1 && units[1].enables.count(GL_TEXTURE_2D)) {
        manager.disableTexMode(GL_TEXTURE_2D, 1);
        manager.selectUnit(0);
    }
    GngStateAttribute* program = currentProgram(manager);
    if (program && program != noProgram())
        manager.applyAttribute(noProgram()); // glUseProgramObjectARB(0)
}

// A uniform that already holds exactly this one value is left alone, so calling this every frame
// costs nothing while the value stays the same.
void setUniform(GngUniform& uniform, float value)
{
    if (uniform.floats.size() != 1 || uniform.floats[0] != value)
        uniform.setFloats({value});
}

// The density of the fog the tiles are drawn in (1/m), 0 without fog: the noise program
// fogs the tiles itself.
float currentFogDensity()
{
    // GL hands back the fog switch as 0 or 1 when it is read as a float. The density is read only
    // while fog is on; a density left set with fog off must still give 0.
    GLfloat on = 0, density = 0;
    GngGLCalls::getFloatv(GL_FOG, &on);
    if (on != 0)
        GngGLCalls::getFloatv(GL_FOG_DENSITY, &density);
    return density;
}

void switchOnNoise(GngStateManager& manager, GgTerrainGroup& group)
{
    // The noise goes on unit 1, beside the tile's own texture on unit 0. Unit 0 is selected again
    // at the end, because the texture and matrix calls that follow are meant for it.
    manager.applyTexture(group.noiseTexture.get(), 1);
    GngProgram* program = group.noiseProgram.get();
    bool uniformsChanged = false;
    for (const GngUniform& u : program->uniforms())
        uniformsChanged = uniformsChanged || u.changed;
    // Consecutive TIN tiles mostly find the program already recorded and skip this. It is applied
    // again after another program, when it asks for it itself, or when a uniform such as
    // FogDensity has changed since.
    if (currentProgram(manager) != program || program->needsApply() || uniformsChanged)
        manager.applyAttribute(program);
    manager.selectUnit(0);
}

// Binds the texture tile's texture on unit 0. One not loaded binds none, and the cache
// then forgets unit 0's record, so that the next loaded texture is bound again.
void applyTileTexture(GngStateManager& manager, GgTile* textureTile)
{
    GgTexture* texture = textureTile->texture.get();
    if (!texture) {
        manager.disableTexMode(GL_TEXTURE_2D, 0);
        return;
    }
    manager.applyTexture(texture, 0);
    if (texture->state() != GgTexture::Loaded)
        manager.forgetUnit0Texture();
}

// Size (m) of one screen pixel at a distance (m); 1 without a camera.
double pixelSizeAt(const GngCamera* camera, double distance)
{
    return camera && camera->viewportHeight > 0 ? camera->pixelSize(distance) : 1.0;
}

// The subtraction is done in double and only the small difference becomes a float. A float near
// 6,000,000 moves in steps of 0.5, while one near 100 moves in steps below 0.00001, so converting
// first would make the tiles jitter.
void translateTo(const BtkVec3d& origin)
{
    BtkVec3d d = origin - Btk::renderOrigin;
    GngGLCalls::translatef(float(d.x), float(d.y), float(d.z));
}

// The tiles' second pass for the shadows that fall on them: blended, offset towards the
// eye, without depth writes, once per shadow object with its projection set up.
template <class DrawGeometry>
void drawShadowPass(GgTerrain& area, const std::vector<BtkRefPtr<GgShadowObject>>& shadows, DrawGeometry&& draw)
{
    // Returns with the state still pushed and the pass still open, so that the caller can draw
    // more shadowed geometry, as the TIN tiles do with their models. Each call must be paired with
    // endShadowPass.
    GngStateManager* manager = GngStateManager::current();
    manager->pushState();
    manager->apply(*area.tileState);
    GngGLCalls::clientActiveTexture(GL_TEXTURE0);
    GngGLCalls::disableClientState(GL_TEXTURE_COORD_ARRAY);
    GngGLCalls::depthMask(GL_FALSE);
    // The second pass draws the same surface at the same depth as the first. Without the negative
    // offset the two would compete in the depth test and the shadow would flicker.
    GngGLCalls::polygonOffset(-1.0f, -2.0f);
    manager->enable(GL_POLYGON_OFFSET_FILL);
    for (const auto& shadow : shadows) {
        shadow->applyState();
        draw();
    }
}

// Closes what drawShadowPass opened. The depth mask and the texture coordinate array were changed
// by direct GL calls, so they are put back by hand before the cached state is popped.
void endShadowPass()
{
    GngStateManager* manager = GngStateManager::current();
    GngGLCalls::clientActiveTexture(GL_TEXTURE0);
    GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
    manager->disable(GL_POLYGON_OFFSET_FILL);
    GngGLCalls::depthMask(GL_TRUE);
    manager->popState();
}

} // namespace

// ---- The area ----

void GgTerrain::buildTileState()
{
    // The state laid over the tiles in the shadow pass. Colours blend by their source alpha, and
    // the alpha test drops fragments whose alpha is 0 before they reach the blending.
    tileState = new GngState();
    tileState->disable(GL_FOG);
    tileState->disable(GL_MULTISAMPLE);
    tileState->enable(GL_BLEND);
    tileState->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    tileState->enable(GL_ALPHA_TEST);
    tileState->setAttribute(new GngAlphaFunc(GL_GREATER, 0.0f));
}

void GgTerrain::beginTileArrays()
{
    // Clearing comes first, so the cache holds no array as bound while the tiles set their
    // pointers by direct GL calls. For the same reason a TIN tile calls this again after its
    // models or shadows have drawn.
    endTileArrays();
    GngGLCalls::enableClientState(GL_VERTEX_ARRAY);
    GngGLCalls::clientActiveTexture(GL_TEXTURE0);
    GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GgTerrain::endTileArrays()
{
    // Null arrays switch the client arrays off and leave the cache with nothing bound, so
    // that the next array it is given is bound again.
    GngStateManager* manager = GngStateManager::current();
    manager->setVertexArray(nullptr);
    manager->setNormalArray(nullptr);
    manager->setColorArray(nullptr);
    manager->resetTexCoordArrays();
}

void GgTerrain::draw(GngCamera* camera, const GngMatrix& modelview)
{
    GngStateManager* manager = GngStateManager::current();
    if (!root_ || !manager)
        return;
    // Set before the tiles render, since they pass this number on to their models.
    if (scene_)
        frameNumber = uint32_t(scene_->frameNumber);
    if (lodInDraw)
        prepare(camera, modelview);
    // Has to lie between prepare and the render: testShadow reads each tile's visibility and child
    // flags, and fills the shadow lists that the tiles draw from.
    if (shadowsInDraw)
        updateShadows();
    processFinishedRequest();
    if (noiseReady(*this)) {
        // Set before the tiles are drawn, because switchOnNoise looks for changed uniforms when it
        // decides whether to apply the program again.
        setUniform(group->noiseProgram->uniform("TileRadius"), float(halfSpacing));
        setUniform(group->noiseProgram->uniform("FogDensity"), currentFogDensity());
    }

    manager->selectUnit(0);
    // Without texturing the tiles leave unit 0 alone, so its texture is switched off once here for
    // all of them.
    if (!texturing())
        manager->disableTexMode(GL_TEXTURE_2D, 0);
    beginTileArrays();
    cleanupCount = 0;
    GngGLCalls::matrixMode(GL_TEXTURE);
    // Each tile loads a texture matrix of its own; the push keeps the caller's matrix for the pop
    // below.
    GngGLCalls::pushMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    root_->render(camera, modelview);
    switchOffNoise(*manager);
    // Every texture unit has its own texture matrix stack, so the pop must happen on unit 0, where
    // the push was made.
    manager->selectUnit(0);
    GngGLCalls::matrixMode(GL_TEXTURE);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    endTileArrays();

    // Comes after the tiles, because the TIN tiles hand themselves to the forest while they
    // render.
    drawTrees(camera, modelview);

    manager->applyAttribute(noProgram());
    cleanup();
}

void GgTerrain::computeBound()
{
    // Remembered so that cullTest can tell when the render origin has moved away from the one this
    // sphere was computed for.
    boundOrigin_ = Btk::renderOrigin;
    if (!root_) {
        bound = GngBoundingSphere();
        boundDirty = false;
        return;
    }
    // Corners 0 and 3 lie diagonally opposite, so the mean of their indices is the middle vertex.
    // In a 5 by 5 grid numbered row by row, corners 0 and 24 give vertex 12, at row 2, column 2.
    const Vertex& middle = vertex((root_->corners[0] + root_->corners[3]) / 2);
    BtkVec3d centre = origin - Btk::renderOrigin + BtkVec3d(middle.x, middle.y, middle.z);
    // The root tile's radius reaches corner 0 only; the sphere must hold every vertex, and
    // the TIN tiles' detail, which stays within the grid's errors.
    if (boundRadius_ == 0) {
        // Worked out once and then kept: the distances are between vertices in the area's own
        // frame and do not change with the render origin. The largest error is added to the
        // largest reach, so a reach of 5000 m and an error of 40 m give 5040 m.
        const BtkVec3d m(middle.x, middle.y, middle.z);
        double reach = root_->radius, error = 0;
        for (const Vertex& v : vertices) {
            reach = std::max(reach, (BtkVec3d(v.x, v.y, v.z) - m).length());
            error = std::max(error, double(v.error));
        }
        boundRadius_ = float(reach + error);
    }
    bound.radius = boundRadius_;
    bound.centre[0] = float(centre.x);
    bound.centre[1] = float(centre.y);
    bound.centre[2] = float(centre.z);
    // The parents merge again around the new sphere; this one is current.
    dirtyBound();
    boundDirty = false;
}

// Returns true whatever the camera sees, so the area as a whole is never rejected here; tiles are
// left out one by one through their own visibility. The call serves as the place to notice a moved
// render origin.
bool GgTerrain::cullTest(GngCamera*, const GngMatrix&)
{
    // The bound is relative to the render origin, which moves with the viewed aircraft.
    if (!(boundOrigin_ == Btk::renderOrigin))
        dirtyBound();
    return true;
}

void GgTerrain::updateShadows()
{
    if (!root_)
        return;
    for (const auto& object : shadowObjects) {
        if (!object || !object->active)
            continue;
        // The projection must be current before testShadow, which tests the tiles' spheres against
        // the object's camera.
        object->updateProjection();
        int count = 0;
        // Starting with Intersecting makes the root test its own sphere instead of taking a
        // parent's result. The count comes back as the number of tiles that took the shadow; at 0
        // the shadow map is not drawn.
        root_->testShadow(object.get(), GgTile::Intersecting, count);
        if (count > 0) {
            object->updateTexGen();
            // An object with renderOnce set draws its map only until it has been rendered; the
            // others draw it anew on each update in which a tile takes the shadow.
            if (!object->rendered || !object->renderOnce)
                object->renderShadowMap();
        }
    }
}

void GgTerrain::removeShadowObject(GgShadowObject* object)
{
    // An object that is not in the list is ignored. Tiles that took it in testShadow hold
    // references of their own in their shadow lists.
    auto found = std::find(shadowObjects.begin(), shadowObjects.end(), object);
    if (found != shadowObjects.end())
        shadowObjects.erase(found);
}

void GgTerrain::drawMap(double latMin, double lonMin, double latMax, double lonMax, int width, int height)
{
    // Done before the early return, so finished requests are taken in even when there is nothing
    // to draw. The sizes must be positive because the quad tiles divide by them.
    processFinishedRequest();
    GngStateManager* manager = GngStateManager::current();
    if (!root_ || !manager || width <= 0 || height <= 0)
        return;
    GngGLCalls::matrixMode(GL_TEXTURE);
    GngGLCalls::pushMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    manager->pushState();
    manager->disable(GL_LIGHTING);
    manager->disable(GL_DEPTH_TEST);
    manager->disable(GL_CULL_FACE);
    manager->selectUnit(0);
    beginTileArrays();
    root_->drawMap(latMin, lonMin, latMax, lonMax, width, height);
    endTileArrays();
    manager->popState();
    GngGLCalls::matrixMode(GL_TEXTURE);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
}

// ---- Tiles in general ----

void GgTile::loadTextureMatrix(const GgTile* textureTile) const
{
    // Maps the tile's own 0 to 1 coordinates onto the part of the texture tile that it covers. A
    // tile from longitude 10.5 to 11 under a texture from 10 to 11 gets scale 0.5 and offset 0.5,
    // so 0 becomes 0.5 and 1 stays 1. Elements 0 and 5 hold the scale, 12 and 13 the offset. With
    // its own texture, or with an empty extent, the matrix stays the identity.
    double lonExtent = textureTile->lastLon() - textureTile->firstLon();
    double latExtent = textureTile->lastLat() - textureTile->firstLat();
    GngMatrix m; // identity
    if (textureTile != this && lonExtent > 0 && latExtent > 0) {
        m[0] = float((lastLon() - firstLon()) / lonExtent);
        m[5] = float((lastLat() - firstLat()) / latExtent);
        m[12] = float((firstLon() - textureTile->firstLon()) / lonExtent);
        m[13] = float((firstLat() - textureTile->firstLat()) / latExtent);
    }
    GngGLCalls::matrixMode(GL_TEXTURE);
    GngGLCalls::loadMatrixf(m.data());
    // The callers go on with modelview calls such as pushMatrix and count on this mode being
    // restored.
    GngGLCalls::matrixMode(GL_MODELVIEW);
}

void GgTile::drawMapTile()
{
    GngStateManager& manager = *GngStateManager::current();
    const GgTile* textureTile = this;
    // Without textures the map asks for none: their requests would never be applied.
    if (terrain_->texturing()) {
        GgTile* loaded = nearestLoadedTexture(this);
        applyTileTexture(manager, loaded);
        textureTile = loaded;
    } else {
        manager.disableTexMode(GL_TEXTURE_2D, 0);
    }
    loadTextureMatrix(textureTile);
    // The map is drawn directly in longitude (x) and latitude (y), so the caller must have set up
    // a projection in those units.
    const float lat0 = float(firstLat()), lat1 = float(lastLat()), lon0 = float(firstLon()), lon1 = float(lastLon());
    const float positions[8] = {lon0, lat0, lon1, lat0, lon1, lat1, lon0, lat1};
    static const float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // GL keeps only the pointer. The local array is still alive when drawArrays reads it, but the
    // pointer must not be used after this method returns.
    GngGLCalls::vertexPointer(2, GL_FLOAT, 0, positions);
    GngGLCalls::clientActiveTexture(GL_TEXTURE0);
    GngGLCalls::texCoordPointer(2, GL_FLOAT, 0, texCoords);
    GngGLCalls::drawArrays(GL_QUADS, 0, 4);
}

namespace {
// A compiled list keeps its own copy of every vertex it was given: a position and a
// texture coordinate (20 bytes) per index drawn, with the driver's few per block.
int32_t displayListBytes(const GgTinTile& tile, const GgTinTile::Neighbours& n)
{
    // A single block of 300 indices counts as 20 * 300 + 32 = 6032 bytes. Empty block pointers add
    // nothing.
    size_t bytes = 0;
    for (const GgBlockGroup* group : tile.groupsToDraw(n))
        for (const auto& block : *group)
            if (block)
                bytes += 20 * block->indices.size() + 32;
    return int32_t(bytes);
}

bool outsideRectangle(const GgTile& tile, double latMin, double lonMin, double latMax, double lonMax)
{
    // The comparisons are strict, so a tile that only touches the rectangle's edge still counts as
    // inside: one ending at latitude 51 is drawn on a map that begins at 51.
    return tile.firstLat() > latMax || tile.firstLon() > lonMax || tile.lastLat() < latMin || tile.lastLon() < lonMin;
}
} // namespace

// ---- Quad tiles ----

void GgQuadTile::drawFan(const std::vector<float>& positions, size_t count) const
{
    // The positions are relative to the area's origin, three floats for each of the count
    // vertices, which is why the matrix is moved there before the draw.
    GngGLCalls::vertexPointer(3, GL_FLOAT, 0, positions.data());
    GngGLCalls::pushMatrix();
    translateTo(terrain_->origin);
    GngGLCalls::drawArrays(GL_TRIANGLE_FAN, 0, GLsizei(count));
    GngGLCalls::popMatrix();
}

void GgQuadTile::render(GngCamera* camera, const GngMatrix& modelview)
{
    touch();
    // Bits 4 to 7 of the flags say which children draw their own quarter: 16 for child 0 up to 128
    // for child 3. With all four set (0xf0) nothing is left for this tile; otherwise it draws the
    // fan from buildFan as well.
    for (int i = 0; i < 4; ++i)
        if ((flags & (16 << i)) && children[i])
            children[i]->render(camera, modelview);
    if ((flags & 0xf0) == 0xf0)
        return;
    GgTerrain& area = *terrain_;
    GngStateManager& manager = *GngStateManager::current();
    const GgTile* textureTile = this;
    if (area.texturing()) {
        switchOffNoise(manager);
        const int centre = centreVertex();
        // Measured to the near side of the tile's sphere: 5000 m from the centre with a radius of
        // 2000 m counts as 3000 m. An eye inside the sphere gives 0 rather than a negative
        // distance.
        double distance = std::max(0.0, (GgTerrain::eyePoint - area.vertexPosition(centre)).length() - radius);
        GgTile* chosen = textureTileFor(pixelSizeAt(camera, distance));
        applyTileTexture(manager, chosen);
        textureTile = chosen;
    }

    const std::vector<int> fan = buildFan();
    const int row0 = area.vertexRow(corners[0]), column0 = area.vertexColumn(corners[0]);
    // Held as doubles so that the divisions below keep their fractions. In a tile 8 columns wide,
    // a vertex 4 columns in gets 0.5; integer division would give 0.
    const double rows = area.vertexRow(corners[3]) - row0, columns = area.vertexColumn(corners[3]) - column0;
    std::vector<float> positions, texCoords;
    positions.reserve(fan.size() * 3);
    texCoords.reserve(fan.size() * 2);
    for (int index : fan) {
        const GgTerrain::Vertex& v = area.vertex(index);
        positions.insert(positions.end(), {v.x, v.y, v.z});
        texCoords.push_back(float((area.vertexColumn(index) - column0) / columns));
        texCoords.push_back(float((area.vertexRow(index) - row0) / rows));
    }
    loadTextureMatrix(textureTile);
    GngGLCalls::enableClientState(GL_VERTEX_ARRAY);
    GngGLCalls::clientActiveTexture(GL_TEXTURE0);
    GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
    GngGLCalls::texCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    drawFan(positions, fan.size());

    if (!shadows.empty()) {
        // GL also applies the texture matrix to generated coordinates, so the tile's scale and
        // offset would shift the shadow if they were left loaded.
        GngGLCalls::matrixMode(GL_TEXTURE);
        GngGLCalls::loadIdentity();
        GngGLCalls::matrixMode(GL_MODELVIEW);
        drawShadowPass(area, shadows, [&] {
            GngGLCalls::enableClientState(GL_VERTEX_ARRAY);
            drawFan(positions, fan.size());
        });
        endShadowPass();
    }
}

void GgQuadTile::testShadow(GgShadowObject* object, uint32_t objectVisibility, int& count)
{
    if (visibility == Outside)
        return;
    // A tile wholly inside the projection passes that result down and its children skip the sphere
    // test. Only a tile that straddles the edge makes them test themselves.
    if (objectVisibility == Intersecting) {
        GngCamera* projector = object->camera.get();
        objectVisibility = testSphere(projector, projector ? projector->view : GngMatrix(),
                                      terrain_->vertexPosition(centreVertex()) - Btk::renderOrigin, radius);
        if (objectVisibility == Outside)
            return;
    }
    // Matches render: a tile whose four quarters are all drawn by children has no fan of its own
    // to shade, so it only passes the object on.
    if ((flags & 0xf0) != 0xf0) {
        shadows.push_back(object);
        ++count;
    }
    for (int i = 0; i < 4; ++i)
        if ((flags & (16 << i)) && children[i])
            children[i]->testShadow(object, objectVisibility, count);
}

void GgQuadTile::drawMap(double latMin, double lonMin, double latMax, double lonMax, int width, int height)
{
    if (outsideRectangle(*this, latMin, lonMin, latMax, lonMax))
        return;
    touch();
    // The tile is coarse enough when a map pixel spans more degrees than one of its texels, in
    // both directions. With textureHalfSize 128 a tile of 1 degree has 1/256 = 0.0039 degrees per
    // texel. A map of 10 degrees over 1000 pixels (0.01 each) draws it as it is, while one of 3
    // degrees (0.003 each) goes on to the children.
    const double textureSize = 2.0 * terrain_->textureHalfSize;
    const bool coarseEnough = (lonMax - lonMin) / width > (lastLon() - firstLon()) / textureSize &&
                              (latMax - latMin) / height > (lastLat() - firstLat()) / textureSize;
    bool haveChildren = true;
    // Children are created on demand, but not below the last level. A single missing child is
    // enough to make this tile draw itself, so the loop over the children further down can count
    // on all four.
    for (int i = 0; i < 4 && !coarseEnough; ++i)
        if (!children[i] && (uint32_t(level) + 1 >= terrain_->levels || !createChild(i)))
            haveChildren = false;
    // A tile that cannot descend (no tile files below it) draws its whole square.
    if (coarseEnough || !haveChildren) {
        drawMapTile();
        return;
    }
    for (auto& child : children)
        child->drawMap(latMin, lonMin, latMax, lonMax, width, height);
}

// ---- TIN tiles ----

bool GgLevel::drawGroup(const GgBlockGroup& group, bool mayUseBuffers)
{
    // Returns true when at least one index buffer was created, which tells the caller to recount
    // the memory in use.
    bool created = false;
    for (const auto& block : group) {
        if (!block || block->indices.empty())
            continue;
        const GLsizei count = GLsizei(block->indices.size());
        if (mayUseBuffers && GngBufferObject::wanted(block->indices.size(), GngArraySettings::Index, true)) {
            if (block->buffer == 0) {
                created = true;
                GngGLCalls::genBuffers(1, &block->buffer);
                GngGLCalls::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, block->buffer);
                block->bufferSize = int32_t(block->indices.size() * sizeof(uint16_t));
                GngGLCalls::bufferData(GL_ELEMENT_ARRAY_BUFFER, block->bufferSize, block->indices.data(),
                                       GL_STATIC_DRAW);
            } else {
                GngGLCalls::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, block->buffer);
            }
            // With an index buffer bound the last argument is an offset into it, so null means its
            // start.
            GngGLCalls::drawElements(GLenum(block->mode), count, GL_UNSIGNED_SHORT, nullptr);
            // Must be unbound: the other branch passes a client pointer, which GL would take as an
            // offset if a buffer were still bound.
            GngGLCalls::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        } else {
            GngGLCalls::drawElements(GLenum(block->mode), count, GL_UNSIGNED_SHORT, block->indices.data());
        }
    }
    return created;
}

bool GgTinTile::drawLevel(const Neighbours& n, bool mayUseBuffers) const
{
    bool created = false;
    // drawGroup stands on the left of the ||. The other way round, the groups after the first one
    // that created a buffer would not be drawn.
    for (const GgBlockGroup* group : groupsToDraw(n))
        created = GgLevel::drawGroup(*group, mayUseBuffers) || created;
    return created;
}

void GgTinTile::bindArrays(bool withTexCoords) const
{
    GngGLCalls::enableClientState(GL_VERTEX_ARRAY);
    // GL reads these arrays from the tile's own memory at draw time, so they must stay unchanged
    // until the draw calls are done.
    GngGLCalls::vertexPointer(3, GL_FLOAT, 0, positions_.data());
    if (withTexCoords) {
        GngGLCalls::clientActiveTexture(GL_TEXTURE0);
        GngGLCalls::enableClientState(GL_TEXTURE_COORD_ARRAY);
        GngGLCalls::texCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
    }
}

void GgTinTile::drawGeometry(GngCamera*, const GgTile* textureTile, const Neighbours& n)
{
    bindArrays(true);
    loadTextureMatrix(textureTile);
    // While a display list is being compiled the indices come straight from memory: the list takes
    // its own copy of the vertices, so index buffers would only use up memory.
    if (drawLevel(n, displayList == 0))
        recount();
    GngGLCalls::matrixMode(GL_TEXTURE);
    // Leaves the identity behind for the shadow pass, which sets no texture matrix of its own. In
    // a compiled list this reset is recorded too and runs on every call.
    GngGLCalls::loadIdentity();
    GngGLCalls::matrixMode(GL_MODELVIEW);
}

void GgTinTile::drawShadows(GngCamera* camera, const GngMatrix& modelview, const Neighbours& n)
{
    drawShadowPass(*terrain_, shadows, [&] {
        bindArrays(false);
        GngGLCalls::pushMatrix();
        translateTo(centre);
        if (drawLevel(n))
            recount();
        GngGLCalls::popMatrix();
    });
    const int32_t frame = int32_t(terrain_->frameNumber);
    // Drawn between the two halves of the pass, so the models' shadows start from the state that
    // drawShadowPass set up.
    for (auto& model : tileModels)
        model->renderShadow(camera, modelview, Btk::renderOrigin, frame);
    endShadowPass();
}

void GgTinTile::render(GngCamera* camera, const GngMatrix& modelview)
{
    touch();
    const Neighbours n = neighbours();
    GgTerrain& area = *terrain_;
    GngStateManager& manager = *GngStateManager::current();
    const GgTile* textureTile = this;
    if (area.texturing()) {
        double distance = std::max(0.0, (GgTerrain::eyePoint - centre).length() - radius);
        GgTile* chosen = textureTileFor(pixelSizeAt(camera, distance));
        // Noise only over a loaded texture: the shader would turn a missing one black.
        if (noiseReady(area) && chosen->texture && chosen->texture->state() == GgTexture::Loaded)
            switchOnNoise(manager, *area.group);
        else
            switchOffNoise(manager);
        applyTileTexture(manager, chosen);
        textureTile = chosen;
    }

    GngGLCalls::pushMatrix();
    translateTo(centre);
    // The key names what is baked into the list: the texture tile through its matrix, the tile's
    // level, and the neighbours' levels and flags that shape the edges. If a neighbour changes
    // level, the old list would leave cracks, so it is rebuilt. The texture itself is bound before
    // the list starts and is not part of it.
    ListKey key;
    key.textureTile = textureTile;
    key.displayLevel = displayLevel;
    key.previousColumnLevel = int8_t(n.previousColumnLevel);
    key.previousRowLevel = int8_t(n.previousRowLevel);
    key.nextRowFlag = n.nextRowFlag;
    key.nextColumnFlag = n.nextColumnFlag;
    if (displayList != 0 && listKey == key) {
        GngGLCalls::callList(displayList);
    } else {
        if (displayList != 0) {
            GngGLCalls::deleteLists(displayList, 1);
            displayList = 0;
        }
        // genLists returns 0 when it fails. The tile is then drawn directly, just as with display
        // lists switched off, and tries again on the next frame.
        if (useDisplayLists)
            displayList = GngGLCalls::genLists(1);
        if (displayList != 0) {
            listKey = key;
            GngGLCalls::newList(displayList, GL_COMPILE);
        }
        drawGeometry(camera, textureTile, n);
        if (displayList != 0) {
            GngGLCalls::endList();
            // GL_COMPILE only records, so the new list must be called once for the tile to appear
            // in this frame.
            GngGLCalls::callList(displayList);
        }
        listBytes = displayList != 0 ? displayListBytes(*this, n) : 0;
        recount();
    }
    GngGLCalls::popMatrix();

    // Models and shadows draw without noise; the next TIN tile switches it on again.
    const int32_t frame = int32_t(area.frameNumber);
    if (!tileModels.empty() || !shadows.empty())
        switchOffNoise(manager);
    if (!tileModels.empty()) {
        for (auto& model : tileModels)
            model->render(camera, modelview, Btk::renderOrigin, frame);
        // The models bound arrays of their own through the cache.
        area.beginTileArrays();
    }
    if (!shadows.empty()) {
        drawShadows(camera, modelview, n);
        area.beginTileArrays();
    }
    // Written after both passes, so that renderShadow does not already find the current frame
    // number here.
    for (auto& model : tileModels)
        model->lastFrame = frame;

    if (area.forest)
        area.forest->updateTinTile(this, camera, modelview);
}

void GgTinTile::testShadow(GgShadowObject* object, uint32_t objectVisibility, int& count)
{
    // A TIN tile has no children to pass the object to, so the sphere test decides only for the
    // tile itself. It is skipped when the parent lies wholly inside the projection.
    if (visibility == Outside)
        return;
    if (objectVisibility == Intersecting) {
        GngCamera* projector = object->camera.get();
        if (testSphere(projector, projector ? projector->view : GngMatrix(), centre - Btk::renderOrigin, radius) ==
            Outside)
            return;
    }
    shadows.push_back(object);
    ++count;
}

void GgTinTile::drawMap(double latMin, double lonMin, double latMax, double lonMax, int, int)
{
    if (outsideRectangle(*this, latMin, lonMin, latMax, lonMax))
        return;
    touch();
    drawMapTile();
}

void GgTinTile::releaseGL()
{
    // The handles go back to 0 after deletion, so a second call does nothing and the next render
    // builds the list and buffers again. A GL context must be current.
    if (displayList != 0) {
        GngGLCalls::deleteLists(displayList, 1);
        displayList = 0;
    }
    listBytes = 0;
    // Goes through every level and every edge variant, not just those drawn last, because each may
    // have gained a buffer in an earlier frame.
    for (GgLevel& level : levels) {
        auto release = [](GgBlockGroup& group) {
            for (auto& block : group)
                if (block && block->buffer != 0) {
                    GngGLCalls::deleteBuffers(1, &block->buffer);
                    block->buffer = 0;
                    block->bufferSize = 0;
                }
        };
        release(level.front[0]);
        release(level.front[1]);
        for (auto& group : level.previousRow)
            release(group);
        for (auto& group : level.previousColumn)
            release(group);
        for (auto& group : level.next)
            release(group);
    }
}
