// The one road by which the engine issues OpenGL calls. Each call can be recorded (name
// and up to four integer arguments) by a GngGLRecorder, so tests can count what the state
// cache sends; a recorder that does not forward lets the cache run without a context.
// GL 1.1 calls go to libGL; later entry points come from the context (GngGL).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <string>
#include <vector>

struct GngGLCall
{
    std::string name;
    int64_t args[4] = {0, 0, 0, 0};
};

class GngGLRecorder
{
public:
    // forward = false records only, for tests without a GL context.
    explicit GngGLRecorder(bool forward = true) : forward_(forward) {}
    ~GngGLRecorder() { stop(); }
    GngGLRecorder(const GngGLRecorder&) = delete;
    GngGLRecorder& operator=(const GngGLRecorder&) = delete;

    void start();
    void stop();
    void clear() { calls_.clear(); }
    bool forwards() const { return forward_; }

    const std::vector<GngGLCall>& calls() const { return calls_; }
    int count(const std::string& name) const;
    int count(const std::string& name, int64_t firstArg) const;
    int total() const { return int(calls_.size()); }
    // Names in order, one per line (for failure messages).
    std::string listing() const;

    void add(const char* name, int64_t a0, int64_t a1, int64_t a2, int64_t a3);

private:
    bool forward_;
    bool active_ = false;
    std::vector<GngGLCall> calls_;
};

namespace GngGLCalls {

// The recorder taking calls now, or null.
GngGLRecorder* recorder();
// Records the call when a recorder is on; true when it should reach GL.
bool pass(const char* name, int64_t a0 = 0, int64_t a1 = 0, int64_t a2 = 0, int64_t a3 = 0);

// Entry points beyond GL 1.1, resolved from the current context by GngGL::initExtensions;
// a call whose entry point is missing is recorded and otherwise skipped.
struct EntryPoints
{
    void(APIENTRY* activeTexture)(GLenum) = nullptr;
    void(APIENTRY* clientActiveTexture)(GLenum) = nullptr;
    void(APIENTRY* genBuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteBuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bindBuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* bufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
};
EntryPoints& entryPoints();

void enable(GLenum capability);
void disable(GLenum capability);
void blendFunc(GLenum source, GLenum destination);
void alphaFunc(GLenum comparison, GLfloat reference);
void depthMask(GLboolean flag);
void polygonOffset(GLfloat factor, GLfloat units);
void color4fv(const GLfloat* colour);
void materialfv(GLenum face, GLenum parameter, const GLfloat* values);
void materialf(GLenum face, GLenum parameter, GLfloat value);
void texEnvi(GLenum target, GLenum parameter, GLint value);
void texEnvfv(GLenum target, GLenum parameter, const GLfloat* values);
void texGeni(GLenum coordinate, GLenum parameter, GLint value);
void texGenfv(GLenum coordinate, GLenum parameter, const GLfloat* values);
void lightfv(GLenum light, GLenum parameter, const GLfloat* values);
void matrixMode(GLenum mode);
void pushMatrix();
void popMatrix();
void loadIdentity();
void loadMatrixf(const GLfloat* m);
void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
// Loads a matrix into the projection stack, or the modelview stack, leaving modelview mode.
void loadProjection(const GLfloat* m);
void loadModelview(const GLfloat* m);
GLuint genLists(GLsizei range);
void deleteLists(GLuint list, GLsizei range);
void newList(GLuint list, GLenum mode);
void endList();
void callList(GLuint list);
void bindTexture(GLenum target, GLuint texture);
void activeTexture(GLenum unit);
void clientActiveTexture(GLenum unit);
void enableClientState(GLenum array);
void disableClientState(GLenum array);
void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void normalPointer(GLenum type, GLsizei stride, const void* pointer);
void colorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void drawArrays(GLenum mode, GLint first, GLsizei count);
void genBuffers(GLsizei n, GLuint* buffers);
void deleteBuffers(GLsizei n, const GLuint* buffers);
void bindBuffer(GLenum target, GLuint buffer);
void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void shadeModel(GLenum mode);
void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void clear(GLbitfield mask);
void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
void finish();
void flush();
void fogf(GLenum parameter, GLfloat value);
void fogfv(GLenum parameter, const GLfloat* values);
void lightModeli(GLenum parameter, GLint value);
// Queries (recorded too, so a test sees every road to GL).
const char* getString(GLenum name);
void getIntegerv(GLenum name, GLint* values);
void getFloatv(GLenum name, GLfloat* values);

} // namespace GngGLCalls
