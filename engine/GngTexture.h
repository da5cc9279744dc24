// A texture of a texture unit: its sampling parameters (changes flagged so they are sent
// once) and the GL object it owns once uploaded. Uploading is the subclasses' apply.
#pragma once

#include "engine/GngTextureAttribute.h"

#include <GL/gl.h>

class GngTextureManager;

class GngTexture : public GngTextureAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Texture; }

    GngTexture() { setType(typeId()); }

    void setWrapS(uint32_t mode) { wrapS = mode; parametersChanged = true; }
    void setWrapT(uint32_t mode) { wrapT = mode; parametersChanged = true; }
    void setWrapR(uint32_t mode) { wrapR = mode; parametersChanged = true; }
    void setMagFilter(uint32_t filter) { magFilter = filter; parametersChanged = true; }
    void setMinFilter(uint32_t filter) { minFilter = filter; parametersChanged = true; }

    bool parametersChanged = true;
    // Holds pixels given directly, which cannot be reloaded: never unloaded.
    bool pinned = false;
    uint32_t wrapS = GL_REPEAT, wrapT = GL_REPEAT, wrapR = GL_REPEAT;
    uint32_t magFilter = GL_LINEAR;
    uint32_t minFilter = GL_NEAREST_MIPMAP_LINEAR;
    float anisotropy = 1.0f;
    int32_t bytes = 0;
    uint32_t glName = 0;
    uint32_t target = GL_TEXTURE_2D;
    int32_t width = -1, height = -1;
    GngTextureManager* manager = nullptr;
};
