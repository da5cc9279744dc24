#include "engine/GngGL2DCalls.h"

#include "engine/GngGLCalls.h"

#include <GL/glu.h>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

bool pass(const char* name, int64_t a0 = 0, int64_t a1 = 0, int64_t a2 = 0, int64_t a3 = 0)
{
    GngGLRecorder* recorder = GngGLCalls::recorder();
    if (!recorder)
        return true;
    recorder->add(name, a0, a1, a2, a3);
    return recorder->forwards();
}

int64_t milli(double value)
{
    return int64_t(value * 1000.0);
}

QOpenGLFunctions* contextFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->functions() : nullptr;
}

} // namespace

namespace GngGL2D {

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

void vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (pass("glVertex3f", milli(x), milli(y), milli(z)))
        glVertex3f(x, y, z);
}

void translatef(GLfloat x, GLfloat y, GLfloat z)
{
    if (pass("glTranslatef", milli(x), milli(y), milli(z)))
        glTranslatef(x, y, z);
}

void pushMatrix()
{
    GngGLCalls::pushMatrix();
}

void popMatrix()
{
    GngGLCalls::popMatrix();
}

void matrixMode(GLenum mode)
{
    GngGLCalls::matrixMode(mode);
}

void loadIdentity()
{
    GngGLCalls::loadIdentity();
}

void ortho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    if (pass("gluOrtho2D", milli(left), milli(right), milli(bottom), milli(top)))
        gluOrtho2D(left, right, bottom, top);
}

void viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    GngGLCalls::viewport(x, y, width, height);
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

void pushClientAttrib(GLbitfield mask)
{
    if (pass("glPushClientAttrib", mask))
        glPushClientAttrib(mask);
}

void popClientAttrib()
{
    if (pass("glPopClientAttrib"))
        glPopClientAttrib();
}

void pixelStorei(GLenum name, GLint value)
{
    if (pass("glPixelStorei", name, value))
        glPixelStorei(name, value);
}

void rasterPos2f(GLfloat x, GLfloat y)
{
    if (pass("glRasterPos2f", milli(x), milli(y)))
        glRasterPos2f(x, y);
}

void rasterPos3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (pass("glRasterPos3f", milli(x), milli(y), milli(z)))
        glRasterPos3f(x, y, z);
}

void drawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    if (pass("glDrawPixels", width, height, format, type))
        glDrawPixels(width, height, format, type, pixels);
}

void color4fv(const GLfloat* colour)
{
    GngGLCalls::color4fv(colour);
}

void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    GngGLCalls::clearColor(r, g, b, a);
}

void clear(GLbitfield mask)
{
    GngGLCalls::clear(mask);
}

void getFloatv(GLenum name, GLfloat* values)
{
    GngGLCalls::getFloatv(name, values);
}

void getIntegerv(GLenum name, GLint* values)
{
    GngGLCalls::getIntegerv(name, values);
}

void bindTexture(GLenum target, GLuint texture)
{
    GngGLCalls::bindTexture(target, texture);
}

void activeTexture(GLenum unit)
{
    GngGLCalls::activeTexture(unit);
}

void enable(GLenum capability)
{
    GngGLCalls::enable(capability);
}

void disable(GLenum capability)
{
    GngGLCalls::disable(capability);
}

GLenum getError()
{
    return pass("glGetError") ? glGetError() : GLenum(GL_NO_ERROR);
}

void bindFramebuffer(GLenum target, GLuint framebuffer)
{
    QOpenGLFunctions* f = contextFunctions();
    if (pass("glBindFramebuffer", target, framebuffer) && f)
        f->glBindFramebuffer(target, framebuffer);
}

void generateMipmap(GLenum target)
{
    QOpenGLFunctions* f = contextFunctions();
    if (pass("glGenerateMipmap", target) && f)
        f->glGenerateMipmap(target);
}

} // namespace GngGL2D
