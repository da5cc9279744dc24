/*
 * Wraps texture, mipmap, error-query and ARB shader calls so that each goes through pass(), which
 * records it and says whether it may reach GL. GL 1.1 and GLU functions are then called directly,
 * while shader and compressed-texture calls look up their function with entry() and do nothing if
 * it yields null. A call held back still gives its caller a usable answer: distinct object names,
 * status 1, an empty log or location -1. Texture, shader and program names made up this way come
 * from one shared counter.
 */
#include "engine/GngGLTextureCalls.h"

#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"

#include <GL/glu.h>
#include <QOpenGLContext>

#include <algorithm>
#include <vector>

namespace {

// The entry point by name: GngGL's table first, else the current context (remembered).
template <class F>
F entry(const char* name)
{
    GngGLProcs::Function f = GngGLProcs::get(name);
    // The context is asked only on a table miss. With no context current, f stays null, and the
    // cast below keeps it null, so callers must test the result before calling it.
    if (!f) {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (context && (f = context->getProcAddress(name)) != nullptr)
            GngGLProcs::set(name, f);
    }
    return reinterpret_cast<F>(f);
}

GLuint nextFakeName()
{
    // The increment comes first, so the first name is 0x7e000001. Textures, shaders and programs
    // draw on the same counter, so a made-up shader name does not repeat a made-up texture name.
    static GLuint fakeName = 0x7e000000;
    return ++fakeName;
}

} // namespace

namespace GngGLCalls {

GLenum getError()
{
    // A call held back reports no error, so a loop that polls until GL_NO_ERROR ends at once.
    return pass("glGetError") ? glGetError() : GLenum(GL_NO_ERROR);
}

void genTextures(GLsizei n, GLuint* textures)
{
    if (pass("glGenTextures", n)) {
        glGenTextures(n, textures);
        return;
    }
    // Each slot must be filled here because GL did not write to the array; n of 0 or less writes
    // nothing.
    for (GLsizei i = 0; i < n; ++i)
        textures[i] = nextFakeName();
}

void deleteTextures(GLsizei n, const GLuint* textures)
{
    // Only the count and the first name are recorded. The array is not read when n is 0, so an
    // empty list may come with a null pointer.
    if (pass("glDeleteTextures", n, n > 0 ? textures[0] : 0))
        glDeleteTextures(n, textures);
}

void texParameteri(GLenum target, GLenum name, GLint value)
{
    if (pass("glTexParameteri", target, name, value))
        glTexParameteri(target, name, value);
}

void texParameterf(GLenum target, GLenum name, GLfloat value)
{
    // The recorder stores integers, so the value is logged in thousandths, cut toward zero: 0.5 is
    // recorded as 500. GL receives the value unscaled.
    if (pass("glTexParameterf", target, name, int64_t(value * 1000.0f)))
        glTexParameterf(target, name, value);
}

void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                GLenum type, const void* pixels)
{
    // A record has four argument slots, taken here by level, internal format and size, so the
    // target does not show in it.
    if (pass("glTexImage2D", level, internalFormat, width, height))
        glTexImage2D(target, level, internalFormat, width, height, 0, format, type, pixels);
}

void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                          GLsizei imageBytes, const void* data)
{
    // Recording comes before the lookup, so the call is counted even when entry() finds no
    // function and the upload is skipped.
    if (!pass("glCompressedTexImage2D", level, width, height, imageBytes))
        return;
    using Fn = void(APIENTRY*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);
    if (auto f = entry<Fn>("glCompressedTexImage2D"))
        f(target, level, internalFormat, width, height, 0, imageBytes, data);
}

void copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                    GLsizei height)
{
    // Unlike texImage2D, this records the target and leaves out the level.
    if (pass("glCopyTexImage2D", target, internalFormat, width, height))
        glCopyTexImage2D(target, level, internalFormat, x, y, width, height, 0);
}

GLint build2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     const void* data)
{
    if (pass("gluBuild2DMipmaps", target, internalFormat, width, height))
        return gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data);
    // Zero is GLU's success code, so a build held back reads as one that worked.
    return 0;
}

void getTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
{
    if (pass("glGetTexImage", target, level, format, type))
        glGetTexImage(target, level, format, type, pixels);
}

GLhandleARB createShaderObject(GLenum type)
{
    using Fn = GLhandleARB(APIENTRY*)(GLenum);
    // A call held back never reaches entry(), so it needs no context. Being held back and finding
    // no function both leave f null and lead to a made-up name.
    auto f = pass("glCreateShaderObjectARB", type) ? entry<Fn>("glCreateShaderObjectARB") : nullptr;
    return f ? f(type) : nextFakeName();
}

void shaderSource(GLhandleARB shader, const char* source, GLint length)
{
    using Fn = void(APIENTRY*)(GLhandleARB, GLsizei, const GLcharARB**, const GLint*);
    if (!pass("glShaderSourceARB", shader, length))
        return;
    // The source goes over as one string with an explicit length, so it need not end in a zero
    // byte.
    if (auto f = entry<Fn>("glShaderSourceARB"))
        f(shader, 1, &source, &length);
}

void compileShader(GLhandleARB shader)
{
    using Fn = void(APIENTRY*)(GLhandleARB);
    if (!pass("glCompileShaderARB", shader))
        return;
    if (auto f = entry<Fn>("glCompileShaderARB"))
        f(shader);
}

void linkProgram(GLhandleARB program)
{
    using Fn = void(APIENTRY*)(GLhandleARB);
    if (!pass("glLinkProgramARB", program))
        return;
    if (auto f = entry<Fn>("glLinkProgramARB"))
        f(program);
}

GLint objectParameter(GLhandleARB object, GLenum name)
{
    using Fn = void(APIENTRY*)(GLhandleARB, GLenum, GLint*);
    // Preset to 1 because GL may not get to write it; a compile or link check then reads as
    // passed.
    GLint value = 1;
    if (!pass("glGetObjectParameterivARB", object, name))
        return value;
    if (auto f = entry<Fn>("glGetObjectParameterivARB"))
        f(object, name, &value);
    return value;
}

std::string infoLog(GLhandleARB object)
{
    using Fn = void(APIENTRY*)(GLhandleARB, GLsizei, GLsizei*, GLcharARB*);
    if (!pass("glGetInfoLogARB", object))
        return {};
    auto f = entry<Fn>("glGetInfoLogARB");
    if (!f)
        return {};
    // GL writes at most 4096 characters including the closing zero, so a longer log arrives cut to
    // 4095.
    std::vector<char> buffer(4096, '\0');
    GLsizei length = 0;
    f(object, GLsizei(buffer.size()), &length, buffer.data());
    if (length <= 0)
        return {};
    // The reported length leaves out the closing zero; the minimum keeps the string inside the
    // buffer whatever length comes back.
    return std::string(buffer.data(), size_t(std::min<GLsizei>(length, GLsizei(buffer.size()))));
}

void deleteObject(GLhandleARB object)
{
    using Fn = void(APIENTRY*)(GLhandleARB);
    if (!pass("glDeleteObjectARB", object))
        return;
    if (auto f = entry<Fn>("glDeleteObjectARB"))
        f(object);
}

GLhandleARB createProgramObject()
{
    using Fn = GLhandleARB(APIENTRY*)();
    // Works as in createShaderObject, with the same counter behind the made-up name.
    auto f = pass("glCreateProgramObjectARB") ? entry<Fn>("glCreateProgramObjectARB") : nullptr;
    return f ? f() : nextFakeName();
}

void attachObject(GLhandleARB program, GLhandleARB shader)
{
    using Fn = void(APIENTRY*)(GLhandleARB, GLhandleARB);
    if (!pass("glAttachObjectARB", program, shader))
        return;
    if (auto f = entry<Fn>("glAttachObjectARB"))
        f(program, shader);
}

void useProgramObject(GLhandleARB program)
{
    using Fn = void(APIENTRY*)(GLhandleARB);
    // Program 0 is a valid argument: it returns GL to the fixed-function pipeline.
    if (!pass("glUseProgramObjectARB", program))
        return;
    if (auto f = entry<Fn>("glUseProgramObjectARB"))
        f(program);
}

GLint getUniformLocation(GLhandleARB program, const char* name)
{
    using Fn = GLint(APIENTRY*)(GLhandleARB, const GLcharARB*);
    // GL itself uses -1 for a name it does not know and ignores uniform calls at that location, so
    // the result can be passed on unchecked. The uniform's name is not recorded.
    if (!pass("glGetUniformLocationARB", program))
        return -1;
    auto f = entry<Fn>("glGetUniformLocationARB");
    return f ? f(program, name) : -1;
}

void uniformf(GLint location, int count, const GLfloat* v)
{
    static const char* names[] = {"glUniform1fARB", "glUniform2fARB", "glUniform3fARB", "glUniform4fARB"};
    // The range test must stand before pass(), since count - 1 indexes the table. A bad count is
    // neither recorded nor sent; a count of 3 is recorded as glUniform3fARB with the location and
    // 3, without the values.
    if (count < 1 || count > 4 || !pass(names[count - 1], location, count))
        return;
    using F1 = void(APIENTRY*)(GLint, GLfloat);
    using F2 = void(APIENTRY*)(GLint, GLfloat, GLfloat);
    using F3 = void(APIENTRY*)(GLint, GLfloat, GLfloat, GLfloat);
    using F4 = void(APIENTRY*)(GLint, GLfloat, GLfloat, GLfloat, GLfloat);
    // Each count needs its own function type because these entry points take the values as
    // separate arguments. Only 4 can reach the default case.
    switch (count) {
    case 1:
        if (auto f = entry<F1>(names[0]))
            f(location, v[0]);
        break;
    case 2:
        if (auto f = entry<F2>(names[1]))
            f(location, v[0], v[1]);
        break;
    case 3:
        if (auto f = entry<F3>(names[2]))
            f(location, v[0], v[1], v[2]);
        break;
    default:
        if (auto f = entry<F4>(names[3]))
            f(location, v[0], v[1], v[2], v[3]);
        break;
    }
}

void uniformi(GLint location, int count, const GLint* v)
{
    static const char* names[] = {"glUniform1iARB", "glUniform2iARB", "glUniform3iARB", "glUniform4iARB"};
    // Same rules as uniformf. Sampler uniforms have to be set through the integer form with count
    // 1, as GL rejects the float form for them.
    if (count < 1 || count > 4 || !pass(names[count - 1], location, count))
        return;
    using F1 = void(APIENTRY*)(GLint, GLint);
    using F2 = void(APIENTRY*)(GLint, GLint, GLint);
    using F3 = void(APIENTRY*)(GLint, GLint, GLint, GLint);
    using F4 = void(APIENTRY*)(GLint, GLint, GLint, GLint, GLint);
    switch (count) {
    case 1:
        if (auto f = entry<F1>(names[0]))
            f(location, v[0]);
        break;
    case 2:
        if (auto f = entry<F2>(names[1]))
            f(location, v[0], v[1]);
        break;
    case 3:
        if (auto f = entry<F3>(names[2]))
            f(location, v[0], v[1], v[2]);
        break;
    default:
        if (auto f = entry<F4>(names[3]))
            f(location, v[0], v[1], v[2], v[3]);
        break;
    }
}

} // namespace GngGLCalls
