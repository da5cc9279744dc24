/*
 * Turns an image file, a given image or part of the frame buffer into a GL texture and keeps the
 * unit's cache record in step with what is bound. A file is loaded by apply, and only while there
 * is no GL texture; needsApply tells whether apply has anything to do. The two direct routes drop
 * the old GL texture, bind a new name, fill it and pin it. The record methods store the parameters
 * and the file name but no pixels.
 */
#include "engine/GngTexture2D.h"

#include "base/BtkFileUtils.h"

#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageTexture.h"
#include "engine/GngObjectIO.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexUnit.h"
#include "engine/GngTextureManager.h"

GngTexture2D::GngTexture2D(GngTextureManager* textureManager, int32_t format)
    : GngTexture(textureManager), uploadFormat(format)
{
    setType(typeId());
}

// Works on the active texture unit, which must be the one the record describes. An existing GL
// texture is bound only if the record names another; otherwise the image is loaded and uploaded,
// or name 0 is bound when there is no source or an earlier load failed.
void GngTexture2D::apply(GngTexUnit& unit)
{
    unloaded = false;
    if (reload) {
        releaseGLTexture();
        reload = false;
        loadFailed_ = false;
    }
    if (glName != 0) {
        if (unit.texture.get() != this)
            GngGLCalls::bindTexture(target, glName);
        if (parametersChanged)
            applyParameters();
    } else if (GngImageIO* source = loadFailed_ ? nullptr : imageSource()) {
        GngImage image;
        // A file that does not load is not tried again on every frame (and logged each time):
        // only a reload or a new source tries it again.
        loadFailed_ = !source->load(image);
        if (!loadFailed_) {
            GngGLCalls::genTextures(1, &glName);
            GngGLCalls::bindTexture(target, glName);
            applyParameters();
            GngImageTexture(this, target, image, uploadFormat);
        }
        // After a failed load glName is still 0, so this takes the previous texture off the unit.
        GngGLCalls::bindTexture(target, glName);
    } else {
        GngGLCalls::bindTexture(target, 0);
    }
    // Recorded after a failed load too, so needsApply does not ask for another attempt on the next
    // draw.
    unit.texture = this;
    touch();
}

// Changed parameters count only with a GL texture: without one apply may leave the flag set, and
// the test would then ask for apply on every draw.
bool GngTexture2D::needsApply(const GngTexUnit& unit) const
{
    // An unloaded texture uploads again even where the cache records it as bound; one
    // whose file failed to load is not retried until it is reloaded.
    return unit.texture.get() != this || reload || unloaded || (glName != 0 && parametersChanged);
}

// Overwrites glName, so the caller must have released the old name first. Without clearing the
// record, the texture it names would pass for bound and its next draw would sample this one.
void GngTexture2D::bindNewName(int unit)
{
    GngStateManager* state = GngStateManager::current();
    if (state) {
        state->selectUnit(unit);
        // The unit's record named the texture bound before: it no longer is.
        state->unitRecord(unit).texture = nullptr;
    }
    GngGLCalls::genTextures(1, &glName);
    GngGLCalls::bindTexture(target, glName);
}

void GngTexture2D::setImage(const GngImage& image, int unit)
{
    // The pin from an earlier call has to go first, since unload refuses a pinned texture.
    pinned = false;
    unload();
    bindNewName(unit);
    applyParameters();
    GngImageTexture(this, target, image, uploadFormat);
    width = image.getWidth();
    height = image.getHeight();
    // If this stayed true, the next apply would delete the GL texture and the given pixels with
    // it.
    reload = false;
    pinned = true;
}

void GngTexture2D::copyFromFrameBuffer(int x, int y, int copyWidth, int copyHeight, int unit)
{
    pinned = false;
    unload();
    bindNewName(unit);
    applyParameters();
    // A mipmap filter needs the smaller levels. Generation is switched on before the copy so that
    // filling level 0 builds them; where it is not available, the filter itself falls back to
    // linear for good.
    if (minFilter != GL_NEAREST && minFilter != GL_LINEAR) {
        if (GngGL::hasGenerateMipmap()) {
            GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        } else {
            minFilter = GL_LINEAR;
            GngGLCalls::texParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
    }
    const int format = uploadFormat != 0 ? uploadFormat : GngImage::RGBA_32;
    GLint internalFormat = GL_RGBA;
    GLenum pixelFormat, type;
    gngTextureFormat(format, internalFormat, pixelFormat, type);
    GngGLCalls::copyTexImage2D(target, 0, GLenum(internalFormat), x, y, copyWidth, copyHeight);
    width = copyWidth;
    height = copyHeight;
    // The unload above has already taken the old count off the manager, so the new one is added
    // whole. At 4 bytes per pixel, 256 x 128 counts 131072.
    bytes = copyWidth * copyHeight * GngImage::bytesPerPixel(format);
    if (manager)
        manager->addUsedBytes(bytes);
    reload = false;
    pinned = true;
}

// An uploaded texture keeps its old pixels until a reload or an unload makes apply load again.
void GngTexture2D::setImageSource(const BtkRefPtr<GngImageIO>& source)
{
    source_ = source;
    imagePath = source ? source->getFileName() : std::string();
    loadFailed_ = false;
}

GngImageIO* GngTexture2D::imageSource()
{
    if (imagePath.empty() && !source_)
        return nullptr;
    // The path is public and may have been changed directly, so a reader for another file is
    // replaced here.
    if (!source_ || source_->getFileName() != imagePath)
        source_ = GngImageIO::create(imagePath);
    return source_.get();
}

std::string GngTexture2D::fileName() const
{
    // A backslash counts only when the path has no slash: "models/a.png" gives "a.png", and a path
    // with neither is returned whole.
    size_t cut = imagePath.rfind('/');
    if (cut == std::string::npos)
        cut = imagePath.rfind('\\');
    return cut == std::string::npos ? imagePath : imagePath.substr(cut + 1);
}

// GngTexUnit::readTexture reads the same record, so a change to the fields has to be made there,
// here and in write. Anisotropy goes straight into the member; the setters at the end flag the
// parameters as changed.
bool GngTexture2D::read(GngObjectIO& io)
{
    uint32_t format = 0, s = 0, t = 0, mag = 0, min = 0;
    std::string name;
    io.readU32(format);
    io.readString(name);
    if (!io.readU32(s) || !io.readU32(t) || !io.readU32(mag) || !io.readU32(min) || !io.readF32(anisotropy))
        return false;
    uploadFormat = int32_t(format);
    // A name from a model file is opened only as a relative path without "..".
    std::string checked;
    if (name.empty() || Btk::confinedPath(".", name, checked))
        setImageSource(GngImageIO::create(name));
    else
        setImageSource(nullptr);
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
