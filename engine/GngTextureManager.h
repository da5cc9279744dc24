// The scene's texture manager: one shared GngTexture2D per image path, the bytes the
// uploaded textures use, and the budget they are trimmed to by unloading the least
// recently used first (pinned textures stay). Everything under its recursive lock.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkRefPtr.h"
#include "engine/GngTexture2D.h"

#include <list>
#include <map>
#include <string>

class GngTextureManager
{
public:
    GngTextureManager() = default;
    // Every registered texture forgets the manager; the shared textures are released.
    ~GngTextureManager();
    GngTextureManager(const GngTextureManager&) = delete;
    GngTextureManager& operator=(const GngTextureManager&) = delete;

    // The texture made for this exact path, made on first request with a reader for the
    // path as its image source; nothing is read until it is first applied.
    GngTexture2D* getTexture(const std::string& path, int32_t uploadFormat);
    // Once the used bytes reach the budget, unloads least recently used textures until
    // they are at most budget x fraction; returns the bytes freed. Called once per frame:
    // it ends the frame that usedFrame marks count.
    int cleanup();

    // Registration and order, each under the lock (called by GngTexture).
    void add(GngTexture* texture);
    void remove(GngTexture* texture);
    void touch(GngTexture* texture);
    void addUsedBytes(int32_t delta);
    size_t textureCount();

    BtkMutex lock;
    int32_t usedBytes = 0;
    int32_t budget = 16000000;
    float fraction = 1.0f;
    uint64_t frame = 0; // frames ended by cleanup

private:
    std::list<GngTexture*> textures_; // most recently used first
    std::map<std::string, BtkRefPtr<GngTexture2D>> byName_;
};
