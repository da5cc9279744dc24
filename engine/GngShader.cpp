/*
 * Turns a GLSL text into a compiled shader object and keeps text, type and file name so that it
 * can be compiled again. loadSource passes a file's text on to setSource, which does the GL work;
 * read just fills the fields and sets needsCompile_, leaving the compile to the next object().
 * Compiling, reset and the destructor of a shader that has an object make GL calls, so they need
 * the GL context current.
 */
#include "engine/GngShader.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngObjectIO.h"

#include <GL/glu.h>

#include <cstdio>

namespace {
const char* errorText(GLenum error)
{
    const GLubyte* text = gluErrorString(error);
    // gluErrorString answers null for a code it does not know, and streaming a null string is
    // undefined.
    return text ? reinterpret_cast<const char*>(text) : "unknown GL error";
}

// The part after the last slash, or after the last backslash when there is no slash:
// "shaders/sky.vert" gives "sky.vert", and a name without separators comes back whole.
std::string baseName(const std::string& path)
{
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
} // namespace

GngShader::~GngShader()
{
    if (object_ != 0)
        GngGLCalls::deleteObject(object_);
}

const char* GngShader::typeWord() const
{
    return type_ == GL_VERTEX_SHADER_ARB ? "GL_VERTEX_SHADER_ARB" : "GL_FRAGMENT_SHADER_ARB";
}

bool GngShader::setSource(const std::string& text, GLenum shaderType)
{
    type_ = shaderType;
    // text may be source_ itself, when object() compiles again; assigning a string to itself
    // leaves it as it was.
    source_ = text;
    if (object_ != 0) {
        GngGLCalls::deleteObject(object_);
        object_ = 0;
    }
    object_ = GngGLCalls::createShaderObject(type_);
    GLenum error = GngGLCalls::getError();
    if (error != GL_NO_ERROR) {
        logError() << "glCreateShaderObjectARB(" << typeWord() << ") failed: " << errorText(error);
        return false;
    }
    if (source_.empty()) {
        logError() << "GngShader::setSource failed: empty shader source!";
        return false;
    }
    // The length goes along, so GL does not look for a terminating NUL.
    GngGLCalls::shaderSource(object_, source_.c_str(), GLint(source_.size()));
    if ((error = GngGLCalls::getError()) != GL_NO_ERROR) {
        logError() << "glShaderSourceARB failed: " << errorText(error);
        return false;
    }
    GngGLCalls::compileShader(object_);
    if ((error = GngGLCalls::getError()) != GL_NO_ERROR) {
        logError() << "glCompileShaderARB failed: " << errorText(error);
        return false;
    }
    const std::string log = GngGLCalls::infoLog(object_);
    // A GLSL compile error shows only in the status and the log: it is a failure, and the
    // object is dropped so that no program links with it.
    if (!GngGLCalls::objectParameter(object_, GL_OBJECT_COMPILE_STATUS_ARB)) {
        logError() << "GngShader(" << typeWord() << "): compile failed" << (fileName_.empty() ? "" : ": ")
                   << fileName_;
        if (!log.empty())
            logError() << log;
        GngGLCalls::deleteObject(object_);
        object_ = 0;
        return false;
    }
    // A log after a successful compile holds warnings or driver remarks, so it is logged as
    // information and the shader is kept.
    if (!log.empty()) {
        logInfo() << "GngShader(" << typeWord() << "): infoLog";
        logInfo() << log;
    }
    // Cleared on success alone: after reset or read, a failing shader is tried again at each
    // object() call.
    needsCompile_ = false;
    return true;
}

bool GngShader::loadSource(const std::string& path, GLenum shaderType)
{
    std::FILE* in = Btk::fopenRegularFile(path);
    if (!in) {
        logError() << "Couldn't open file \"" << path << "\"";
        return false;
    }
    logDebug() << "Loading shader source file \"" << path << "\"";
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    std::fclose(in);
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    // Set before compiling, so that a compile error is logged with the file's name.
    fileName_ = path;
    return setSource(text, shaderType);
}

void GngShader::reset()
{
    if (object_ != 0) {
        GngGLCalls::deleteObject(object_);
        object_ = 0;
    }
    needsCompile_ = true;
}

GLhandleARB GngShader::object()
{
    if (needsCompile_) {
        // A stored source wins over the file, so an embedded shader does not touch the disk here.
        if (!source_.empty())
            setSource(source_, type_);
        else
            loadSource(fileName_, type_);
    }
    return object_;
}

bool GngShader::read(GngObjectIO& io, bool embedded)
{
    uint32_t shaderType = 0;
    if (!io.readU32(shaderType))
        return false;
    type_ = shaderType;
    std::string name;
    io.readString(name);
    // A file name from a model is opened only as a relative path without "..".
    std::string checked;
    // A refused name is emptied rather than failing the read, so an embedded source after it is
    // still read and can be compiled.
    if (!name.empty() && !Btk::confinedPath(".", name, checked))
        name.clear();
    fileName_ = name;
    if (embedded)
        io.readString(source_);
    needsCompile_ = true;
    // The string reads above are not checked one by one; a failure in them is expected to show
    // here.
    return !io.failed();
}

bool GngShader::write(GngObjectIO& io, bool embedded) const
{
    io.writeU32(type_);
    io.writeString(baseName(fileName_));
    if (embedded)
        io.writeString(source_);
    return true;
}
