/*
 * Wraps immediate-mode, raster, client-attribute and frame-buffer GL calls so that a recorder can
 * log them and decide whether they reach GL. Each wrapper hands its name and up to four integer
 * arguments to pass, and calls GL only when that returns true. The frame-buffer calls go through
 * Qt's function table for the current context, the others straight to the GL library.
 */
#include "engine/GngGL2DCalls.h"

#include "engine/GngGLCalls.h"

#include <GL/glu.h>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

// Computed in double and cut toward zero: 1.5 gives 1500, and anything smaller than a thousandth
// gives 0.
int64_t milli(double value)
{
    return int64_t(value * 1000.0);
}

QOpenGLFunctions* contextFunctions()
{
    // Looked up on every call, because the current context can change between calls.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->functions() : nullptr;
}

} // namespace

namespace GngGLCalls {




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

void scalef(GLfloat x, GLfloat y, GLfloat z)
{
    if (pass("glScalef", milli(x), milli(y), milli(z)))
        glScalef(x, y, z);
}

void rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (pass("glRotatef", milli(angle), milli(x), milli(y), milli(z)))
        glRotatef(angle, x, y, z);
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
    // The pixel pointer is not recorded, so two images of equal size and format look alike in a
    // recording.
    if (pass("glDrawPixels", width, height, format, type))
        glDrawPixels(width, height, format, type, pixels);
}











void bindFramebuffer(GLenum target, GLuint framebuffer)
{
    QOpenGLFunctions* f = contextFunctions();
    // pass comes first in the condition, so the call is recorded even when there is no context to
    // run it.
    if (pass("glBindFramebuffer", target, framebuffer) && f)
        f->glBindFramebuffer(target, framebuffer);
}

void generateMipmap(GLenum target)
{
    QOpenGLFunctions* f = contextFunctions();
    if (pass("glGenerateMipmap", target) && f)
        f->glGenerateMipmap(target);
}

} // namespace GngGLCalls
