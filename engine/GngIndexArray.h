// Indices that draw primitives (GL mode given at construction) from the bound arrays,
// 16 or 32 bits wide; from an element buffer object when large enough.
#pragma once

#include "engine/GngObject.h"
#include "engine/GngPackedArray.h"

// Element access goes through virtual calls with int values, so that a GngIndexRender can keep
// both widths in one list.
class GngIndexArray : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::IndexArray; }
    explicit GngIndexArray(uint32_t primitiveMode) : mode(primitiveMode) { setType(typeId()); }

    virtual void draw() = 0;
    virtual size_t size() const = 0;
    virtual int get(size_t i) const = 0;
    virtual void set(size_t i, int value) = 0;
    virtual void append(int value) = 0;

    uint32_t mode;
};

// One class per index width.
template <class T, uint32_t TypeId, uint32_t GLType>
class GngIndexArrayOf : public GngIndexArray
{
public:
    static constexpr uint32_t typeId() { return TypeId; }
    GngIndexArrayOf(uint32_t primitiveMode, size_t count) : GngIndexArray(primitiveMode), store(count)
    {
        // Runs after the base constructor has set the general type, so the object ends up with the
        // type id of its own width.
        setType(TypeId);
    }
    ~GngIndexArrayOf() override { store.buffer.clear(); }

    void draw() override
    {
        GLsizei count = GLsizei(size());
        // The draw call is passed as a callback because its pointer depends on the binding: with
        // an element buffer bound, the GL reads it as an offset into that buffer.
        store.bindWith(GL_ELEMENT_ARRAY_BUFFER, GngArraySettings::Index, true,
                       [this, count](const void* p) { GngGLCalls::drawElements(mode, count, GLType, p); });
    }
    size_t size() const override { return store.size(); }
    int get(size_t i) const override { return int(*store.element(i)); }
    // The value has to fit T: 16-bit indices hold 0 to 65535. The buffer is flagged as changed
    // after the write.
    void set(size_t i, int value) override
    {
        *store.element(i) = T(value);
        store.buffer.changed = true;
    }
    void append(int value) override
    {
        const T v[1] = {T(value)};
        store.appendElement(v);
    }
    // The mode comes before the indices, in the order write() uses, and replaces the one given at
    // construction.
    bool read(GngObjectIO& io) override { return io.readU32(mode) && store.read(io); }
    bool write(GngObjectIO& io) override
    {
        io.writeU32(mode);
        store.write(io);
        return true;
    }
    void clearBufferData() { store.buffer.clear(); }

    GngPackedArray<T, 1> store;
};

using GngIndexArray16 = GngIndexArrayOf<uint16_t, GngTypeId::IndexArray16, GL_UNSIGNED_SHORT>;
using GngIndexArray32 = GngIndexArrayOf<uint32_t, GngTypeId::IndexArray32, GL_UNSIGNED_INT>;
