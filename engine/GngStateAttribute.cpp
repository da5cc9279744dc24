/*
 * Maps the type id found in a state record to a new attribute object with default values, which
 * the caller then fills through its read. The caller must take the object into a reference. A new
 * attribute class can be loaded from state records only once it has a case here.
 */
#include "engine/GngStateAttribute.h"

#include "engine/GngMaterialAttribute.h"
#include "engine/GngProgram.h"
#include "engine/GngSimpleAttributes.h"

GngStateAttribute* GngStateAttribute::create(uint32_t type)
{
    switch (type) {
    case GngTypeId::ColorAttribute:
        return new GngColorAttribute();
    case GngTypeId::BlendFunc:
        return new GngBlendFunc(GL_ONE, GL_ZERO);
    case GngTypeId::AlphaFunc:
        return new GngAlphaFunc(GL_ALWAYS, 0.0f);
    case GngTypeId::DepthMask:
        return new GngDepthMask(1);
    case GngTypeId::Ambient:
        return new GngAmbient();
    case GngTypeId::Diffuse:
        return new GngDiffuse();
    case GngTypeId::Specular:
        return new GngSpecular();
    case GngTypeId::Emission:
        return new GngEmission();
    case GngTypeId::Shininess:
        return new GngShininess();
    case GngTypeId::Program:
        return new GngProgram();
    default:
        // Null tells GngState::readAttributes that the type is unknown, which it reports before
        // going on.
        return nullptr;
    }
}
