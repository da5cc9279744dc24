/*
 * Implements the position, normal, colour and texture-coordinate arrays over packed stores. Each
 * bind hands its store the usage flag, the kind of array and a callback that makes the matching GL
 * pointer call. The accessors convert between the stored floats or bytes and the vectors callers
 * use, so doubles lose precision on the way in. set marks the buffer changed, which the normal,
 * colour and texture-coordinate binds test before binding.
 */
#include "engine/GngVertexArray.h"

#include "engine/GngColorArray.h"
#include "engine/GngGLCalls.h"
#include "engine/GngNormalArray.h"
#include "engine/GngTexCoordArray.h"

#include <cstdio>

namespace {
// components must match the store's element size: with two floats per element, writing e[2] would
// land in the next element, or past the end for the last one.
template <class Store>
void setVec3(Store& store, size_t i, const GngVec3d& v, int components)
{
    float* e = store.element(i);
    e[0] = float(v.x);
    e[1] = float(v.y);
    if (components > 2)
        e[2] = float(v.z);
    store.buffer.changed = true;
}
} // namespace

void GngVertexArray3f::bind()
{
    // Stride 0 tells GL that the elements follow one another without gaps, as they do in the
    // packed store.
    store.bindWith(GL_ARRAY_BUFFER, GngArraySettings::Vertex, useBuffer,
                   [](const void* p) { GngGLCalls::vertexPointer(3, GL_FLOAT, 0, p); });
}

GngVec3d GngVertexArray3f::get(size_t i) const
{
    const float* e = store.element(i);
    return {e[0], e[1], e[2]};
}

void GngVertexArray3f::set(size_t i, const GngVec3d& value)
{
    setVec3(store, i, value, 3);
}

void GngVertexArray3f::append(const GngVec3d& value)
{
    const float v[3] = {float(value.x), float(value.y), float(value.z)};
    store.appendElement(v);
}

void GngNormalArray3f::bind()
{
    // Changed normals that are to go through a buffer object have the old one cleared before
    // bindWith; arrays that do not qualify for a buffer skip this.
    if (store.buffer.changed && GngBufferObject::wanted(size(), GngArraySettings::Normal, useBuffer))
        clearBufferData();
    store.bindWith(GL_ARRAY_BUFFER, GngArraySettings::Normal, useBuffer,
                   [](const void* p) { GngGLCalls::normalPointer(GL_FLOAT, 0, p); });
}

GngVec3d GngNormalArray3f::get(size_t i) const
{
    const float* e = store.element(i);
    return {e[0], e[1], e[2]};
}

void GngNormalArray3f::set(size_t i, const GngVec3d& value)
{
    setVec3(store, i, value, 3);
}

void GngNormalArray3f::append(const GngVec3d& value)
{
    const float v[3] = {float(value.x), float(value.y), float(value.z)};
    store.appendElement(v);
}

void GngNormalArray3f::clearBufferData()
{
    if (store.buffer.clear())
        std::fputs("GngVertexArray3f::clearBufferData()\n", stderr);
}

void GngColorArray4ub::bind()
{
    // Serves only the message, and is worked out before bindWith, which may alter the name and the
    // changed flag.
    bool uploads = GngBufferObject::wanted(size(), GngArraySettings::Color, useBuffer) &&
                   (store.buffer.name == 0 || store.buffer.changed);
    if (uploads)
        std::fputs("color VBO (upload)\n", stderr);
    store.bindWith(GL_ARRAY_BUFFER, GngArraySettings::Color, useBuffer,
                   [](const void* p) { GngGLCalls::colorPointer(4, GL_UNSIGNED_BYTE, 0, p); });
}

GngVec4f GngColorArray4ub::get(size_t i) const
{
    const uint8_t* e = store.element(i);
    // Byte 255 becomes 1.0 and byte 128 about 0.502.
    return {e[0] / 255.0f, e[1] / 255.0f, e[2] / 255.0f, e[3] / 255.0f};
}

void GngColorArray4ub::set(size_t i, const GngVec4f& value)
{
    uint8_t* e = store.element(i);
    // The conversion cuts off the fraction: 0.5 becomes 127.5 and is stored as 127, which get
    // returns as about 0.498. Components have to lie in 0..1, since converting a float that does
    // not fit a byte is undefined.
    for (int c = 0; c < 4; ++c)
        e[c] = uint8_t(value[c] * 255.0f);
    store.buffer.changed = true;
}

void GngColorArray4ub::append(const GngVec4f& value)
{
    // The same conversion as in set, so a colour gets the same bytes whichever way it is stored.
    const uint8_t v[4] = {uint8_t(value[0] * 255.0f), uint8_t(value[1] * 255.0f), uint8_t(value[2] * 255.0f),
                          uint8_t(value[3] * 255.0f)};
    store.appendElement(v);
}

void GngTexCoordArray2f::bind(int unit)
{
    if (store.buffer.changed && GngBufferObject::wanted(size(), GngArraySettings::TexCoord, useBuffer))
        clearBufferData();
    // texCoordPointer acts on the active client unit, so the unit is selected before the callback
    // can run; unit 2 selects GL_TEXTURE0 + 2.
    GngGLCalls::clientActiveTexture(GLenum(GL_TEXTURE0 + unit));
    store.bindWith(GL_ARRAY_BUFFER, GngArraySettings::TexCoord, useBuffer,
                   [](const void* p) { GngGLCalls::texCoordPointer(2, GL_FLOAT, 0, p); });
}

GngVec3d GngTexCoordArray2f::get(size_t i) const
{
    const float* e = store.element(i);
    // Only S and T are stored, so a z given to set or append is dropped and comes back as 0.
    return {e[0], e[1], 0};
}

void GngTexCoordArray2f::set(size_t i, const GngVec3d& value)
{
    setVec3(store, i, value, 2);
}

void GngTexCoordArray2f::append(const GngVec3d& value)
{
    const float v[2] = {float(value.x), float(value.y)};
    store.appendElement(v);
}

void GngTexCoordArray2f::clearBufferData()
{
    // The message appears only when clear returns true.
    if (store.buffer.clear())
        std::fputs("GngTexCoordArray2f::clearBufferData()\n", stderr);
}
