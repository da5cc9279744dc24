/*
 * Manages the life of a GL texture object, its byte count with the manager, and its sampling
 * parameters. Subclasses create the object and set the count; releaseGLTexture undoes both, and
 * unload is the route to it that respects pinning. Deleting GL names and sending parameters both
 * need a current GL context.
 */
#include "engine/GngTexture.h"

#include "engine/GngGL.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngTextureManager.h"

GngTexture::GngTexture(GngTextureManager* textureManager) : anisotropy(GngGL::anisotropyLevel())
{
    setType(typeId());
    setManager(textureManager);
}

GngTexture::~GngTexture()
{
    if (glName != 0)
        GngGLCalls::deleteTextures(1, &glName);
    if (manager) {
        manager->addUsedBytes(-bytes);
        manager->remove(this);
    }
}

void GngTexture::releaseGLTexture()
{
    if (glName != 0) {
        GngGLCalls::deleteTextures(1, &glName);
        glName = 0;
        // A new GL object starts with default parameters, so they must be sent again.
        parametersChanged = true;
    }
    if (manager)
        manager->addUsedBytes(-bytes);
    // With the count at zero, a second release takes nothing more off the manager's total.
    bytes = 0;
}

bool GngTexture::unload()
{
    if (pinned)
        return false;
    // Must be noted before the release sets the name to 0; a mark from an earlier unload is kept.
    unloaded = unloaded || glName != 0;
    releaseGLTexture();
    return true;
}

void GngTexture::setManager(GngTextureManager* textureManager)
{
    // A texture sits in one list only: a manager that kept a pointer to it after it moved
    // on would unload or touch it after its destruction.
    if (manager && listed)
        manager->remove(this);
    manager = textureManager;
    if (manager)
        manager->add(this);
}

void GngTexture::touch()
{
    if (manager) {
        manager->touch(this);
        usedFrame = manager->frame;
    }
}

void GngTexture::markUsed()
{
    if (manager)
        usedFrame = manager->frame;
}

void GngTexture::applyParameters()
{
    // The replacement is stored in the member, so a texture saved after this call carries the new
    // mode.
    if (wrapS == GL_CLAMP)
        wrapS = GL_CLAMP_TO_EDGE;
    if (wrapT == GL_CLAMP)
        wrapT = GL_CLAMP_TO_EDGE;
    GngGLCalls::texParameteri(target, GL_TEXTURE_WRAP_S, GLint(wrapS));
    // T is sent from two dimensions up, R only for three.
    if (target != GL_TEXTURE_1D)
        GngGLCalls::texParameteri(target, GL_TEXTURE_WRAP_T, GLint(wrapT));
    if (target == GL_TEXTURE_3D)
        GngGLCalls::texParameteri(target, GL_TEXTURE_WRAP_R, GLint(wrapR));
    GngGLCalls::texParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    GngGLCalls::texParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    if (GngGL::hasAnisotropicFilter())
        GngGLCalls::texParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    parametersChanged = false;
}
