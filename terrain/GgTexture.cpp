/*
 * Carries a tile's picture from file name to GL texture and chooses which tile's picture is drawn.
 * Asking a tile for its texture creates the object on first use and either posts a read request or
 * marks the picture missing. The request reads the file into an image; applyTextureRequest or
 * loadTextureNow then uploads it and adds its size to the texture manager's count. The state ties
 * these steps together: Requested stops a second request, Missing sends the search to the parent
 * tile, and unloading returns to NotLoaded, from which the next getTexture asks again.
 */
#include "terrain/GgTexture.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "engine/GngImageTexture.h"
#include "engine/GngScene.h"
#include "engine/GngTexUnit.h"
#include "engine/GngTextureManager.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataRequest.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTile.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

// To be set before the first texture is made: the constructor chooses the filter by it and
// uploadTexture the levels it sends, and the two have to agree.
bool GgTexture::useMipmaps = false;

namespace {
// Takes the tile as an argument because the base class wants the manager before tile_ is set. Null
// when the tile, its area or the scene is absent.
GngTextureManager* managerOf(GgTile* tile)
{
    GgTerrain* area = tile ? tile->terrain() : nullptr;
    return area && area->scene() ? area->scene()->textureManager() : nullptr;
}
} // namespace

GgTexture::GgTexture(GgTile* owner) : GngTexture(managerOf(owner)), tile_(owner)
{
    // Clamping keeps linear filtering at the border from mixing in texels of the opposite edge,
    // which would show as seams between tiles.
    wrapS = wrapT = GL_CLAMP_TO_EDGE;
    magFilter = GL_LINEAR;
    minFilter = useMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    target = GL_TEXTURE_2D;
}

GgTexture::~GgTexture() = default;

void GgTexture::setState(int32_t state)
{
    state_ = state;
    // The tile carries a copy of the state, so every change has to go through here to keep the two
    // equal.
    if (tile_)
        tile_->textureState = state;
}

void GgTexture::apply(GngTexUnit& unit)
{
    if (state_ != Loaded || glName == 0) {
        GngGLCalls::bindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    if (unit.texture.get() != this)
        GngGLCalls::bindTexture(target, glName);
    unit.texture = this;
    touch();
}

bool GgTexture::unload()
{
    // The base class is asked only for a texture that is really loaded, and the state changes only
    // after it agreed; otherwise the texture would be requested again while still in GL.
    if (state_ != Loaded || glName == 0 || !GngTexture::unload())
        return false;
    setState(NotLoaded);
    return true;
}

const std::string& GgTexture::fileName()
{
    // A flag of its own, because an empty name is a valid result: testing for empty would form the
    // name, and log its refusal, on every call.
    if (!nameFormed_) {
        fileName_ = formFileName();
        nameFormed_ = true;
    }
    return fileName_;
}

// The pattern comes from the scenery's texture list: it is used as a format only when it
// takes exactly three integers, and the name it gives must stay below the scenery folder.
std::string GgTexture::formFileName() const
{
    GgTerrain* area = tile_ ? tile_->terrain() : nullptr;
    if (!area || area->texturePath.empty())
        return {};
    const std::string& pattern = area->texturePath;
    if (!GgTerrain::isTexturePathPattern(pattern)) {
        logError() << "GgTexture: refused texture path pattern " << pattern;
        return {};
    }
    char name[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Level, row and column fill the pattern in this order: "t/%d/%d_%d.dds" at level 3, row 5,
    // column 2 gives "t/3/5_2.dds".
    int length = std::snprintf(name, sizeof name, pattern.c_str(), int(tile_->level), int(tile_->row), int(tile_->column));
#pragma GCC diagnostic pop
    // snprintf returns the length the whole name needs, so 256 or more means it was cut off and
    // would name another file.
    if (length < 0 || length >= int(sizeof name)) {
        logError() << "GgTexture: texture file name longer than 255 characters: " << pattern;
        return {};
    }
    std::string formed = name, folder = area->dataDir, path;
    std::string prefix = folder + "/";
    // A name that already starts with the data folder is checked by its remainder: with folder
    // "a/b", "a/b/t/1.dds" is confined as "t/1.dds". A relative name without that prefix is
    // confined to the current directory, and an absolute one is refused.
    if (formed.compare(0, prefix.size(), prefix) == 0)
        return Btk::confinedPath(folder, formed.substr(prefix.size()), path) ? path : std::string();
    if (pattern[0] != '/')
        return Btk::confinedPath(".", formed, path) ? path : std::string();
    logError() << "GgTexture: refused texture file outside the scenery folder: " << formed;
    return {};
}

bool GgTexture::fileExists()
{
    struct stat info;
    const std::string& name = fileName();
    return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

// ---- The tile's side ----

void GgTile::requestTexture()
{
    // This mark is what keeps getTexture from posting the same request again on the next call.
    texture->setState(GgTexture::Requested);
    if (terrain_->dataReader())
        terrain_->dataReader()->postTextureRequest(this);
}

void GgTile::createTexture()
{
    texture = new GgTexture(this);
    // The file is looked for once, when the object is made. A texture marked Missing is not asked
    // for again by getTexture.
    if (texture->fileExists())
        requestTexture();
    else
        texture->setState(GgTexture::Missing);
}

GgTexture* GgTile::getTexture()
{
    if (!texture)
        createTexture();
    else if (texture->state() == GgTexture::NotLoaded)
        requestTexture();
    return texture.get();
}

GgTile* GgTile::nearestLoadedTexture(GgTile* start)
{
    GgTile* t = start;
    GgTexture* x = t->getTexture();
    // Climbs until a loaded picture turns up. If the start tile is Missing and its parent has no
    // texture yet, the parent's is created and requested; being only Requested, it sends the
    // search on to the grandparent, which is looked at but not asked. The climb ends at the root
    // even if nothing is loaded there, so the result may have no usable texture.
    while (!x || x->state() != GgTexture::Loaded) {
        GgTile* p = t->parentTile();
        if (!p)
            break;
        // A missing texture makes the parent ask for its own; one on its way does not.
        if (x && x->state() == GgTexture::Missing) {
            if (!p->texture)
                p->createTexture();
            if (p->texture->state() == GgTexture::NotLoaded)
                p->requestTexture();
        }
        t = p;
        x = p->texture.get();
    }
    return t;
}

GgTile* GgTile::textureLevelFor(double pixelSize)
{
    const GgTerrain& area = *terrain_;
    // Screen pixels across half the tile against its texels.
    double n = pixelSize > 0 ? std::ldexp(1.0, int(area.levels) - level - 1) * area.halfSpacing * area.texScale / pixelSize
                             : HUGE_VAL;
    double c = area.textureHalfSize;
    GgTile* t = this;
    if (level > 0)
        while (c > n && t->level > 0 && t->parentTile()) {
            t = t->parentTile();
            // A parent's picture spans twice the width, so only half as many of its texels fall on
            // this tile.
            c /= 2;
        }
    return t;
}

GgTile* GgTile::textureTileFor(double pixelSize)
{
    return nearestLoadedTexture(textureLevelFor(pixelSize));
}

// ---- Reading and uploading ----

void GgTexDataRequest::execute(GgDataReader& reader)
{
    if (!tile->texture) {
        logError() << "GgTexDataRequest: Missing texture for tile: " << tile->row << ", " << tile->column
                   << ", l = " << tile->level;
        status = Failed;
        return;
    }
    image = reader.loadImage(tile->texture->fileName());
    // Succeeded even if no image came out: those who take the request test the image and mark the
    // texture Missing when it is null.
    status = Succeeded;
}

BtkRefPtr<GngImage> GgDataReader::loadImage(const std::string& path)
{
    BtkRefPtr<GngImageIO> io = path.empty() ? nullptr : GngImageIO::create(path);
    if (!io)
        return nullptr;
    BtkRefPtr<GngImage> image = new GngImage();
    return io->load(*image) ? image : nullptr;
}

// Makes GL calls, so it needs the thread that has the GL context current.
void GgDataReader::uploadTexture(GgTexture* texture, GngImage* image)
{
    GngGLCalls::genTextures(1, &texture->glName);
    GngGLCalls::bindTexture(GL_TEXTURE_2D, texture->glName);
    GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texture->wrapS));
    GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texture->wrapT));
    GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texture->magFilter));
    GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texture->minFilter));
    if (GngGL::hasAnisotropicFilter())
        GngGLCalls::texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, GngGL::anisotropyLevel());

    int64_t bytes = image->getBytes();
    if (GgTexture::useMipmaps && GngGL::hasGenerateMipmap() && image->getMipLevels() == 1) {
        // GL builds the smaller levels when level 0 is sent, so this has to be set before the
        // upload loop. They add 1/4 + 1/16 + ..., about a third, to the bytes counted.
        GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        bytes += int64_t(double(bytes) * 0.33);
    }
    GLint internalFormat = GL_RGBA;
    GLenum pixelFormat = GL_RGBA, type = GL_UNSIGNED_BYTE;
    gngTextureFormat(image->getFormat(), internalFormat, pixelFormat, type);

    int format = image->getFormat();
    bool compressed = format == GngImage::RGBA_DXT1 || format == GngImage::RGBA_DXT3 || format == GngImage::RGBA_DXT5;
    // Compressed levels beyond the first only with mipmaps; other images send all they have.
    int levels = compressed && !GgTexture::useMipmaps ? 1 : image->getMipLevels();
    // Compressed data comes in blocks of 4 x 4 texels, with sides rounded up: 256 x 256 in DXT1
    // takes 64 x 64 x 8 = 32768 bytes, and a 2 x 2 level still takes one whole block.
    int blockBytes = format == GngImage::RGBA_DXT1 ? 8 : 16;
    int w = image->getWidth(), h = image->getHeight();
    for (int level = 0; level < levels; ++level) {
        if (compressed)
            GngGLCalls::compressedTexImage2D(GL_TEXTURE_2D, level, GLenum(internalFormat), w, h,
                                             ((h + 3) / 4) * ((w + 3) / 4) * blockBytes, image->levelData(level));
        else
            GngGLCalls::texImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, pixelFormat, type,
                                   image->levelData(level));
        // Each side halves on its own and stops at 1, as GL expects: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        if (w >= 2)
            w /= 2;
        if (h >= 2)
            h /= 2;
    }
    texture->width = image->getWidth();
    texture->height = image->getHeight();
    texture->bytes = int32_t(bytes);
    texture->parametersChanged = false;
    // Set last, when name, size and byte count are in place, because apply draws with whatever is
    // marked Loaded.
    texture->setState(GgTexture::Loaded);
}

namespace {
void countBytes(GgTexture* texture)
{
    // Textures of an area without a scene have no manager and go uncounted.
    if (texture->manager)
        texture->manager->addUsedBytes(texture->bytes);
}
} // namespace

bool GgDataReader::loadTextureNow(GgTile* tile)
{
    // Taking the request back keeps it from being served a second time. False means none was
    // pending.
    BtkRefPtr<GgTexDataRequest> request = takeTextureRequest(tile);
    if (!request)
        return false;
    // If the image has already been read, only the upload is left to do.
    if (!request->image)
        request->execute(*this);
    GgTexture* texture = tile->texture.get();
    if (!texture)
        return true;
    if (request->image) {
        uploadTexture(texture, request->image.get());
        countBytes(texture);
    } else {
        texture->setState(GgTexture::Missing);
    }
    return true;
}

void GgTerrain::applyTextureRequest(GgDataRequest* request)
{
    // With textures off a finished texture stays requested (and its tile undeletable).
    if (!texturesOn)
        return;
    auto* textureRequest = static_cast<GgTexDataRequest*>(request);
    GgTexture* texture = request->tile->texture.get();
    if (!texture) {
        logDebug() << "Missing texture object for finished data request. Ignoring!";
        return;
    }
    if (!textureRequest->image) {
        // Missing rather than NotLoaded, so an unreadable file is not requested again and drawing
        // turns to the parent's picture.
        texture->setState(GgTexture::Missing);
        return;
    }
    double t0 = Btk::currentTimeMs();
    reader->uploadTexture(texture, textureRequest->image.get());
    countBytes(texture);
    double elapsedMs = Btk::currentTimeMs() - t0;
    if (elapsedMs > 0.1)
        logDebug() << "texure upload spike: t = " << elapsedMs;
}
