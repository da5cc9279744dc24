// Base of the attribute objects of a render state (colour, materials, blending, alpha
// test, depth writes, programs): one per type in a state, shared by reference, applied
// by the GL state cache, which knows an attribute in effect by its identity.
#pragma once

#include "engine/GngObject.h"

class GngStateAttribute : public GngObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::StateAttribute; }

    GngStateAttribute() { setType(GngTypeId::StateAttribute); }

    // Issues the GL calls.
    virtual void apply() = 0;
    // A new attribute of the same class with default values.
    virtual GngStateAttribute* newInstance() const = 0;
    // True when it must be applied again although the cache holds this very object.
    virtual bool needsApply() const { return false; }

    // A blank attribute of a type a state record may hold, or null for other types.
    static GngStateAttribute* create(uint32_t type);
};
