// The GL calls of the render traversal, picking and the flare that the access layer does
// not carry (selection mode, immediate-mode quads and lines, attribute push, GLU picking
// and 2D projections). Recorded like every other call.
#pragma once

#include "engine/GngGLCalls.h"

namespace GngGLCalls {

void selectBuffer(GLsizei size, GLuint* buffer);
// Answers 0 when a recorder takes the call without forwarding it.
GLint renderMode(GLenum mode);
void initNames();
void pushName(GLuint name);
void loadName(GLuint name);
void pickMatrix(GLdouble x, GLdouble y, GLdouble width, GLdouble height, const GLint* viewport);
void ortho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
void multMatrixf(const GLfloat* m);
void pushAttrib(GLbitfield mask);
void popAttrib();
void polygonMode(GLenum face, GLenum mode);
void begin(GLenum mode);
void end();
void vertex2f(GLfloat x, GLfloat y);
void vertex3d(GLdouble x, GLdouble y, GLdouble z);
void texCoord2f(GLfloat s, GLfloat t);
void lineWidth(GLfloat width);
void pointSize(GLfloat size);
void scissor(GLint x, GLint y, GLsizei width, GLsizei height);

} // namespace GngGLCalls
