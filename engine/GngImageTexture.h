// The one upload routine of every texture class: sends an image to the texture bound to a
// target. DXT images go up compressed, level by level; other images are converted to the
// upload format, brought to a size the GL accepts (powers of two where it must, at most the
// largest texture size) and given mipmaps as the minification filter asks.
#pragma once

#include <GL/gl.h>

#include <cstdint>

class GngImage;
class GngTexture;

// GL forms of a pixel-format code; false with "invalid texture format requested!" for a
// code the GL upload does not take.
bool gngTextureFormat(int format, GLint& internalFormat, GLenum& pixelFormat, GLenum& type);

// Uploads, sets the texture's width, height and bytes, and adds the bytes to its manager.
// Returns the bytes counted, 0 when nothing was uploaded.
int32_t GngImageTexture(GngTexture* texture, GLenum target, const GngImage& image, int uploadFormat);
