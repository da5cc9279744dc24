// Material colours of a state (ambient, diffuse, specular, emission) and the shininess.
// Faces are flag bits: 1 front, 2 back, 4 front and back; callers holding GL face enums
// map them with facesFromGL.
#pragma once

#include "engine/GngStateAttribute.h"
#include "engine/GngVec4f.h"

namespace GngFaces {
constexpr uint16_t front = 1;
constexpr uint16_t back = 2;
constexpr uint16_t both = 4;
// GL_FRONT, GL_BACK or GL_FRONT_AND_BACK to the flag bits (0 for anything else).
uint16_t fromGL(uint32_t glFace);
} // namespace GngFaces

class GngMaterialAttribute : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::MaterialAttribute; }

    void apply() override;
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // The GL material parameter (GL_AMBIENT ...) of the class.
    uint32_t parameter() const { return parameter_; }
    void setColour(const GngVec4f& colour)
    {
        frontColour = colour;
        backColour = colour;
    }

    uint16_t faces = GngFaces::both;
    GngVec4f frontColour;
    GngVec4f backColour;

protected:
    GngMaterialAttribute(uint32_t type, uint32_t glParameter, const GngVec4f& colour);

private:
    uint32_t parameter_;
};

class GngAmbient : public GngMaterialAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Ambient; }
    GngAmbient();
    GngStateAttribute* newInstance() const override { return new GngAmbient(); }
};

class GngDiffuse : public GngMaterialAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Diffuse; }
    GngDiffuse();
    GngStateAttribute* newInstance() const override { return new GngDiffuse(); }
};

class GngSpecular : public GngMaterialAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Specular; }
    GngSpecular();
    GngStateAttribute* newInstance() const override { return new GngSpecular(); }
};

class GngEmission : public GngMaterialAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Emission; }
    GngEmission();
    GngStateAttribute* newInstance() const override { return new GngEmission(); }
};

class GngShininess : public GngStateAttribute
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Shininess; }
    GngShininess() { setType(typeId()); }

    void apply() override;
    GngStateAttribute* newInstance() const override { return new GngShininess(); }
    bool read(GngObjectIO& io) override;
    bool write(GngObjectIO& io) override;

    // 1032 holds none of the face flags: a default shininess sends nothing.
    uint16_t faces = 1032;
    float front = 0;
    float back = 0;
};
