// A texture of a texture unit: its sampling parameters (changes flagged so they are sent
// once) and the GL object it owns once uploaded. Uploading is the subclasses' apply; a
// texture registered with a texture manager counts its bytes there and can be unloaded
// (GL object deleted, object kept) when the manager trims to its budget.
#pragma once

#include "engine/GngTextureAttribute.h"

#include <GL/gl.h>

#include <list>

class GngTextureManager;

class GngTexture : public GngTextureAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Texture; }

    // With a manager, registers at the front (most recently used end) of its list.
    explicit GngTexture(GngTextureManager* textureManager = nullptr);
    ~GngTexture() override;

    void setWrapS(uint32_t mode) { wrapS = mode; parametersChanged = true; }
    void setWrapT(uint32_t mode) { wrapT = mode; parametersChanged = true; }
    void setWrapR(uint32_t mode) { wrapR = mode; parametersChanged = true; }
    void setMagFilter(uint32_t filter) { magFilter = filter; parametersChanged = true; }
    void setMinFilter(uint32_t filter) { minFilter = filter; parametersChanged = true; }
    void setAnisotropy(float level) { anisotropy = level; parametersChanged = true; }

    // Sends wrap modes, filters and anisotropy to the bound texture (GL_CLAMP becomes
    // GL_CLAMP_TO_EDGE for S and T, and stays so).
    void applyParameters();
    // Deletes the GL texture and returns its bytes to the manager; false when pinned.
    virtual bool unload();
    // Leaves the previous manager's list, records the manager and registers with it.
    void setManager(GngTextureManager* textureManager);
    // Moves the texture to the most recently used end of its manager's list.
    void touch();
    // Records a draw with the texture already bound (no apply, no lock): the manager's
    // trim orders its list by these marks before it unloads anything.
    void markUsed();

    // Deletes the GL texture (if any) and takes its bytes off the manager's count.
    void releaseGLTexture();

    bool parametersChanged = true;
    // Holds pixels given directly, which cannot be reloaded: never unloaded.
    bool pinned = false;
    uint32_t wrapS = GL_REPEAT, wrapT = GL_REPEAT, wrapR = GL_REPEAT;
    uint32_t magFilter = GL_LINEAR;
    uint32_t minFilter = GL_NEAREST_MIPMAP_LINEAR;
    float anisotropy = 1.0f;
    int32_t bytes = 0; // counted for the uploaded texture
    uint32_t glName = 0;
    uint32_t target = GL_TEXTURE_2D;
    int32_t width = -1, height = -1;
    GngTextureManager* manager = nullptr;
    // Position in the manager's list while registered.
    std::list<GngTexture*>::iterator listPosition;
    bool listed = false;
    // The manager's frame in which the texture was last applied or drawn.
    uint64_t usedFrame = 0;
    // Set when unload dropped the GL texture, so the next apply uploads again even where
    // the cache still records the texture as bound.
    bool unloaded = false;
};
