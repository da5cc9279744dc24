#include "engine/GngTexture2D.h"

#include "engine/GngGLCalls.h"
#include "engine/GngObjectIO.h"
#include "engine/GngTexUnit.h"

GngTexture2D::GngTexture2D(GngTextureManager* textureManager, int32_t format) : uploadFormat(format)
{
    setType(typeId());
    manager = textureManager;
}

void GngTexture2D::apply(GngTexUnit& unit)
{
    // Binds when the unit holds another texture. (Uploading the image comes with the
    // image upload; until then the GL name stays 0.)
    if (unit.texture.get() != this)
        GngGLCalls::bindTexture(target, glName);
    unit.texture = this;
}

bool GngTexture2D::needsApply(const GngTexUnit& unit) const
{
    return unit.texture.get() != this;
}

std::string GngTexture2D::fileName() const
{
    size_t cut = imagePath.rfind('/');
    if (cut == std::string::npos)
        cut = imagePath.rfind('\\');
    return cut == std::string::npos ? imagePath : imagePath.substr(cut + 1);
}

bool GngTexture2D::read(GngObjectIO& io)
{
    uint32_t format = 0, s = 0, t = 0, mag = 0, min = 0;
    io.readU32(format);
    io.readString(imagePath);
    if (!io.readU32(s) || !io.readU32(t) || !io.readU32(mag) || !io.readU32(min) || !io.readF32(anisotropy))
        return false;
    uploadFormat = int32_t(format);
    setWrapS(s);
    setWrapT(t);
    setMagFilter(mag);
    setMinFilter(min);
    return true;
}

bool GngTexture2D::write(GngObjectIO& io)
{
    io.writeU32(uint32_t(uploadFormat));
    io.writeString(fileName());
    io.writeU32(wrapS);
    io.writeU32(wrapT);
    io.writeU32(magFilter);
    io.writeU32(minFilter);
    io.writeF32(anisotropy);
    return true;
}
