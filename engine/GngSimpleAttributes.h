// The small state attributes: current colour, blend function, alpha test and depth-write
// flag. Each is a value, its GL call and its four- to sixteen-byte record.
#pragma once

#include "engine/GngStateAttribute.h"
#include "engine/GngVec4f.h"

#include <GL/gl.h>

// The type id set in the constructors is the key under which GngState and the state manager hold
// the attribute, so a new constructor must set it too. The default colour is opaque white, GL's
// own initial colour.
class GngColorAttribute : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::ColorAttribute; }
    GngColorAttribute() { setType(typeId()); }
    explicit GngColorAttribute(const GngVec4f& c) : colour(c) { setType(typeId()); }

    void apply() override;
    GngStateAttribute* newInstance() const override { return new GngColorAttribute(); }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    GngVec4f colour{1, 1, 1, 1};
};

// GL enums kept as plain 32-bit numbers, which is also how they are stored.
class GngBlendFunc : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::BlendFunc; }
    GngBlendFunc(uint32_t sourceFactor, uint32_t destinationFactor) : source(sourceFactor), destination(destinationFactor)
    {
        setType(typeId());
    }

    void apply() override;
    // GL_ONE and GL_ZERO are GL's initial factors: the incoming colour replaces the old one. The
    // state manager relies on newInstance to go back to the default of a kind.
    GngStateAttribute* newInstance() const override { return new GngBlendFunc(GL_ONE, GL_ZERO); }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    uint32_t source, destination;
};

// A fragment passes when its alpha compares true with the reference: GL_GREATER with 0.5 drops
// alpha 0.5 and keeps 0.6.
class GngAlphaFunc : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::AlphaFunc; }
    GngAlphaFunc(uint32_t comparisonFunc, float referenceValue) : comparison(comparisonFunc), reference(referenceValue)
    {
        setType(typeId());
    }

    void apply() override;
    // GL_ALWAYS lets every fragment through, so the reference does not matter.
    GngStateAttribute* newInstance() const override { return new GngAlphaFunc(GL_ALWAYS, 0.0f); }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    uint32_t comparison;
    float reference;
};

class GngDepthMask : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::DepthMask; }
    explicit GngDepthMask(uint8_t writeFlag) : flag(writeFlag) { setType(typeId()); }

    void apply() override;
    // Depth writes are on in a fresh GL context, so the default is 1.
    GngStateAttribute* newInstance() const override { return new GngDepthMask(1); }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    uint8_t flag; // depth writes on when not 0
};
