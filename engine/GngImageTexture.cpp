/*
 * Sends an image to the GL and records its size and byte count in the texture. GngImageTexture()
 * splits the work by the image's format: block formats go up as they are, while other images pass
 * through conversion, a size check and the choice of a mipmap method, in that order. Both paths
 * set the texture's width and height, read its minFilter and take their GL constants from
 * gngTextureFormat(). The byte count they return ends up in the texture and, when above 0, in its
 * manager.
 */
#include "engine/GngImageTexture.h"

#include "base/BtkMath.h"
#include "engine/GngGL.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngScaleImage.h"
#include "engine/GngTexture.h"
#include "engine/GngTextureManager.h"

#include <cstdio>

namespace {

bool isMipmapFilter(uint32_t filter)
{
    return filter != GL_NEAREST && filter != GL_LINEAR;
}

// Mipmap generation is a parameter of the whole texture: asked on a cube face it is a GL
// error and leaves the cube map incomplete.
bool isCubeFace(GLenum target)
{
    // The six face targets are consecutive GL values, so one range test covers them.
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

int32_t uploadCompressed(GngTexture* texture, GLenum target, const GngImage& image)
{
    GLint internalFormat;
    GLenum pixelFormat, type;
    gngTextureFormat(image.getFormat(), internalFormat, pixelFormat, type);
    // Generation must be switched on before level 0 is sent, because the GL builds the chain when
    // the base level is specified. An image that brings its own levels keeps them.
    if (GngGL::hasGenerateMipmap() && isMipmapFilter(texture->minFilter) && image.getMipLevels() == 1 &&
        !isCubeFace(target))
        GngGLCalls::texParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    texture->width = image.getWidth();
    texture->height = image.getHeight();
    const int blockSize = GngImage::blockBytes(image.getFormat());
    int w = image.getWidth(), h = image.getHeight();
    for (int level = 0; level < image.getMipLevels(); ++level) {
        // Sizes count whole 4x4 blocks, rounded up: with 8-byte blocks an 8x8 level takes 2 * 2 *
        // 8 = 32 bytes, and a 2x2 level still takes one block of 8.
        GngGLCalls::compressedTexImage2D(target, level, GLenum(internalFormat), w, h,
                                         ((h + 3) / 4) * ((w + 3) / 4) * blockSize, image.levelData(level));
        // Halves each side down to 1 and holds it there, so a 4x1 image goes 4x1, 2x1, 1x1.
        w = w >= 2 ? w / 2 : w;
        h = h >= 2 ? h / 2 : h;
    }
    return int32_t(image.getBytes());
}

int32_t uploadPixels(GngTexture* texture, GLenum target, const GngImage& image, int uploadFormat)
{
    // Pixels are never compressed here: a DXT upload format asked of an uncompressed image
    // leaves the image in its own format.
    int format = uploadFormat != 0 ? uploadFormat : image.getFormat();
    if (GngImage::isBlockFormat(format))
        format = image.getFormat();
    GLint internalFormat;
    GLenum pixelFormat, type;
    if (!gngTextureFormat(format, internalFormat, pixelFormat, type))
        return 0;
    GngImage working;
    // The conversion and any scaling work on a separate image, so the caller's const image keeps
    // its format and size.
    if (!image.convert(format, working))
        return 0;
    int w = working.getWidth(), h = working.getHeight();
    if (!GngGL::hasTextureNonPowerOfTwo()) {
        w = nearestPowerOfTwo(w);
        h = nearestPowerOfTwo(h);
    }
    const int maxSize = GngGL::maxTextureSize();
    if (maxSize > 0) {
        // Each side is limited on its own, so proportions can change: 4096x1024 with a limit of
        // 2048 becomes 2048x1024.
        w = w > maxSize ? maxSize : w;
        h = h > maxSize ? maxSize : h;
    }
    const bool resized = w != working.getWidth() || h != working.getHeight();
    if (resized) {
        GngScaleImage scale(w, h, GngScaleImage::SCALE_BOX);
        if (!working.apply(scale)) {
            fputs("GngImageTexture: error: texture scaling failed!\n", stderr);
            return 0;
        }
    }
    texture->width = w;
    texture->height = h;
    // Without a mipmap filter only level 0 is sent, even when the image has more levels.
    if (!isMipmapFilter(texture->minFilter)) {
        GngGLCalls::texImage2D(target, 0, internalFormat, w, h, pixelFormat, type, working.getData());
    } else if (image.getMipLevels() >= 2 && !resized) {
        // Resampling computes level 0 only: a resized chain has its mipmaps generated.
        for (int level = 0; level < working.getMipLevels(); ++level) {
            GngGLCalls::texImage2D(target, level, internalFormat, w, h, pixelFormat, type, working.levelData(level));
            w = w >= 2 ? w / 2 : w;
            h = h >= 2 ? h / 2 : h;
        }
    } else if (GngGL::hasGenerateMipmap() && !isCubeFace(target)) {
        // As in uploadCompressed(), the parameter has to be set before the base level goes up.
        GngGLCalls::texParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
        GngGLCalls::texImage2D(target, 0, internalFormat, w, h, pixelFormat, type, working.getData());
    } else {
        // Reached for cube faces and where the GL cannot generate mipmaps itself; the levels are
        // built for this one target.
        GngGLCalls::build2DMipmaps(target, internalFormat, w, h, pixelFormat, type, working.getData());
    }
    return int32_t(working.getBytes());
}

} // namespace

// Block formats get 0 for pixelFormat and type, since a compressed upload takes neither. For an
// unknown code the three outputs are left as they were, which is why uploadPixels() tests the
// result before using them.
bool gngTextureFormat(int format, GLint& internalFormat, GLenum& pixelFormat, GLenum& type)
{
    switch (format) {
    case GngImage::RGB_16:
        internalFormat = GL_RGB, pixelFormat = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case GngImage::RGB_24:
        internalFormat = GL_RGB, pixelFormat = GL_RGB, type = GL_UNSIGNED_BYTE;
        return true;
    case GngImage::RGBA_32:
        internalFormat = GL_RGBA, pixelFormat = GL_RGBA, type = GL_UNSIGNED_BYTE;
        return true;
    case GngImage::RGBA_16:
        internalFormat = GL_RGB5_A1, pixelFormat = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    case GngImage::MONO_8:
        internalFormat = GL_LUMINANCE, pixelFormat = GL_LUMINANCE, type = GL_UNSIGNED_BYTE;
        return true;
    case GngImage::RGBA_DXT1:
        internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, pixelFormat = 0, type = 0;
        return true;
    case GngImage::RGBA_DXT3:
        internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, pixelFormat = 0, type = 0;
        return true;
    case GngImage::RGBA_DXT5:
        internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, pixelFormat = 0, type = 0;
        return true;
    case GngImage::MONOA_16:
        internalFormat = GL_LUMINANCE8_ALPHA8, pixelFormat = GL_LUMINANCE_ALPHA, type = GL_UNSIGNED_BYTE;
        return true;
    default:
        fputs("invalid texture format requested!\n", stderr);
        return false;
    }
}

int32_t GngImageTexture(GngTexture* texture, GLenum target, const GngImage& image, int uploadFormat)
{
    const int32_t counted = GngImage::isBlockFormat(image.getFormat())
                                ? uploadCompressed(texture, target, image)
                                : uploadPixels(texture, target, image, uploadFormat);
    // A failed upload stores 0 here and leaves the manager's total alone.
    texture->bytes = counted;
    if (texture->manager && counted > 0)
        texture->manager->addUsedBytes(counted);
    return counted;
}
