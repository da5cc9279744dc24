// Base of what sits in a texture unit: textures, the texture environment and texture-
// coordinate generation. apply records the attribute in the cache's record of the unit.
#pragma once

#include "engine/GngObject.h"

class GngTexUnit;

class GngTextureAttribute : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::TextureAttribute; }

    GngTextureAttribute() { setType(GngTypeId::TextureAttribute); }

    virtual void apply(GngTexUnit& unit) = 0;
    // False when apply on this unit record would issue no GL call, so the cache need not
    // even select the unit.
    virtual bool needsApply(const GngTexUnit&) const { return true; }
};
