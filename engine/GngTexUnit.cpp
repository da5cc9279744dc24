/*
 * Keeps the render state of one texture unit, loads and saves it, and hands it to the state
 * manager to be applied. A record is read in the order write produces it: enabled modes, disabled
 * modes, texture, environment, coordinate generation. Each of the last three starts with an object
 * reference, which either points back to an object registered earlier or introduces a new one that
 * is then registered under its id.
 */
#include "engine/GngTexUnit.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngObjectIO.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexture2D.h"
#include "engine/GngTextureManager.h"

void GngTexUnit::enable(uint32_t mode)
{
    disables.erase(mode);
    enables.insert(mode);
}

void GngTexUnit::disable(uint32_t mode)
{
    enables.erase(mode);
    disables.insert(mode);
}

// Adds to the set without clearing it, and takes each mode out of the other set, so no mode it
// reads ends up in both. The count is checked against the input before the loop, so an oversized
// one stores nothing; a failure inside the loop leaves the modes read so far in place.
bool readModeSet(GngObjectIO& io, std::set<uint32_t>& into, std::set<uint32_t>& other)
{
    uint32_t count = 0;
    if (!io.readU32(count) || !io.canRead(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t mode = 0;
        if (!io.readU32(mode))
            return false;
        other.erase(mode);
        into.insert(mode);
    }
    return true;
}

void writeModeSet(GngObjectIO& io, const std::set<uint32_t>& modes)
{
    io.writeU32(uint32_t(modes.size()));
    for (uint32_t mode : modes)
        io.writeU32(mode);
}

bool GngTexUnit::readTexture(GngObjectIO& io, GngTextureManager* textureManager, const std::string& textureDirectory)
{
    GngObjectRef ref;
    if (!io.readRef(ref))
        return false;
    if (ref.isBack()) {
        GngObject* found = io.lookup(ref.id);
        // A back reference may name an object of any kind, so the type is tested before the cast;
        // an unknown id or a wrong kind leaves the unit without a texture.
        texture = found && found->isA(GngTypeId::Texture) ? static_cast<GngTexture*>(found) : nullptr;
        return true;
    }
    texture = nullptr;
    if (ref.type != GngTypeId::Texture2D)
        return true;
    uint32_t format = 0, wrapS = 0, wrapT = 0, magFilter = 0, minFilter = 0;
    float anisotropy = 0;
    std::string name;
    io.readU32(format);
    io.readString(name);
    if (!io.readU32(wrapS) || !io.readU32(wrapT) || !io.readU32(magFilter) || !io.readU32(minFilter) ||
        !io.readF32(anisotropy))
        return false;
    // A name from the file becomes a path only below the texture directory.
    std::string checked;
    // The whole record has been consumed by now, so a refused name costs only this texture and the
    // caller can go on with the environment.
    if (!name.empty() && !Btk::confinedPath(textureDirectory.empty() ? "." : textureDirectory, name, checked)) {
        logWarning() << "Texture name refused: " << name;
        return true;
    }
    if (!textureManager) {
        logWarning() << "No texture manager for texture " << name;
        return true;
    }
    // The manager shares textures by path, so the modes set below also change for other units that
    // use the same one.
    GngTexture2D* made = textureManager->getTexture(textureDirectory + "/" + name, int32_t(format));
    made->setWrapS(wrapS);
    made->setWrapT(wrapT);
    made->setMagFilter(magFilter);
    made->setMinFilter(minFilter);
    texture = made;
    io.registerObject(made, ref.id);
    return true;
}

namespace {
// Reads a texture-unit attribute reference of class T (type id of T) into slot.
template <class T, class Make>
bool readUnitAttribute(GngObjectIO& io, BtkRefPtr<T>& slot, Make make)
{
    GngObjectRef ref;
    if (!io.readRef(ref))
        return false;
    if (ref.isBack()) {
        GngObject* found = io.lookup(ref.id);
        slot = found && found->type() == T::typeId() ? static_cast<T*>(found) : nullptr;
        return true;
    }
    if (ref.type != T::typeId()) {
        slot = nullptr;
        return true;
    }
    // The slot is assigned and the object registered only after its read succeeds; on failure the
    // reference pointer drops the half-read object and the slot keeps its former value.
    BtkRefPtr<T> made = make();
    if (!made->read(io))
        return false;
    slot = made;
    io.registerObject(made.get(), ref.id);
    return true;
}
} // namespace

bool GngTexUnit::read(GngObjectIO& io, GngTextureManager* textureManager, const std::string& textureDirectory)
{
    // The order is that of the file, and the first failure stops the chain with the earlier
    // members already changed. Disables are read last of the two sets, so a mode stored in both
    // ends up disabled.
    return readModeSet(io, enables, disables) && readModeSet(io, disables, enables) &&
           readTexture(io, textureManager, textureDirectory) &&
           readUnitAttribute(io, environment, [] { return new GngTextureEnv(GL_MODULATE); }) &&
           readUnitAttribute(io, generation, [] { return new GngTextureGen(); });
}

bool GngTexUnit::write(GngObjectIO& io) const
{
    writeModeSet(io, enables);
    writeModeSet(io, disables);
    io.writeObject(texture.get());
    io.writeObject(environment.get());
    io.writeObject(generation.get());
    return true;
}

void GngTexUnit::apply(GngStateManager& manager, int index) const
{
    manager.applyTexUnit(*this, index);
}

void GngTexUnit::applyExclusive(GngStateManager& manager, int index) const
{
    manager.applyTexUnitExclusive(*this, index);
}
