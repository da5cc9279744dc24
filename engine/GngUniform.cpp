/*
 * Holds a uniform's values and sends them to its program. type picks which vector counts, floats
 * or ints; the other may keep old values, which are ignored. setFloats, setInts and read set
 * changed, and apply sends nothing without it. setFloatSize and setIntSize leave it alone, so code
 * that writes elements directly has to set it.
 */
#include "engine/GngUniform.h"

#include "base/BtkLogger.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngObjectIO.h"
#include "engine/GngProgram.h"

void GngUniform::setFloatSize(size_t n)
{
    type = FLOAT;
    if (floats.size() < n)
        floats.resize(n, 0.0f);
}

void GngUniform::setIntSize(size_t n)
{
    type = INT;
    if (ints.size() < n)
        ints.resize(n, 0);
}

void GngUniform::setFloats(const std::vector<float>& values)
{
    type = FLOAT;
    floats = values;
    changed = true;
}

void GngUniform::setInts(const std::vector<int32_t>& values)
{
    type = INT;
    ints = values;
    changed = true;
}

bool GngUniform::apply()
{
    if (!changed)
        return true;
    if (type == NONE || !program)
        return false;
    // Locations exist only in a linked program, so a pending link comes before the lookup.
    if (program->needsLink())
        program->link();
    const GLint location = GngGLCalls::getUniformLocation(program->programObject(), name.c_str());
    // GL returns -1 for a name that is not an active uniform. changed stays set here, so the next
    // apply looks the name up again.
    if (location < 0)
        return false;
    // Cleared before the size checks, so an unsupported size is logged once per change and not at
    // each apply.
    changed = false;
    if (type == FLOAT) {
        if (floats.empty() || floats.size() > 4) {
            logError() << "GngUniform: Unsupported Uniform variable: type = FLOAT, dim = " << floats.size()
                       << ", name = " << name;
            return false;
        }
        GngGLCalls::uniformf(location, int(floats.size()), floats.data());
        return true;
    }
    if (type == INT) {
        if (ints.empty() || ints.size() > 4) {
            logError() << "GngUniform: Unsupported Uniform variable: type = INT, dim = " << ints.size()
                       << ", name = " << name;
            return false;
        }
        GngGLCalls::uniformi(location, int(ints.size()), ints.data());
        return true;
    }
    return false;
}

bool GngUniform::read(GngObjectIO& io)
{
    uint32_t stored = 0;
    uint16_t count = 0;
    if (!io.readU32(stored))
        return false;
    type = int32_t(stored);
    io.readString(name);
    if (!io.readU16(count))
        return false;
    if (type == FLOAT || type == INT) {
        // Checked before the vectors grow, so a count larger than the remaining data causes no
        // allocation.
        if (!io.canRead(count, 4))
            return false;
        for (uint16_t i = 0; i < count; ++i) {
            if (type == FLOAT) {
                // The first pass makes room for all count values; later passes find the size
                // reached and change nothing. With a count of 0 the vectors are left as they were.
                setFloatSize(count);
                io.readF32(floats[i]);
            } else {
                setIntSize(count);
                io.readI32(ints[i]);
            }
        }
    }
    changed = true;
    // The name and value reads above are not tested one by one; their failure is picked up here.
    return !io.failed();
}

bool GngUniform::write(GngObjectIO& io) const
{
    io.writeU32(uint32_t(type));
    io.writeString(name);
    if (type == FLOAT) {
        io.writeU16(uint16_t(floats.size()));
        for (float v : floats)
            io.writeF32(v);
    } else if (type == INT) {
        io.writeU16(uint16_t(ints.size()));
        for (int32_t v : ints)
            io.writeI32(v);
    } else {
        // read expects a count for every type, so an untyped uniform still writes one.
        io.writeU16(0);
    }
    return true;
}
