// One texture unit of a render state, and of the GL state cache's record: the unit's own
// capabilities to switch on and off, its texture, environment and coordinate generation.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngTexture.h"
#include "engine/GngTextureEnv.h"
#include "engine/GngTextureGen.h"

#include <cstdint>
#include <set>
#include <string>

class GngObjectIO;
class GngStateManager;
class GngTextureManager;

class GngTexUnit
{
public:
    // Puts the mode into one set and takes it out of the other.
    void enable(uint32_t mode);
    void disable(uint32_t mode);

    bool read(GngObjectIO& io, GngTextureManager* textureManager, const std::string& textureDirectory);
    bool write(GngObjectIO& io) const;

    // This unit through the cache as texture unit index: additively, or exactly (what
    // the unit lacks is dropped from the cache's record).
    void apply(GngStateManager& manager, int index) const;
    void applyExclusive(GngStateManager& manager, int index) const;

    std::set<uint32_t> enables;
    std::set<uint32_t> disables;
    BtkRefPtr<GngTexture> texture;
    BtkRefPtr<GngTextureEnv> environment;
    BtkRefPtr<GngTextureGen> generation;

private:
    bool readTexture(GngObjectIO& io, GngTextureManager* textureManager, const std::string& textureDirectory);
};

// Mode sets as stored: a count, then the modes. Used by states and units.
bool readModeSet(GngObjectIO& io, std::set<uint32_t>& into, std::set<uint32_t>& other);
void writeModeSet(GngObjectIO& io, const std::set<uint32_t>& modes);
