// How geometry is drawn: GL capabilities to switch on and off, at most one attribute per
// kind (colour, materials, blending, alpha test, depth writes, program) and per texture
// unit its modes, texture, environment and generation. Copies share the attributes.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngObject.h"
#include "engine/GngStateAttribute.h"
#include "engine/GngTexUnit.h"
#include "engine/GngVec4f.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class GngTexture;
class GngTextureManager;

class GngState : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::State; }

    // Whether reflections stored in model files are set up when states are read (the
    // "env_mapping" option).
    static bool envMapping;
    // Texture units a record may name.
    static constexpr int maxUnits = 32;

    GngState();
    GngState(const GngState& other);
    // Every field of other (the attributes shared), as the copy constructor takes them.
    void copyFrom(const GngState& other);

    void enable(uint32_t mode);
    void disable(uint32_t mode);
    // Stores the attribute under its type id, releasing an older one of that type.
    void setAttribute(GngStateAttribute* attribute);
    GngStateAttribute* attribute(uint32_t type) const;
    void setColor(const GngVec4f& colour);
    // Material colours and shininess for faces given as flag bits (1 front, 2 back, 4 both).
    // Any other value (a GL face enum) is refused with a log line naming the call: false.
    bool setDiffuse(uint16_t faces, const GngVec4f& colour);
    bool setAmbient(uint16_t faces, const GngVec4f& colour);
    bool setShininess(uint16_t faces, float value);

    // The unit, appending empty units up to and including it.
    GngTexUnit& getTexUnit(int unit);
    void setTextureModeOn(uint32_t mode, int unit) { getTexUnit(unit).enable(mode); }
    void setTextureModeOff(uint32_t mode, int unit) { getTexUnit(unit).disable(mode); }
    void setTexture(GngTexture* texture, int unit);
    // Mixes percentage % of a cube environment map on the unit over the colour so far;
    // 0 takes the set-up away again.
    void setReflection(int percentage, int unit);

    using GngObject::read;
    bool read(GngObjectIO& io, GngTextureManager* textureManager, const std::string& textureDirectory);
    bool write(GngObjectIO& io) override;

    std::set<uint32_t> enables;
    std::set<uint32_t> disables;
    std::map<uint32_t, BtkRefPtr<GngStateAttribute>> attributes;
    std::vector<GngTexUnit> units;
    int32_t activeUnit = 0;
    int16_t reflectionPercentage = -1;
    int16_t reflectionUnit = 0;

private:
    bool readAttributes(GngObjectIO& io);
    bool readReflection(GngObjectIO& io);
};
