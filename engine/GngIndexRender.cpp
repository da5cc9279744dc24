/*
 * Draws lists of indexed primitives, computes their bounding sphere and stores them with the node.
 * The index arrays hold only indices; the vertices and normals they refer to are those currently
 * bound in the state manager, so draw(), the normals overlay and computeBound() depend on the
 * right arrays being bound beforehand. draw() renders the arrays first and then adds the overlays,
 * each between its own pushState() and popState(). read() and write() handle index arrays as
 * references, which lets several nodes share one array.
 */
#include "engine/GngIndexRender.h"

#include "base/BtkLogger.h"
#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"
#include "engine/GngRenderItem.h"
#include "engine/GngScene.h"
#include "engine/GngSceneGL.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

GngIndexRender::GngIndexRender(GngScene* scene) : GngRenderNode(scene)
{
    setType(typeId());
    name_ = "(Index Render)";
}

void GngIndexRender::accept(GngNodeVisitor& visitor)
{
    visitor.visitIndexRender(*this);
}

void GngIndexRender::draw(GngCamera*, const GngMatrix&)
{
    GngStateManager* manager = GngStateManager::current();
    // Without a state manager the arrays are drawn with whatever the GL has bound, and the
    // overlays are left out.
    if (!manager) {
        for (const BtkRefPtr<GngIndexArray>& array : indexArrays)
            array->draw();
        return;
    }
    // Client arrays and buffers are brought up to date here and stay for the next draw.
    manager->beginKeepingBuffers();
    manager->flushArrays();
    for (const BtkRefPtr<GngIndexArray>& array : indexArrays)
        array->draw();
    manager->endKeepingBuffers();
    if (wireframe)
        drawWireframe(*manager);
    if (showNormals)
        drawNormals(*manager);
}

void GngIndexRender::drawWireframe(GngStateManager& manager)
{
    manager.pushState();
    manager.disable(GL_LIGHTING);
    // With the depth test off, edges hidden behind other surfaces show as well.
    manager.disable(GL_DEPTH_TEST);
    manager.resetTextureUnits();
    manager.setColor(scene_ ? scene_->wireframeColour : GngVec4f(0, 1, 0, 1));
    // The polygon mode is set directly in the GL and not through the manager, so the GL attribute
    // stack has to restore it.
    GngGLCalls::pushAttrib(GL_POLYGON_BIT);
    GngGLCalls::polygonMode(GL_FRONT_AND_BACK, GL_LINE);
    manager.flushArrays();
    for (const BtkRefPtr<GngIndexArray>& array : indexArrays)
        array->draw();
    GngGLCalls::popAttrib();
    manager.popState();
}

void GngIndexRender::drawNormals(GngStateManager& manager)
{
    const GngBoundArrays& bound = manager.boundArrays();
    GngVertexArray* vertices = bound.vertices.get();
    GngNormalArray* normals = bound.normals.get();
    if (!vertices || !normals)
        return;
    manager.pushState();
    manager.disable(GL_LIGHTING);
    manager.resetTextureUnits();
    manager.setColor(GngVec4f(1, 0, 1, 1));
    GngGLCalls::begin(GL_LINES);
    for (const BtkRefPtr<GngIndexArray>& array : indexArrays)
        for (size_t i = 0; i < array->size(); ++i) {
            size_t k = size_t(array->get(i));
            // A negative index has become a huge size_t by now and fails this test too. Both
            // arrays are checked because they can differ in length.
            if (k >= vertices->size() || k >= normals->size())
                continue;
            GngVec3d v = vertices->get(k);
            GngVec3d n = normals->get(k);
            GngGLCalls::vertex3d(v.x, v.y, v.z);
            GngGLCalls::vertex3d(v.x + normalLength * n.x, v.y + normalLength * n.y, v.z + normalLength * n.z);
        }
    GngGLCalls::end();
    manager.popState();
}

void GngIndexRender::computeBound()
{
    GngStateManager* manager = GngStateManager::current();
    GngVertexArray* vertices = manager ? manager->boundArrays().vertices.get() : nullptr;
    if (!vertices) {
        std::fprintf(stderr, "GngIndexRender: error: couldn't calculate bsphere!\n");
        return;
    }
    // The box starts inside out, so that the first vertex sets both ends on each axis.
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool any = false;
    for (const BtkRefPtr<GngIndexArray>& array : indexArrays)
        for (size_t i = 0; i < array->size(); ++i) {
            int k = array->get(i);
            // An index past the array is bad data: it is left out of the box.
            if (k < 0 || size_t(k) >= vertices->size())
                continue;
            GngVec3d v = vertices->get(size_t(k));
            const double xyz[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], xyz[a]);
                high[a] = std::max(high[a], xyz[a]);
            }
            any = true;
        }
    if (any) {
        double d2 = 0;
        for (int a = 0; a < 3; ++a) {
            // The sphere is centred on the box and reaches its corners. For a box from 2 to 6 on
            // each axis the centre is 4, d2 is 3 * 2 * 2 = 12 and the radius is about 3.46.
            double centre = low[a] + (high[a] - low[a]) * 0.5;
            bound.centre[a] = float(centre);
            d2 += (high[a] - centre) * (high[a] - centre);
        }
        bound.radius = float(std::sqrt(d2));
    } else {
        // No indexed vertex: an empty sphere, which culling and merges pass over.
        bound = GngBoundingSphere();
    }
    dirtyBound();
    // Cleared after dirtyBound(), so that this node counts as up to date with the sphere just
    // computed.
    boundDirty = false;
}

bool GngIndexRender::read(GngObjectIO& io)
{
    if (!GngNode::read(io))
        return false;
    uint32_t count = 0;
    // The count is checked against the bytes left, at 8 per entry, before the loop relies on it.
    if (!io.readU32(count) || !io.canRead(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        GngObjectRef ref;
        if (!io.readRef(ref))
            return false;
        // A back reference names an object read earlier. The type is checked before the cast, and
        // an id that is unknown or of another type is skipped.
        if (ref.isBack()) {
            GngObject* found = io.lookup(ref.id);
            if (found && found->isA(GngTypeId::IndexArray))
                addIndexArray(static_cast<GngIndexArray*>(found));
            continue;
        }
        if (ref.isNull())
            continue;
        BtkRefPtr<GngIndexArray> made;
        // The mode and length given here are placeholders: the array's read() fills in the stored
        // ones.
        if (ref.type == GngTypeId::IndexArray16)
            made = new GngIndexArray16(GL_TRIANGLES, 0);
        else if (ref.type == GngTypeId::IndexArray32)
            made = new GngIndexArray32(GL_TRIANGLES, 0);
        if (!made) {
            // Its record follows with no length: the rest of the file would be misread.
            logPrintf(LOG_ERROR, "GngIndexRender: unknown index array type: 0x%08x (refused)\n", ref.type);
            return false;
        }
        if (!made->read(io))
            return false;
        // Registered under its file id so that later back references find this same array.
        io.registerObject(made.get(), ref.id);
        addIndexArray(made.get());
    }
    // Only ever switches transparency on; a state without blending leaves the flag as it was.
    if (state_ && state_->enables.count(GL_BLEND))
        transparent = true;
    return true;
}

bool GngIndexRender::write(GngObjectIO& io)
{
    GngNode::write(io);
    io.writeU32(uint32_t(indexArrays.size()));
    bool ok = true;
    // The write stands before the && so that the remaining arrays are still written after one has
    // failed.
    for (const BtkRefPtr<GngIndexArray>& array : indexArrays)
        ok = io.writeObject(array.get()) >= 0 && ok;
    return ok;
}
