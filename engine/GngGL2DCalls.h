// The raster, client-attribute and frame-buffer calls of the GL access layer that 2D
// drawing, fonts and frame-buffer textures use (the rest of what they call lives beside
// the other calls), recorded like every other call (floats in thousandths).
#pragma once

#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngSceneGL.h"

#include <GL/gl.h>

namespace GngGLCalls {

void vertex3f(GLfloat x, GLfloat y, GLfloat z);
void translatef(GLfloat x, GLfloat y, GLfloat z);
void scalef(GLfloat x, GLfloat y, GLfloat z);
// Angle in degrees about the axis (x, y, z).
void rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void pushClientAttrib(GLbitfield mask);
void popClientAttrib();
void pixelStorei(GLenum name, GLint value);
void rasterPos2f(GLfloat x, GLfloat y);
void rasterPos3f(GLfloat x, GLfloat y, GLfloat z);
void drawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels);
// Entry points of the current context; recorded and skipped without one.
void bindFramebuffer(GLenum target, GLuint framebuffer);
void generateMipmap(GLenum target);

} // namespace GngGLCalls
