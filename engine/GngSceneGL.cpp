/*
 * Every wrapper hands its call to pass() under the GL or GLU name, with the scalar arguments as
 * integers, and makes the real call only when pass() answers true. That lets a recorder note a
 * call and hold it back from GL. Floating-point arguments are converted by milli for the record,
 * while GL gets them unrounded. Buffers, matrices and the viewport are not part of the record.
 */
#include "engine/GngSceneGL.h"

#include <GL/glu.h>

namespace {
// Coordinates are recorded in thousandths, enough to tell values apart in tests.
int64_t milli(double value)
{
    // The cast cuts toward zero: 1.2345 becomes 1234 and -0.0004 becomes 0, so differences below a
    // thousandth do not show.
    return int64_t(value * 1000.0);
}
} // namespace

namespace GngGLCalls {

void selectBuffer(GLsizei size, GLuint* buffer)
{
    if (pass("glSelectBuffer", size))
        glSelectBuffer(size, buffer);
}

GLint renderMode(GLenum mode)
{
    // 0 is also a genuine answer of glRenderMode, for example on leaving GL_RENDER, so the caller
    // cannot tell the two apart.
    return pass("glRenderMode", mode) ? glRenderMode(mode) : 0;
}

void initNames()
{
    if (pass("glInitNames"))
        glInitNames();
}

void pushName(GLuint name)
{
    if (pass("glPushName", name))
        glPushName(name);
}

void loadName(GLuint name)
{
    if (pass("glLoadName", name))
        glLoadName(name);
}

void pickMatrix(GLdouble x, GLdouble y, GLdouble width, GLdouble height, const GLint* viewport)
{
    // Some GLU headers declare the viewport parameter without const although it is just read,
    // hence the cast below.
    if (pass("gluPickMatrix", milli(x), milli(y), milli(width), milli(height)))
        gluPickMatrix(x, y, width, height, const_cast<GLint*>(viewport));
}

void ortho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    if (pass("gluOrtho2D", milli(left), milli(right), milli(bottom), milli(top)))
        gluOrtho2D(left, right, bottom, top);
}

void multMatrixf(const GLfloat* m)
{
    if (pass("glMultMatrixf"))
        glMultMatrixf(m);
}

void pushAttrib(GLbitfield mask)
{
    if (pass("glPushAttrib", mask))
        glPushAttrib(mask);
}

void popAttrib()
{
    if (pass("glPopAttrib"))
        glPopAttrib();
}

void polygonMode(GLenum face, GLenum mode)
{
    if (pass("glPolygonMode", face, mode))
        glPolygonMode(face, mode);
}

void begin(GLenum mode)
{
    if (pass("glBegin", mode))
        glBegin(mode);
}

void end()
{
    if (pass("glEnd"))
        glEnd();
}

void vertex2f(GLfloat x, GLfloat y)
{
    if (pass("glVertex2f", milli(x), milli(y)))
        glVertex2f(x, y);
}

void vertex3d(GLdouble x, GLdouble y, GLdouble z)
{
    if (pass("glVertex3d", milli(x), milli(y), milli(z)))
        glVertex3d(x, y, z);
}

void texCoord2f(GLfloat s, GLfloat t)
{
    if (pass("glTexCoord2f", milli(s), milli(t)))
        glTexCoord2f(s, t);
}

void lineWidth(GLfloat width)
{
    if (pass("glLineWidth", milli(width)))
        glLineWidth(width);
}

void pointSize(GLfloat size)
{
    if (pass("glPointSize", milli(size)))
        glPointSize(size);
}

void scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (pass("glScissor", x, y, width, height))
        glScissor(x, y, width, height);
}

} // namespace GngGLCalls
