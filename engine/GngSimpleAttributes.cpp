/*
 * Each attribute sends its fields to GL in apply and stores them raw in a model record. read takes
 * the fields in the order write puts them, so the two must be changed together. No value is
 * checked against what GL accepts.
 */
#include "engine/GngSimpleAttributes.h"

#include "engine/GngGLCalls.h"
#include "engine/GngObjectIO.h"

void GngColorAttribute::apply()
{
    GngGLCalls::color4fv(colour.data());
}

bool GngColorAttribute::read(GngObjectIO& io)
{
    // A failed read stops at once and leaves the components read so far in place.
    for (int i = 0; i < 4; ++i)
        if (!io.readF32(colour[i]))
            return false;
    return true;
}

bool GngColorAttribute::write(GngObjectIO& io)
{
    for (int i = 0; i < 4; ++i)
        io.writeF32(colour[i]);
    return true;
}

void GngBlendFunc::apply()
{
    GngGLCalls::blendFunc(source, destination);
}

bool GngBlendFunc::read(GngObjectIO& io)
{
    // The second factor is read only if the first one was.
    return io.readU32(source) && io.readU32(destination);
}

bool GngBlendFunc::write(GngObjectIO& io)
{
    io.writeU32(source);
    io.writeU32(destination);
    return true;
}

void GngAlphaFunc::apply()
{
    GngGLCalls::alphaFunc(comparison, reference);
}

bool GngAlphaFunc::read(GngObjectIO& io)
{
    return io.readU32(comparison) && io.readF32(reference);
}

bool GngAlphaFunc::write(GngObjectIO& io)
{
    io.writeU32(comparison);
    io.writeF32(reference);
    return true;
}

void GngDepthMask::apply()
{
    GngGLCalls::depthMask(flag ? GL_TRUE : GL_FALSE);
}

bool GngDepthMask::read(GngObjectIO& io)
{
    return io.readU8(flag);
}

bool GngDepthMask::write(GngObjectIO& io)
{
    io.writeU8(flag);
    return true;
}
