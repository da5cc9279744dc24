// The immediate-mode, raster and attribute-stack calls of the GL access layer that 2D
// drawing, fonts and frame-buffer textures use: recorded by the GngGLRecorder like every
// other call (floats in thousandths) and reaching GL only when no recorder holds them.
#pragma once

#include <GL/gl.h>

namespace GngGL2D {

void begin(GLenum mode);
void end();
void vertex2f(GLfloat x, GLfloat y);
void vertex3f(GLfloat x, GLfloat y, GLfloat z);
void translatef(GLfloat x, GLfloat y, GLfloat z);
void pushMatrix();
void popMatrix();
void matrixMode(GLenum mode);
void loadIdentity();
// gluOrtho2D.
void ortho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void pushAttrib(GLbitfield mask);
void popAttrib();
void pushClientAttrib(GLbitfield mask);
void popClientAttrib();
void pixelStorei(GLenum name, GLint value);
void rasterPos2f(GLfloat x, GLfloat y);
void rasterPos3f(GLfloat x, GLfloat y, GLfloat z);
void drawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels);
void color4fv(const GLfloat* colour);
void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void clear(GLbitfield mask);
void getFloatv(GLenum name, GLfloat* values);
void getIntegerv(GLenum name, GLint* values);
void bindTexture(GLenum target, GLuint texture);
void activeTexture(GLenum unit);
void enable(GLenum capability);
void disable(GLenum capability);
GLenum getError();
// Entry points of the current context; recorded and skipped without one.
void bindFramebuffer(GLenum target, GLuint framebuffer);
void generateMipmap(GLenum target);

} // namespace GngGL2D
