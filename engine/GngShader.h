// One GLSL vertex or fragment shader (ARB shader objects), compiled from a source text or
// a source file. A shader read from a model record compiles at its program's next link.
#pragma once

#include "base/BtkObject.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

class GngObjectIO;

class GngShader : public BtkObject
{
public:
    GngShader() = default;
    ~GngShader() override;
    GngShader(const GngShader&) = delete;
    GngShader& operator=(const GngShader&) = delete;

    // Stores the text and compiles it at once; false (logged with the driver's info log)
    // when GL refuses it or the compile fails.
    bool setSource(const std::string& text, GLenum shaderType);
    // Reads the file (up to its first NUL byte) and compiles it; the file name becomes path.
    bool loadSource(const std::string& path, GLenum shaderType);
    // Deletes the GL object; the next object() compiles again.
    void reset();
    // The GL object, compiled first when needed (from the source, else the file); 0 when
    // compiling failed.
    GLhandleARB object();

    // Shader record: type u32 | file name without directories | source (embedded only).
    bool read(GngObjectIO& io, bool embedded);
    bool write(GngObjectIO& io, bool embedded) const;

    GLenum getType() const { return type_; }
    const std::string& getFileName() const { return fileName_; }
    const std::string& getSource() const { return source_; }
    bool needsCompile() const { return needsCompile_; }

private:
    const char* typeWord() const;

    GLhandleARB object_ = 0;
    GLenum type_ = GL_VERTEX_SHADER_ARB;
    std::string fileName_;
    std::string source_;
    bool needsCompile_ = false;
};
