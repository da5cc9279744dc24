/*
 * Decides whether an array is drawn from a GL buffer, and fills, binds and deletes that buffer.
 * Binds go through the current state manager when there is one, so its record of what is bound
 * stays true; clear tells it about deleted names for the same reason.
 */
#include "engine/GngBufferObject.h"

#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"

bool GngArraySettings::useBufferObjects = false;
// One entry per Family, in enum order, since wanted indexes it by family.
int32_t GngArraySettings::bufferThreshold[5] = {500, 500, 500, 500, 500};

bool GngBufferObject::wanted(size_t elements, GngArraySettings::Family family, bool useBuffer)
{
    // Strictly more than the threshold: at 500, an array of 500 elements stays in client memory
    // and one of 501 gets a buffer.
    return GngArraySettings::useBufferObjects && elements > size_t(GngArraySettings::bufferThreshold[family]) &&
           useBuffer && GngGL::hasVertexBufferObject();
}

bool GngBufferObject::bindFilled(uint32_t target, const void* data, size_t bytes)
{
    // Deleting the stale buffer sets name to 0, which sends the code into the upload branch below.
    if (changed && name != 0)
        clear();
    bool uploaded = false;
    if (name == 0) {
        size = uint32_t(bytes);
        GngGLCalls::genBuffers(1, &name);
        bindTarget(target, name);
        GngGLCalls::bufferData(target, GLsizeiptr(size), data, GL_STATIC_DRAW);
        changed = false;
        uploaded = true;
    }
    bindTarget(target, name);
    return uploaded;
}

bool GngBufferObject::clear()
{
    if (name == 0 || !GngGL::hasVertexBufferObject())
        return false;
    GngGLCalls::deleteBuffers(1, &name);
    // GL may hand out a deleted name again; a manager that still believed it bound could skip a
    // bind that is needed. This has to run before name is zeroed.
    if (GngStateManager* manager = GngStateManager::current())
        manager->forgetBuffer(name);
    name = 0;
    size = 0;
    return true;
}

void GngBufferObject::bindTarget(uint32_t target, uint32_t name)
{
    if (GngStateManager* manager = GngStateManager::current())
        manager->bindBuffer(target, name);
    else
        GngGLCalls::bindBuffer(target, name);
}

void GngBufferObject::releaseTarget(uint32_t target)
{
    // Without a manager nothing is ever left bound.
    if (GngStateManager* manager = GngStateManager::current())
        manager->bindBuffer(target, 0);
}

bool GngBufferObject::keepBound()
{
    GngStateManager* manager = GngStateManager::current();
    // Without a manager this is false, so the caller unbinds after its draw.
    return manager && manager->keepsBuffers();
}
