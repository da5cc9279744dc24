/*
 * Puts one thin wrapper around each GL call the engine makes here, so that a recorder can note the
 * calls and, if it chooses, keep them from GL. Each wrapper asks pass, which consults the single
 * active recorder; with none active the call goes straight through. Basic calls are linked
 * directly, while buffer and texture-unit calls use the pointers in entryPoints, which have to be
 * filled in before those calls have any effect. Functions that return or write values have a
 * defined outcome when GL is not called.
 */
#include "engine/GngGLCalls.h"

#include <sstream>

namespace {
// One recorder for the whole process; null means that calls go to GL unrecorded.
GngGLRecorder* activeRecorder = nullptr;

// Float arguments are recorded in thousandths, enough to tell values apart in tests.
int64_t milli(GLfloat value)
{
    return int64_t(value * 1000.0f);
}
} // namespace

// Takes over from any recorder already active, without remembering it. Calls recorded earlier are
// kept, so a second start adds to the same list.
void GngGLRecorder::start()
{
    activeRecorder = this;
    active_ = true;
}

void GngGLRecorder::stop()
{
    // Only the recorder in charge clears the pointer: after A starts and then B starts, stopping A
    // leaves B recording. Stopping B afterwards does not bring A back.
    if (active_ && activeRecorder == this)
        activeRecorder = nullptr;
    active_ = false;
}

void GngGLRecorder::add(const char* name, int64_t a0, int64_t a1, int64_t a2, int64_t a3)
{
    GngGLCall call;
    call.name = name;
    call.args[0] = a0;
    call.args[1] = a1;
    call.args[2] = a2;
    call.args[3] = a3;
    calls_.push_back(std::move(call));
}

int GngGLRecorder::count(const std::string& name) const
{
    int n = 0;
    // The comparison yields 0 or 1, which is summed.
    for (const GngGLCall& call : calls_)
        n += call.name == name;
    return n;
}

int GngGLRecorder::count(const std::string& name, int64_t firstArg) const
{
    int n = 0;
    for (const GngGLCall& call : calls_)
        n += call.name == name && call.args[0] == firstArg;
    return n;
}

// Prints one line per call with the first two arguments only, in hexadecimal to suit GL enums:
// binding texture 5 to target 0x0de1 reads "glBindTexture(0xde1, 0x5)". Unused arguments are
// printed too, and negative ones appear in two's complement.
std::string GngGLRecorder::listing() const
{
    std::ostringstream out;
    for (const GngGLCall& call : calls_)
        out << call.name << "(0x" << std::hex << call.args[0] << ", 0x" << call.args[1] << std::dec << ")\n";
    return out.str();
}

namespace GngGLCalls {

GngGLRecorder* recorder()
{
    return activeRecorder;
}

// The gate for every wrapper: true means that the caller should go on to GL. The call is recorded
// before it is made, and recorded even if the recorder then holds it back.
bool pass(const char* name, int64_t a0, int64_t a1, int64_t a2, int64_t a3)
{
    if (!activeRecorder)
        return true;
    activeRecorder->add(name, a0, a1, a2, a3);
    return activeRecorder->forwards();
}

EntryPoints& entryPoints()
{
    // A function-local static, so the pointers can be filled in or read from any file regardless
    // of initialisation order.
    static EntryPoints points;
    return points;
}

void enable(GLenum capability)
{
    if (pass("glEnable", capability))
        glEnable(capability);
}

void disable(GLenum capability)
{
    if (pass("glDisable", capability))
        glDisable(capability);
}

void blendFunc(GLenum source, GLenum destination)
{
    if (pass("glBlendFunc", source, destination))
        glBlendFunc(source, destination);
}

void alphaFunc(GLenum comparison, GLfloat reference)
{
    if (pass("glAlphaFunc", comparison, milli(reference)))
        glAlphaFunc(comparison, reference);
}

void depthMask(GLboolean flag)
{
    if (pass("glDepthMask", flag))
        glDepthMask(flag);
}

void polygonOffset(GLfloat factor, GLfloat units)
{
    if (pass("glPolygonOffset", milli(factor), milli(units)))
        glPolygonOffset(factor, units);
}

void color4fv(const GLfloat* c)
{
    // The components are read before pass looks for a recorder, so c must point to four floats
    // even when nothing is recorded.
    if (pass("glColor4fv", milli(c[0]), milli(c[1]), milli(c[2]), milli(c[3])))
        glColor4fv(c);
}

void materialfv(GLenum face, GLenum parameter, const GLfloat* values)
{
    // Only the first value is recorded; two colours that share their red component look the same
    // in a recording.
    if (pass("glMaterialfv", face, parameter, milli(values[0])))
        glMaterialfv(face, parameter, values);
}

void materialf(GLenum face, GLenum parameter, GLfloat value)
{
    if (pass("glMaterialf", face, parameter, milli(value)))
        glMaterialf(face, parameter, value);
}

void texEnvi(GLenum target, GLenum parameter, GLint value)
{
    if (pass("glTexEnvi", target, parameter, value))
        glTexEnvi(target, parameter, value);
}

void texEnvfv(GLenum target, GLenum parameter, const GLfloat* values)
{
    if (pass("glTexEnvfv", target, parameter, milli(values[0])))
        glTexEnvfv(target, parameter, values);
}

void texGeni(GLenum coordinate, GLenum parameter, GLint value)
{
    if (pass("glTexGeni", coordinate, parameter, value))
        glTexGeni(coordinate, parameter, value);
}

void texGenfv(GLenum coordinate, GLenum parameter, const GLfloat* values)
{
    if (pass("glTexGenfv", coordinate, parameter, milli(values[0])))
        glTexGenfv(coordinate, parameter, values);
}

void lightfv(GLenum light, GLenum parameter, const GLfloat* values)
{
    if (pass("glLightfv", light, parameter, milli(values[0])))
        glLightfv(light, parameter, values);
}

void matrixMode(GLenum mode)
{
    if (pass("glMatrixMode", mode))
        glMatrixMode(mode);
}

void pushMatrix()
{
    if (pass("glPushMatrix"))
        glPushMatrix();
}

void popMatrix()
{
    if (pass("glPopMatrix"))
        glPopMatrix();
}

void loadIdentity()
{
    if (pass("glLoadIdentity"))
        glLoadIdentity();
}

void loadMatrixf(const GLfloat* m)
{
    // Four of the sixteen elements stand for the matrix: the x and y scale and, as it is
    // column-major, the x and y translation.
    if (pass("glLoadMatrixf", milli(m[0]), milli(m[5]), milli(m[12]), milli(m[13])))
        glLoadMatrixf(m);
}

void viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (pass("glViewport", x, y, width, height))
        glViewport(x, y, width, height);
}

// Ends in modelview mode, so matrix calls that follow act on the modelview matrix and not on the
// projection. A recorder sees three calls.
void loadProjection(const GLfloat* m)
{
    matrixMode(GL_PROJECTION);
    loadMatrixf(m);
    matrixMode(GL_MODELVIEW);
}

void loadModelview(const GLfloat* m)
{
    // Sets the mode itself, so it works whatever mode was current, and leaves modelview selected.
    matrixMode(GL_MODELVIEW);
    loadMatrixf(m);
}

GLuint genLists(GLsizei range)
{
    if (pass("glGenLists", range))
        return glGenLists(range);
    // 0 is never a valid list name, and GL itself returns it on failure, so callers can treat both
    // cases alike.
    return 0;
}

void deleteLists(GLuint list, GLsizei range)
{
    if (pass("glDeleteLists", list, range))
        glDeleteLists(list, range);
}

void newList(GLuint list, GLenum mode)
{
    if (pass("glNewList", list, mode))
        glNewList(list, mode);
}

void endList()
{
    if (pass("glEndList"))
        glEndList();
}

void callList(GLuint list)
{
    if (pass("glCallList", list))
        glCallList(list);
}

void bindTexture(GLenum target, GLuint texture)
{
    if (pass("glBindTexture", target, texture))
        glBindTexture(target, texture);
}

void activeTexture(GLenum unit)
{
    // The order of the test matters: the call is recorded even when the entry point is null, and
    // then skipped.
    if (pass("glActiveTexture", unit) && entryPoints().activeTexture)
        entryPoints().activeTexture(unit);
}

void clientActiveTexture(GLenum unit)
{
    if (pass("glClientActiveTexture", unit) && entryPoints().clientActiveTexture)
        entryPoints().clientActiveTexture(unit);
}

void enableClientState(GLenum array)
{
    if (pass("glEnableClientState", array))
        glEnableClientState(array);
}

void disableClientState(GLenum array)
{
    if (pass("glDisableClientState", array))
        glDisableClientState(array);
}

void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    // The pointer is recorded as a number. With a vertex buffer bound it is a byte offset into
    // that buffer, so a recording shows the offset.
    if (pass("glVertexPointer", size, type, stride, int64_t(reinterpret_cast<intptr_t>(pointer))))
        glVertexPointer(size, type, stride, pointer);
}

void normalPointer(GLenum type, GLsizei stride, const void* pointer)
{
    if (pass("glNormalPointer", type, stride, int64_t(reinterpret_cast<intptr_t>(pointer))))
        glNormalPointer(type, stride, pointer);
}

void colorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    if (pass("glColorPointer", size, type, stride, int64_t(reinterpret_cast<intptr_t>(pointer))))
        glColorPointer(size, type, stride, pointer);
}

void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    if (pass("glTexCoordPointer", size, type, stride, int64_t(reinterpret_cast<intptr_t>(pointer))))
        glTexCoordPointer(size, type, stride, pointer);
}

void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // The index pointer is left out of the recording; only mode, count and type can be checked.
    if (pass("glDrawElements", mode, count, type))
        glDrawElements(mode, count, type, indices);
}

void drawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (pass("glDrawArrays", mode, first, count))
        glDrawArrays(mode, first, count);
}

// Fills buffers with n names, from GL when it can be reached and from a counter otherwise, so
// callers that take 0 for "no buffer" work in both cases.
void genBuffers(GLsizei n, GLuint* buffers)
{
    if (pass("glGenBuffers", n) && entryPoints().genBuffers) {
        entryPoints().genBuffers(n, buffers);
        return;
    }
    // Without GL (or the entry point) names still come out distinct and non-zero.
    static GLuint fakeName = 0x7f000000;
    // The counter lives on between calls and is raised before use: the first names are 0x7f000001
    // and 0x7f000002, and a later call continues from there.
    for (GLsizei i = 0; i < n; ++i)
        buffers[i] = ++fakeName;
}

void deleteBuffers(GLsizei n, const GLuint* buffers)
{
    // Records only the first name, and the test on n keeps an empty array from being read.
    if (pass("glDeleteBuffers", n, n > 0 ? buffers[0] : 0) && entryPoints().deleteBuffers)
        entryPoints().deleteBuffers(n, buffers);
}

void bindBuffer(GLenum target, GLuint buffer)
{
    if (pass("glBindBuffer", target, buffer) && entryPoints().bindBuffer)
        entryPoints().bindBuffer(target, buffer);
}

void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    // The size is recorded in bytes; the data itself is not.
    if (pass("glBufferData", target, size, usage) && entryPoints().bufferData)
        entryPoints().bufferData(target, size, data, usage);
}

void shadeModel(GLenum mode)
{
    if (pass("glShadeModel", mode))
        glShadeModel(mode);
}

void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    if (pass("glClearColor", milli(r), milli(g), milli(b), milli(a)))
        glClearColor(r, g, b, a);
}

void clear(GLbitfield mask)
{
    if (pass("glClear", mask))
        glClear(mask);
}

void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    // When the call is held back, pixels keeps whatever the caller had in it.
    if (pass("glReadPixels", x, y, width, height))
        glReadPixels(x, y, width, height, format, type, pixels);
}

void finish()
{
    if (pass("glFinish"))
        glFinish();
}

void flush()
{
    if (pass("glFlush"))
        glFlush();
}

void fogf(GLenum parameter, GLfloat value)
{
    if (pass("glFogf", parameter, milli(value)))
        glFogf(parameter, value);
}

void fogfv(GLenum parameter, const GLfloat* values)
{
    // Three values are read whatever the parameter is, so the array needs at least three floats.
    if (pass("glFogfv", parameter, milli(values[0]), milli(values[1]), milli(values[2])))
        glFogfv(parameter, values);
}

void lightModeli(GLenum parameter, GLint value)
{
    if (pass("glLightModeli", parameter, value))
        glLightModeli(parameter, value);
}

const char* getString(GLenum name)
{
    // Null, whether because the call was held back or because GL had no answer, becomes an empty
    // string. The text otherwise belongs to GL and must not be freed.
    const GLubyte* text = pass("glGetString", name) ? glGetString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

void getIntegerv(GLenum name, GLint* values)
{
    // Leaves values untouched when held back, so callers should set a default before asking.
    if (pass("glGetIntegerv", name))
        glGetIntegerv(name, values);
}

void getFloatv(GLenum name, GLfloat* values)
{
    if (pass("glGetFloatv", name))
        glGetFloatv(name, values);
}

} // namespace GngGLCalls
