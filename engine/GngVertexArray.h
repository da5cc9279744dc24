// Vertex positions of a drawable: three floats per vertex, bound through the GL state
// cache, from a buffer object when the array is large enough and buffers are on.
#pragma once

#include "engine/GngObject.h"
#include "engine/GngPackedArray.h"
#include "engine/GngVec3d.h"

class GngVertexArray : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::VertexArray; }
    GngVertexArray() { setType(typeId()); }

    virtual void bind() = 0;
    virtual size_t size() const = 0;
    virtual void grow(size_t n) = 0;
    virtual GngVec3d get(size_t i) const = 0;
    virtual void set(size_t i, const GngVec3d& value) = 0;
    virtual void append(const GngVec3d& value) = 0;
    // The first element, null when empty: the cache's identity of the array.
    virtual const void* data() const = 0;

    bool useBuffer = true;
};

class GngVertexArray3f : public GngVertexArray
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::VertexArray3f; }
    explicit GngVertexArray3f(size_t count = 0) : store(count) { setType(typeId()); }
    ~GngVertexArray3f() override { store.buffer.clear(); }

    void bind() override;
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
    void clearBufferData() { store.buffer.clear(); }

    GngPackedArray<float, 3> store;
};
