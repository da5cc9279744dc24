/*
 * Sends a unit's texture environment to GL and stores it as a record. apply issues its calls when
 * changed is set or the unit record holds another environment, then records itself there;
 * needsApply makes the same test with no side effects, so the two conditions have to stay
 * identical. Reading a record sets changed, which makes the next apply send the loaded values.
 */
#include "engine/GngTextureEnv.h"

#include "engine/GngGLCalls.h"
#include "engine/GngObjectIO.h"
#include "engine/GngTexUnit.h"

GngTextureEnv::GngTextureEnv(uint32_t envMode) : mode(envMode)
{
    setType(typeId());
}

void GngTextureEnv::apply(GngTexUnit& unit)
{
    if (changed || unit.environment.get() != this) {
        GngGLCalls::texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
        // The constant colour plays a part in these two modes, so for the others the call is
        // saved.
        if (mode == GL_BLEND || mode == GL_COMBINE)
            GngGLCalls::texEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour.data());
        for (const auto& parameter : parameters)
            GngGLCalls::texEnvi(GL_TEXTURE_ENV, parameter.first, GLint(parameter.second));
        changed = false;
    }
    unit.environment = this;
}

bool GngTextureEnv::needsApply(const GngTexUnit& unit) const
{
    return changed || unit.environment.get() != this;
}

bool GngTextureEnv::read(GngObjectIO& io)
{
    if (!io.readU32(mode))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!io.readF32(colour[i]))
            return false;
    if (io.hasMinor(4)) {
        uint16_t count = 0;
        // An entry is two 32-bit values, 8 bytes, so a count of 3 asks for 24 bytes before the
        // first entry is added.
        if (!io.readU16(count) || !io.canRead(count, 8))
            return false;
        for (uint16_t i = 0; i < count; ++i) {
            uint32_t name = 0, value = 0;
            if (!io.readU32(name) || !io.readU32(value))
                return false;
            addParameter(name, value);
        }
    }
    changed = true;
    return true;
}

bool GngTextureEnv::write(GngObjectIO& io)
{
    io.writeU32(mode);
    for (int i = 0; i < 4; ++i)
        io.writeF32(colour[i]);
    if (io.hasMinor(4)) {
        io.writeU16(uint16_t(parameters.size()));
        for (const auto& parameter : parameters) {
            io.writeU32(parameter.first);
            io.writeU32(parameter.second);
        }
    }
    return true;
}
