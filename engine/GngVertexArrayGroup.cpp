#include "engine/GngVertexArrayGroup.h"

#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"
#include "engine/GngRenderItem.h"

namespace {
// What one array reference of the record yields: set when it names an array (a back
// reference to something else yields null), unchanged for a reference of another type.
enum class RefResult { Failed, Unchanged, Set };

template <class Base, class Made>
RefResult readArrayRef(GngObjectIO& io, BtkRefPtr<Base>& out)
{
    GngObjectRef ref;
    if (!io.readRef(ref))
        return RefResult::Failed;
    if (ref.isBack()) {
        GngObject* found = io.lookup(ref.id);
        out = found && found->isA(Base::typeId()) ? static_cast<Base*>(found) : nullptr;
        return RefResult::Set;
    }
    if (ref.type != Made::typeId())
        return RefResult::Unchanged;
    BtkRefPtr<Made> made = new Made();
    out = made.get();
    if (!made->read(io))
        return RefResult::Failed;
    io.registerObject(made.get(), ref.id);
    return RefResult::Set;
}
} // namespace

GngVertexArrayGroup::GngVertexArrayGroup(GngScene* scene) : GngGroup(scene)
{
    setType(typeId());
    name_ = "(Vertex Array Group)";
}

void GngVertexArrayGroup::accept(GngNodeVisitor& visitor)
{
    visitor.visitVertexArrayGroup(*this);
}

void GngVertexArrayGroup::computeBound()
{
    GngStateManager* manager = GngStateManager::current();
    if (!manager) {
        GngGroup::computeBound();
        return;
    }
    BtkRefPtr<GngVertexArray> remembered = manager->boundArrays().vertices;
    manager->setVertexArray(vertices.get());
    GngGroup::computeBound();
    manager->setVertexArray(remembered.get());
}

bool GngVertexArrayGroup::read(GngObjectIO& io)
{
    if (!GngNode::read(io))
        return false;
    if (readArrayRef<GngVertexArray, GngVertexArray3f>(io, vertices) == RefResult::Failed ||
        readArrayRef<GngNormalArray, GngNormalArray3f>(io, normals) == RefResult::Failed ||
        readArrayRef<GngColorArray, GngColorArray4ub>(io, colours) == RefResult::Failed)
        return false;
    uint32_t count = 0;
    if (!io.readU32(count) || !io.canRead(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        BtkRefPtr<GngTexCoordArray> array;
        RefResult result = readArrayRef<GngTexCoordArray, GngTexCoordArray2f>(io, array);
        if (result == RefResult::Failed)
            return false;
        if (result == RefResult::Set && array) {
            if (texCoords.size() < i + 1)
                texCoords.resize(i + 1);
            texCoords[i] = array;
        }
    }
    return readBody(io);
}

bool GngVertexArrayGroup::write(GngObjectIO& io)
{
    GngNode::write(io);
    bool ok = io.writeObject(vertices.get()) >= 0 && io.writeObject(normals.get()) >= 0 &&
              io.writeObject(colours.get()) >= 0;
    io.writeU32(uint32_t(texCoords.size()));
    for (const BtkRefPtr<GngTexCoordArray>& array : texCoords)
        ok = io.writeObject(array.get()) >= 0 && ok;
    writeBody(io);
    return ok;
}
