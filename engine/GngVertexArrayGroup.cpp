/*
 * Loads and saves a group of mesh arrays and measures its bounds with its own vertices bound.
 * Reading takes the node part, the vertices, normals and colours, the counted texture-coordinate
 * arrays and then the group body; the indices drawn below can be checked against the shortest
 * array only after all of that. Writing uses the same order, so the two methods must change
 * together. Arrays can be shared through back references, which is why each new one is registered
 * under its id.
 */
#include "engine/GngVertexArrayGroup.h"

#include "base/BtkLogger.h"
#include "engine/GngIndexRender.h"
#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"
#include "engine/GngRenderItem.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {
// What one array reference of the record yields: set when it names an array (a back
// reference to something else yields null), unchanged for a reference of another type.
enum class RefResult { Failed, Unchanged, Set };

// Made is the concrete type created for a new object, Base the type a back reference must match.
// An unknown id or an object of another type clears out and still counts as Set.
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
    // out already holds the array when its read fails, so a caller that gets Failed must not use
    // it.
    if (!made->read(io))
        return RefResult::Failed;
    // Registered only once it is read in full, so a later back reference finds a complete array.
    io.registerObject(made.get(), ref.id);
    return RefResult::Set;
}
// Checks that every index drawn below a group stays inside the group's arrays. Nested
// vertex-array groups bind their own arrays and check them themselves.
class IndexCheck
{
public:
    explicit IndexCheck(size_t elements) : elements_(elements) {}

    // Goes depth first and stops at the first index array that does not fit. A node that is
    // neither an index render nor a group passes.
    bool fits(const GngNode& node)
    {
        if (node.isA(GngTypeId::IndexRender)) {
            for (const BtkRefPtr<GngIndexArray>& array : static_cast<const GngIndexRender&>(node).indexArrays)
                if (array && largest(*array) >= static_cast<int64_t>(elements_)) {
                    logError() << "GngVertexArrayGroup: index " << largest(*array) << " is past the "
                               << elements_ << " elements of its arrays (refused)";
                    return false;
                }
            return true;
        }
        if (!node.isA(GngTypeId::Group) || node.isA(GngTypeId::VertexArrayGroup))
            return true;
        for (const BtkRefPtr<GngNode>& child : static_cast<const GngGroup&>(node).children())
            if (child && !fits(*child))
                return false;
        return true;
    }

private:
    // Largest index of an array, found once however often the array is shared.
    int64_t largest(const GngIndexArray& array)
    {
        auto found = largest_.find(&array);
        if (found != largest_.end())
            return found->second;
        int64_t most = -1;
        // Indices count as unsigned 32-bit values, so a stored -1 becomes 4294967295 and is not
        // mistaken for a small number.
        for (size_t i = 0; i < array.size(); ++i)
            most = std::max<int64_t>(most, static_cast<uint32_t>(array.get(i)));
        largest_[&array] = most;
        return most;
    }

    size_t elements_;
    // Keyed by address, so the entries hold only while the arrays stay alive and unchanged, here
    // for the length of one read.
    std::map<const GngIndexArray*, int64_t> largest_;
};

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
    // The counted reference keeps the outer array alive until it is bound again. Nested groups
    // each put back what they found, like a stack.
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
        // A unit that yields no array leaves the list alone. If only unit 1 of 3 has one, a new
        // group's list ends with 2 entries: the initial null and that array.
        if (result == RefResult::Set && array) {
            if (texCoords.size() < i + 1)
                texCoords.resize(i + 1);
            texCoords[i] = array;
        }
    }
    if (!readBody(io))
        return false;
    IndexCheck check(boundElements());
    for (const BtkRefPtr<GngNode>& child : children())
        if (child && !check.fits(*child))
            return false;
    return true;
}

// Null arrays do not count. With 24 vertices, 24 normals and 20 colours the result is 20, so 19 is
// the highest index that may be drawn.
size_t GngVertexArrayGroup::boundElements() const
{
    size_t elements = std::numeric_limits<size_t>::max();
    auto fewer = [&elements](const auto& array) {
        if (array)
            elements = std::min(elements, array->size());
    };
    fewer(vertices);
    fewer(normals);
    fewer(colours);
    for (const BtkRefPtr<GngTexCoordArray>& array : texCoords)
        fewer(array);
    return elements;
}

bool GngVertexArrayGroup::write(GngObjectIO& io)
{
    GngNode::write(io);
    // Every field is written even after a failed one, so the record keeps its layout.
    bool ok = io.writeObject(vertices.get()) >= 0;
    ok = io.writeObject(normals.get()) >= 0 && ok;
    ok = io.writeObject(colours.get()) >= 0 && ok;
    io.writeU32(uint32_t(texCoords.size()));
    // Null entries are written too, so each array keeps its texture unit when the record is read
    // back.
    for (const BtkRefPtr<GngTexCoordArray>& array : texCoords)
        ok = io.writeObject(array.get()) >= 0 && ok;
    writeBody(io);
    return ok;
}
