#include "engine/GngTextureManager.h"

GngTexture2D* GngTextureManager::getTexture(const std::string& path, int32_t uploadFormat)
{
    BtkScopedLock guard(lock);
    BtkRefPtr<GngTexture2D>& slot = byName_[path];
    if (!slot) {
        slot = new GngTexture2D(this, uploadFormat);
        slot->imagePath = path;
    }
    return slot.get();
}
