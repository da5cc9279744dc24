// Texture-coordinate generation of a unit: the mode and, for the linear modes, the S, T,
// R and Q planes. Sent every time its unit is applied (eye planes take the modelview in
// effect then).
#pragma once

#include "engine/GngTextureAttribute.h"

class GngTextureGen : public GngTextureAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::TextureGen; }

    GngTextureGen() { setType(typeId()); }

    void apply(GngTexUnit& unit) override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // GL_S, GL_T, GL_R or GL_Q; other values change nothing.
    void setPlane(uint32_t coordinate, const float plane[4]);
    bool hasPlanes() const;

    uint32_t mode = 0x2400; // GL_EYE_LINEAR until the creator sets one
    float planes[4][4] = {};
};
