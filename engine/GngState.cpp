/*
 * Collects what a piece of geometry wants from GL without making a GL call itself; GngStateManager
 * compares these sets with what is in effect. Attributes are shared objects held by type id, so a
 * setter puts a new object in place instead of changing one that other states may hold. read takes
 * modes, attributes, texture units and then the reflection, which comes last because it changes a
 * unit that has just been read.
 */
#include "engine/GngState.h"

#include "base/BtkLogger.h"

#include "engine/GngMaterialAttribute.h"
#include "engine/GngObjectIO.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngTexture.h"

#include <GL/glext.h>

#include <cstdio>

bool GngState::envMapping = true;

GngState::GngState()
{
    setType(typeId());
}

GngState::GngState(const GngState& other) : GngObject(other)
{
    copyFrom(other);
}

void GngState::copyFrom(const GngState& other)
{
    // The attribute map copies references, while the units are copied as values.
    enables = other.enables;
    disables = other.disables;
    attributes = other.attributes;
    units = other.units;
    activeUnit = other.activeUnit;
    reflectionPercentage = other.reflectionPercentage;
    reflectionUnit = other.reflectionUnit;
}

void GngState::enable(uint32_t mode)
{
    // A mode stands in at most one of the two sets, so the last call for it wins; a mode in
    // neither set is left as it is when the state is applied.
    disables.erase(mode);
    enables.insert(mode);
}

void GngState::disable(uint32_t mode)
{
    enables.erase(mode);
    disables.insert(mode);
}

void GngState::setAttribute(GngStateAttribute* attribute)
{
    // The attribute must not be null: its type is read here. The map takes a reference, so a
    // freshly made object is owned from now on.
    attributes[attribute->type()] = attribute;
}

GngStateAttribute* GngState::attribute(uint32_t type) const
{
    auto found = attributes.find(type);
    return found == attributes.end() ? nullptr : found->second.get();
}

void GngState::setColor(const GngVec4f& colour)
{
    setAttribute(new GngColorAttribute(colour));
}

namespace {
// Faces are flag bits (1 front, 2 back, 4 both); a GL face enum passed by mistake has
// bits outside them and would set no material at all.
bool faceBitsValid(uint16_t faces, const char* call)
{
    // GL_FRONT is 0x404: bit 0x400 lies outside the mask 7, so it is refused. 3, front and back
    // together, passes; 0 would address no face and is refused.
    if (faces != 0 && (faces & ~(GngFaces::front | GngFaces::back | GngFaces::both)) == 0)
        return true;
    logPrintf(LOG_ERROR, "GngState::%s: faces 0x%x are not face bits (1 front, 2 back, 4 both): material not set",
              call, unsigned(faces));
    return false;
}
} // namespace

bool GngState::setDiffuse(uint16_t faces, const GngVec4f& colour)
{
    if (!faceBitsValid(faces, "setDiffuse"))
        return false;
    GngDiffuse* diffuse = new GngDiffuse();
    diffuse->faces = faces;
    diffuse->setColour(colour);
    setAttribute(diffuse);
    return true;
}

bool GngState::setAmbient(uint16_t faces, const GngVec4f& colour)
{
    if (!faceBitsValid(faces, "setAmbient"))
        return false;
    GngAmbient* ambient = new GngAmbient();
    ambient->faces = faces;
    ambient->setColour(colour);
    setAttribute(ambient);
    return true;
}

bool GngState::setShininess(uint16_t faces, float value)
{
    if (!faceBitsValid(faces, "setShininess"))
        return false;
    GngShininess* shininess = new GngShininess();
    shininess->faces = faces;
    // Both values are set whatever the faces are; the face bits are kept beside them.
    shininess->front = value;
    shininess->back = value;
    setAttribute(shininess);
    return true;
}

GngTexUnit& GngState::getTexUnit(int unit)
{
    // Asking for unit 3 of a state with one unit gives four units. Growing may move the storage,
    // so a reference from an earlier call must not be used afterwards. A negative unit must not be
    // passed.
    if (units.size() <= size_t(unit))
        units.resize(size_t(unit) + 1);
    return units[size_t(unit)];
}

void GngState::setTexture(GngTexture* texture, int unit)
{
    getTexUnit(unit).texture = texture;
}

void GngState::setReflection(int percentage, int unit)
{
    reflectionPercentage = int16_t(percentage);
    reflectionUnit = int16_t(unit);
    GngTexUnit& texUnit = getTexUnit(unit);
    // Tests the sixteen bits that the stored percentage keeps, so 65536 counts as 0 here as well.
    if ((percentage & 0xffff) == 0) {
        texUnit.environment = nullptr;
        texUnit.generation = nullptr;
        texUnit.disable(GL_TEXTURE_CUBE_MAP);
        return;
    }
    texUnit.enable(GL_TEXTURE_CUBE_MAP);
    // Reflection coordinates have three components, so generation is switched on for S, T and R
    // below.
    BtkRefPtr<GngTextureGen> generation = new GngTextureGen();
    generation->mode = GL_REFLECTION_MAP;
    texUnit.generation = generation;
    texUnit.enable(GL_TEXTURE_GEN_S);
    texUnit.enable(GL_TEXTURE_GEN_T);
    texUnit.enable(GL_TEXTURE_GEN_R);
    BtkRefPtr<GngTextureEnv> environment = new GngTextureEnv(GL_COMBINE);
    // The constant is the weight of the colour so far: 30 percent gives 0.7. GL_INTERPOLATE
    // computes source0 * source2 + source1 * (1 - source2), here 0.7 of the previous colour plus
    // 0.3 of the texture.
    float c = float(1.0 - percentage / 100.0);
    environment->colour = GngVec4f(c, c, c, c);
    environment->changed = true;
    environment->addParameter(GL_COMBINE_RGB, GL_INTERPOLATE);
    environment->addParameter(GL_SOURCE0_RGB, GL_PREVIOUS);
    environment->addParameter(GL_OPERAND0_RGB, GL_SRC_COLOR);
    environment->addParameter(GL_SOURCE1_RGB, GL_TEXTURE1);
    environment->addParameter(GL_OPERAND1_RGB, GL_SRC_COLOR);
    environment->addParameter(GL_SOURCE2_RGB, GL_CONSTANT);
    environment->addParameter(GL_OPERAND2_RGB, GL_SRC_COLOR);
    texUnit.environment = environment;
}

bool GngState::readAttributes(GngObjectIO& io)
{
    uint32_t count = 0;
    // Eight bytes is the size of one reference, the least an entry can take; the count is tested
    // against it before the loop relies on it.
    if (!io.readU32(count) || !io.canRead(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        GngObjectRef ref;
        if (!io.readRef(ref))
            return false;
        if (ref.isBack()) {
            // An attribute shared with an earlier record is looked up by id. The kind is tested
            // before the cast; an id that leads to nothing or to another kind of object is passed
            // over.
            GngObject* found = io.lookup(ref.id);
            if (found && found->isA(GngTypeId::StateAttribute))
                setAttribute(static_cast<GngStateAttribute*>(found));
            continue;
        }
        BtkRefPtr<GngStateAttribute> made = GngStateAttribute::create(ref.type);
        if (!made) {
            std::fprintf(stderr, "Unknown attribute type: %u (ignored)\n", ref.type);
            continue;
        }
        // Stored before its body is read, so after a failure the state still holds a partly filled
        // attribute.
        setAttribute(made.get());
        if (!made->read(io))
            return false;
        // Registered once it is complete, so that later records can refer to it by id.
        io.registerObject(made.get(), ref.id);
    }
    return true;
}

bool GngState::readReflection(GngObjectIO& io)
{
    // Records before minor version 5 have no reflection fields; reading them would eat into what
    // follows.
    if (!io.hasMinor(5))
        return true;
    int16_t percentage = 0, unit = 0;
    if (!io.readI16(percentage) || !io.readI16(unit))
        return false;
    reflectionPercentage = percentage;
    reflectionUnit = unit;
    // A negative percentage means that no reflection is set; the unit is then not looked at.
    if (percentage < 0)
        return true;
    // Checked before the unit is used as an index: -1 or 32 would reach outside the range a record
    // may name.
    if (unit < 0 || unit >= maxUnits) {
        std::fprintf(stderr, "GngState: reflection on texture unit %d refused\n", unit);
        return false;
    }
    if (envMapping) {
        setReflection(percentage, unit);
    } else {
        // With the option off the state counts as having no reflection, and writing it out again
        // stores -1.
        reflectionPercentage = -1;
        GngTexUnit& texUnit = getTexUnit(unit);
        texUnit.environment = nullptr;
        texUnit.generation = nullptr;
    }
    return true;
}

bool GngState::read(GngObjectIO& io, GngTextureManager* textureManager, const std::string& textureDirectory)
{
    // One reader serves both mode sets, with their roles exchanged in the second call.
    if (!readModeSet(io, enables, disables) || !readModeSet(io, disables, enables) || !readAttributes(io))
        return false;
    uint32_t unitCount = 0;
    // A unit record has at least two counts and three references.
    if (!io.readU32(unitCount) || !io.canRead(unitCount, 32) || unitCount > uint32_t(maxUnits))
        return false;
    units.resize(unitCount);
    for (GngTexUnit& unit : units)
        if (!unit.read(io, textureManager, textureDirectory))
            return false;
    return readReflection(io);
}

bool GngState::write(GngObjectIO& io)
{
    writeModeSet(io, enables);
    writeModeSet(io, disables);
    io.writeU32(uint32_t(attributes.size()));
    for (const auto& entry : attributes)
        io.writeObject(entry.second.get());
    io.writeU32(uint32_t(units.size()));
    for (const GngTexUnit& unit : units)
        unit.write(io);
    // Must match the version test in readReflection, or reader and writer fall out of step.
    if (io.hasMinor(5)) {
        io.writeI16(reflectionPercentage);
        io.writeI16(reflectionUnit);
    }
    return true;
}
