#include "engine/GngRenderItem.h"

#include "engine/GngRenderNode.h"

#include <map>
#include <vector>

namespace {
struct BindingRecord
{
    GngBoundArrays current;
    std::vector<GngBoundArrays> saved;
};

std::map<const GngStateManager*, BindingRecord>& records()
{
    static std::map<const GngStateManager*, BindingRecord> all;
    return all;
}

BindingRecord& recordOf(const GngStateManager* manager)
{
    return records()[manager];
}
} // namespace

namespace GngArrayBinding {

const GngBoundArrays& bound(const GngStateManager* manager)
{
    return recordOf(manager).current;
}

void setVertexArray(GngStateManager& manager, GngVertexArray* array)
{
    manager.setVertexArray(array);
    recordOf(&manager).current.vertices = array;
}

void setNormalArray(GngStateManager& manager, GngNormalArray* array)
{
    manager.setNormalArray(array);
    recordOf(&manager).current.normals = array;
}

void setColorArray(GngStateManager& manager, GngColorArray* array)
{
    manager.setColorArray(array);
    recordOf(&manager).current.colours = array;
}

void setTexCoordArrays(GngStateManager& manager, const GngTexCoordArrayList& arrays)
{
    manager.setTexCoordArrays(arrays);
    GngTexCoordArrayList& held = recordOf(&manager).current.texCoords;
    held = arrays;
    if (held.empty())
        held.resize(1);
}

void resetTexCoordArrays(GngStateManager& manager)
{
    manager.resetTexCoordArrays();
    recordOf(&manager).current.texCoords.assign(1, nullptr);
}

void push(GngStateManager& manager)
{
    manager.pushArrays();
    BindingRecord& record = recordOf(&manager);
    record.saved.push_back(record.current);
}

void pop(GngStateManager& manager)
{
    manager.popArrays();
    BindingRecord& record = recordOf(&manager);
    if (!record.saved.empty()) {
        record.current = record.saved.back();
        record.saved.pop_back();
    }
}

void forget(const GngStateManager* manager)
{
    records().erase(manager);
}

} // namespace GngArrayBinding

void GngRenderItem::draw(GngCamera* camera)
{
    if (!node || !manager)
        return;
    GngStateManager::makeCurrent(manager);
    manager->pushState();
    manager->apply(state);
    GngArrayBinding::setVertexArray(*manager, arrays.vertices.get());
    GngArrayBinding::setNormalArray(*manager, arrays.normals.get());
    GngArrayBinding::setColorArray(*manager, arrays.colours.get());
    GngArrayBinding::setTexCoordArrays(*manager, arrays.texCoords);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadMatrixf(modelview.data());
    if (node->pushState)
        manager->pushState();
    if (node->state())
        manager->apply(*node->state());
    node->draw(camera, modelview);
    if (node->pushState)
        manager->popState();
    GngGLCalls::popMatrix();
    manager->popState();
}
