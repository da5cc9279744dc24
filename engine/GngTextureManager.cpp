/*
 * Shares textures by path and trims the memory of uploaded ones. Textures enter the list through
 * add, move to its front through touch and report their size through addUsedBytes; cleanup then
 * unloads from the back. The list holds plain pointers, so a texture has to leave it through
 * remove before it dies, while the name map holds references that keep shared textures alive.
 */
#include "engine/GngTextureManager.h"

#include "base/BtkLogger.h"
#include "engine/GngImageIO.h"

GngTextureManager::~GngTextureManager()
{
    BtkScopedLock guard(lock);
    // This runs before byName_ is cleared, because releasing those references may destroy
    // textures, which must by then have no manager to call back.
    for (GngTexture* texture : textures_) {
        texture->manager = nullptr;
        texture->listed = false;
    }
    textures_.clear();
    byName_.clear();
}

GngTexture2D* GngTextureManager::getTexture(const std::string& path, int32_t uploadFormat)
{
    {
        BtkScopedLock guard(lock);
        auto found = byName_.find(path);
        if (found != byName_.end())
            return found->second.get();
    }
    BtkRefPtr<GngTexture2D> made = new GngTexture2D(this, uploadFormat);
    made->setImageSource(GngImageIO::create(path));
    made->reload = true;
    BtkScopedLock guard(lock);
    byName_[path] = made;
    return made.get();
}

int GngTextureManager::cleanup()
{
    BtkScopedLock guard(lock);
    // Counted before the early returns, so a frame ends even when nothing needs unloading.
    ++frame;
    if (usedBytes < budget)
        return 0;
    // A budget of 16000000 with a fraction of 0.75 gives a target of 12000000; a fraction of 1
    // makes the target the budget itself.
    const int32_t target = int32_t(float(budget) * fraction);
    if (usedBytes <= target)
        return 0;
    // A texture that stays bound is drawn without an apply, so only its mark says it is
    // in use; the stable sort keeps the touch order within a frame.
    textures_.sort([](const GngTexture* a, const GngTexture* b) { return a->usedFrame > b->usedFrame; });
    int freed = 0;
    for (auto it = textures_.rbegin(); it != textures_.rend();) {
        GngTexture* texture = *it;
        ++it; // unload keeps the list, but step first all the same
        if (texture->bytes > 0 && !texture->pinned) {
            freed += texture->bytes;
            texture->unload();
        }
        if (usedBytes <= target)
            return freed;
    }
    logError() << "warning: GngTextureManager: couldn't free sufficient texture memory!";
    return freed;
}

void GngTextureManager::add(GngTexture* texture)
{
    BtkScopedLock guard(lock);
    // List iterators survive both sort and splice, so the stored position lets remove and touch
    // work without a search.
    texture->listPosition = textures_.insert(textures_.begin(), texture);
    texture->listed = true;
}

void GngTextureManager::remove(GngTexture* texture)
{
    BtkScopedLock guard(lock);
    if (!texture->listed)
        return;
    textures_.erase(texture->listPosition);
    texture->listed = false;
}

void GngTextureManager::touch(GngTexture* texture)
{
    BtkScopedLock guard(lock);
    if (texture->listed)
        textures_.splice(textures_.begin(), textures_, texture->listPosition);
}

void GngTextureManager::addUsedBytes(int32_t delta)
{
    BtkScopedLock guard(lock);
    usedBytes += delta;
}

size_t GngTextureManager::textureCount()
{
    BtkScopedLock guard(lock);
    return textures_.size();
}
