/*
 * Sets up generated texture coordinates for a unit: apply sends the planes if the mode uses them,
 * then the mode for each generated coordinate, and records itself in the unit. hasPlanes also
 * decides whether read and write handle 16 plane floats, so changing it changes the record layout.
 */
#include "engine/GngTextureGen.h"

#include "engine/GngGLCalls.h"
#include "engine/GngObjectIO.h"
#include "engine/GngTexUnit.h"

namespace {
const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
}

void GngTextureGen::setPlane(uint32_t coordinate, const float plane[4])
{
    for (int i = 0; i < 4; ++i)
        if (coordinates[i] == coordinate)
            for (int k = 0; k < 4; ++k)
                planes[i][k] = plane[k];
}

bool GngTextureGen::hasPlanes() const
{
    return mode == GL_EYE_LINEAR || mode == GL_OBJECT_LINEAR;
}

void GngTextureGen::apply(GngTexUnit& unit)
{
    // Other modes, such as GL_SPHERE_MAP, generate S and T only; GL rejects sphere mapping for R
    // and Q.
    int count = 2;
    if (hasPlanes()) {
        GLenum planeName = mode == GL_OBJECT_LINEAR ? GL_OBJECT_PLANE : GL_EYE_PLANE;
        for (int i = 0; i < 4; ++i)
            GngGLCalls::texGenfv(coordinates[i], planeName, planes[i]);
        count = 4;
    } else if (mode == GL_NORMAL_MAP || mode == GL_REFLECTION_MAP) {
        // Normals and reflection vectors have three components, so Q gets no mode.
        count = 3;
    }
    for (int i = 0; i < count; ++i)
        GngGLCalls::texGeni(coordinates[i], GL_TEXTURE_GEN_MODE, GLint(mode));
    unit.generation = this;
}

bool GngTextureGen::read(GngObjectIO& io)
{
    if (!io.readU32(mode))
        return false;
    if (hasPlanes())
        for (auto& plane : planes)
            for (float& value : plane)
                if (!io.readF32(value))
                    return false;
    return true;
}

bool GngTextureGen::write(GngObjectIO& io)
{
    io.writeU32(mode);
    if (hasPlanes())
        for (const auto& plane : planes)
            for (float value : plane)
                io.writeF32(value);
    return true;
}
