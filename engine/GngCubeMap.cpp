/*
 * Keeps six image sources and uploads them into one GL cube map when a texture unit needs it.
 * setImage only stores a source and raises reload; the next apply drops the old GL texture and
 * loads the faces again. needsApply mirrors the conditions under which apply has work to do, so
 * the two must change together.
 */
#include "engine/GngCubeMap.h"

#include "base/BtkLogger.h"

#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageTexture.h"
#include "engine/GngTexUnit.h"

#include <cstdio>

GngCubeMap::GngCubeMap(GngTextureManager* textureManager, int32_t format)
    : GngTexture(textureManager), uploadFormat(format)
{
    setType(typeId());
    target = GL_TEXTURE_CUBE_MAP;
}

void GngCubeMap::setImage(const BtkRefPtr<GngImageIO>& source, int face)
{
    if (face < 0 || face >= faceCount)
        return;
    reload = true;
    faces_[face] = source;
}

GngImageIO* GngCubeMap::faceSource(int face) const
{
    return face >= 0 && face < faceCount ? faces_[face].get() : nullptr;
}

void GngCubeMap::apply(GngTexUnit& unit)
{
    unloaded = false;
    if (reload) {
        releaseGLTexture();
        reload = false;
    }
    if (glName != 0) {
        if (unit.texture.get() != this)
            GngGLCalls::bindTexture(target, glName);
        if (parametersChanged)
            applyParameters();
    } else if (faces_[0]) {
        // The +X source alone decides whether anything is uploaded; other faces without a source
        // are skipped.
        GngGLCalls::genTextures(1, &glName);
        GngGLCalls::bindTexture(target, glName);
        applyParameters();
        int32_t total = 0;
        for (int face = 0; face < faceCount; ++face) {
            if (!faces_[face])
                continue;
            logPrintf(LOG_DEBUG, "load texture: %s", faces_[face]->getFileName().c_str());
            GngImage image;
            if (faces_[face]->load(image))
                total += GngImageTexture(this, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), image, uploadFormat);
        }
        bytes = total;
        GngGLCalls::bindTexture(target, glName);
    } else {
        GngGLCalls::bindTexture(target, 0);
    }
    // Recorded even when name 0 was bound, so that needsApply does not ask again.
    unit.texture = this;
    touch();
}

bool GngCubeMap::needsApply(const GngTexUnit& unit) const
{
    // Changed parameters alone matter only once a GL texture exists to carry them.
    return unit.texture.get() != this || reload || unloaded || (glName != 0 && parametersChanged);
}
