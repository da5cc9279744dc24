// Vertex colours of a drawable: four bytes per vertex; never from a buffer object unless
// its useBuffer flag is set.
#pragma once

#include "engine/GngObject.h"
#include "engine/GngPackedArray.h"
#include "engine/GngVec4f.h"

class GngColorArray : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::ColorArray; }
    GngColorArray() { setType(typeId()); }

    virtual void bind() = 0;
    virtual size_t size() const = 0;
    virtual void grow(size_t n) = 0;
    virtual GngVec4f get(size_t i) const = 0;
    virtual void set(size_t i, const GngVec4f& value) = 0;
    virtual void append(const GngVec4f& value) = 0;
    virtual const void* data() const = 0;

    bool useBuffer = false;
};

class GngColorArray4ub : public GngColorArray
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::ColorArray4ub; }
    explicit GngColorArray4ub(size_t count = 0) : store(count) { setType(typeId()); }
    ~GngColorArray4ub() override { store.buffer.clear(); }

    void bind() override;
    size_t size() const override { return store.size(); }
    void grow(size_t n) override { store.grow(n); }
    GngVec4f get(size_t i) const override;
    void set(size_t i, const GngVec4f& value) override;
    void append(const GngVec4f& value) override;
    const void* data() const override { return store.data(); }
    // The record carries 12 empty bytes per colour after the colours.
    bool read(GngObjectIO& io) override { return store.read(io, 12); }
    bool write(GngObjectIO& io) override
    {
        store.write(io, 12);
        return true;
    }
    void clearBufferData() { store.buffer.clear(); }

    GngPackedArray<uint8_t, 4> store;
};
