// The GL buffer object behind a vertex or index array: when one is used (switch on,
// more elements than the family's threshold, GL support), filled once and filled again
// only after the array's data changed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GngArraySettings
{
    enum Family { Vertex = 0, Normal = 1, Color = 2, TexCoord = 3, Index = 4 };
    // Buffer objects in use at all (the "use_vbo" option); off at start.
    static bool useBufferObjects;
    // A buffer object only for arrays with more elements than this, per family.
    static int32_t bufferThreshold[5];
};

class GngBufferObject
{
public:
    GngBufferObject() = default;
    ~GngBufferObject() { clear(); }
    GngBufferObject(const GngBufferObject&) = delete;
    GngBufferObject& operator=(const GngBufferObject&) = delete;

    // True when an array of this many elements of the family is drawn from a buffer.
    static bool wanted(size_t elements, GngArraySettings::Family family, bool useBuffer);

    // Makes sure the buffer holds the data (deleting a stale one first) and leaves it
    // bound to target; the caller draws with offset 0 and unbinds. True when it uploaded.
    bool bindFilled(uint32_t target, const void* data, size_t bytes);
    // Deletes the buffer when there is one; true when it did.
    bool clear();

    // Binds name to target, through the current state manager's cache when there is one.
    static void bindTarget(uint32_t target, uint32_t name);
    // Before a draw or pointer from client memory: nothing may stay bound to target.
    static void releaseTarget(uint32_t target);
    // Whether a bind may stay after the draw or pointer call (the manager keeps buffers).
    static bool keepBound();

    uint32_t name = 0;
    uint32_t size = 0; // bytes
    bool changed = false;
};
