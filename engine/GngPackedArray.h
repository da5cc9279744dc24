// Element storage shared by the typed arrays: N components of type T per element in one
// packed block, the buffer object, and the record body (count, then the elements) with
// its counts checked against the bytes left.
#pragma once

#include "engine/GngBufferObject.h"
#include "engine/GngGLCalls.h"
#include "engine/GngObjectIO.h"

#include <cstring>
#include <vector>

template <class T, int N>
class GngPackedArray
{
public:
    static constexpr size_t elementBytes = sizeof(T) * N;

    explicit GngPackedArray(size_t count) : values(count * N, T(0)) {}

    size_t size() const { return values.size() / N; }
    const void* data() const { return values.empty() ? nullptr : values.data(); }
    T* element(size_t i) { return &values[i * N]; }
    const T* element(size_t i) const { return &values[i * N]; }
    void grow(size_t n)
    {
        if (size() >= n)
            return;
        values.resize(n * N, T(0));
        buffer.changed = true;
    }
    void appendElement(const T (&v)[N])
    {
        values.insert(values.end(), v, v + N);
        buffer.changed = true;
    }
    // Draws or binds from the buffer object when one is wanted: bindFilled, the pointer
    // call with offset 0, unbind unless the manager keeps buffers bound. Otherwise the
    // pointer call with the client data, with no buffer bound.
    template <class PointerCall>
    void bindWith(uint32_t target, GngArraySettings::Family family, bool useBuffer, PointerCall call)
    {
        if (!GngBufferObject::wanted(size(), family, useBuffer)) {
            GngBufferObject::releaseTarget(target);
            call(data());
            return;
        }
        buffer.bindFilled(target, data(), size() * elementBytes);
        call(nullptr);
        if (!GngBufferObject::keepBound())
            GngBufferObject::bindTarget(target, 0);
    }

    // u32 n, then n elements; padding bytes per element follow each block when given.
    bool read(GngObjectIO& io, size_t paddingPerElement = 0)
    {
        uint32_t n = 0;
        if (!io.readU32(n) || !io.canRead(n, elementBytes + paddingPerElement))
            return false;
        values.assign(size_t(n) * N, T(0));
        for (T& value : values)
            if (!readValue(io, value))
                return false;
        for (size_t i = 0; i < size_t(n) * paddingPerElement; ++i) {
            uint8_t skipped;
            if (!io.readU8(skipped))
                return false;
        }
        buffer.changed = true;
        return true;
    }
    void write(GngObjectIO& io, size_t paddingPerElement = 0) const
    {
        io.writeU32(uint32_t(size()));
        for (T value : values)
            writeValue(io, value);
        for (size_t i = 0; i < size() * paddingPerElement; ++i)
            io.writeU8(0);
    }

    std::vector<T> values;
    GngBufferObject buffer;

private:
    static bool readValue(GngObjectIO& io, float& v) { return io.readF32(v); }
    static bool readValue(GngObjectIO& io, uint8_t& v) { return io.readU8(v); }
    static bool readValue(GngObjectIO& io, uint16_t& v) { return io.readU16(v); }
    static bool readValue(GngObjectIO& io, uint32_t& v) { return io.readU32(v); }
    static void writeValue(GngObjectIO& io, float v) { io.writeF32(v); }
    static void writeValue(GngObjectIO& io, uint8_t v) { io.writeU8(v); }
    static void writeValue(GngObjectIO& io, uint16_t v) { io.writeU16(v); }
    static void writeValue(GngObjectIO& io, uint32_t v) { io.writeU32(v); }
};
