// Texture coordinates of a drawable for one texture unit: two floats per vertex.
#pragma once

#include "engine/GngObject.h"
#include "engine/GngPackedArray.h"
#include "engine/GngVec3d.h"

// Gives drawables one abstract interface to their texture coordinates, with an implementation that
// keeps them in a packed array of floats. Values cross the interface as GngVec3d although two
// floats per vertex are kept, so a z passed to set or append does not come back from get. Size,
// growth, raw data and file records of the concrete array all go straight to its store, which is
// therefore the one place holding the coordinates.
class GngTexCoordArray : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::TexCoordArray; }
    GngTexCoordArray() { setType(typeId()); }

    // Selects the client unit, then binds.
    virtual void bind(int unit) = 0;
    virtual size_t size() const = 0;
    virtual void grow(size_t n) = 0;
    // (s, t, 0)
    virtual GngVec3d get(size_t i) const = 0;
    // Takes x and y as s and t.
    virtual void set(size_t i, const GngVec3d& value) = 0;
    virtual void append(const GngVec3d& value) = 0;
    virtual const void* data() const = 0;

    bool useBuffer = true;
};

class GngTexCoordArray2f : public GngTexCoordArray
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::TexCoordArray2f; }
    // The base constructor has already set the general type; this later call replaces it, so the
    // object reports the concrete one.
    explicit GngTexCoordArray2f(size_t count = 0) : store(count) { setType(typeId()); }
    ~GngTexCoordArray2f() override { clearBufferData(); }

    void bind(int unit) override;
    size_t size() const override { return store.size(); }
    void grow(size_t n) override { store.grow(n); }
    GngVec3d get(size_t i) const override;
    void set(size_t i, const GngVec3d& value) override;
    void append(const GngVec3d& value) override;
    const void* data() const override { return store.data(); }
    bool read(GngObjectIO& io) override { return store.read(io); }
    bool write(GngObjectIO& io) override
    {
        store.write(io);
        return true;
    }
    void clearBufferData();

    GngPackedArray<float, 2> store;
};
