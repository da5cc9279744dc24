// The scene's texture manager: one shared GngTexture2D per image path, the bytes the
// uploaded textures use and the budget they are trimmed to. Everything under its lock.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "engine/GngTexture2D.h"

#include <map>
#include <string>

class GngTextureManager
{
public:
    GngTextureManager() = default;
    GngTextureManager(const GngTextureManager&) = delete;
    GngTextureManager& operator=(const GngTextureManager&) = delete;

    // The texture made for this exact path, made on first request.
    GngTexture2D* getTexture(const std::string& path, int32_t uploadFormat);

    BtkMutex lock;
    int32_t usedBytes = 0;
    int32_t budget = 16000000;
    float fraction = 1.0f;

private:
    std::map<std::string, BtkRefPtr<GngTexture2D>> byName_;
};
