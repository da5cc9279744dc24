/*
 * addShader and read only record what to build and set flags; apply acts on them, calling link
 * when needed. link asks the shaders for their objects, attaches them and clears needsLink_ only
 * after the last check has passed. A link that fails midway can leave an unusable object in
 * program_, which linkFailed_ keeps apply from using and which the next link or the destructor
 * deletes.
 */
#include "engine/GngProgram.h"

#include "base/BtkLogger.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngObjectIO.h"

#include <GL/glu.h>

namespace {
// GLU returns null for a code it does not know; the fallback keeps a null pointer out of the log
// stream.
const char* errorText(GLenum error)
{
    const GLubyte* text = gluErrorString(error);
    return text ? reinterpret_cast<const char*>(text) : "unknown GL error";
}

// Shader and uniform counts are 16-bit; a record needs at least this many bytes for each.
constexpr size_t minShaderRecord = 4;
constexpr size_t minUniformRecord = 8;
} // namespace

GngProgram::GngProgram()
{
    setType(typeId());
}

// Deleting the object needs the GL context to be current.
GngProgram::~GngProgram()
{
    if (program_ != 0)
        GngGLCalls::deleteObject(program_);
}

void GngProgram::addShader(GngShader* shader)
{
    shaders_.push_back(shader);
    needsLink_ = true;
    // Gives a program that failed before another try at the next apply.
    linkFailed_ = false;
}

// Searches in order of creation. The reference lasts only until another uniform is appended or a
// record is read, since either may move the vector's elements.
GngUniform& GngProgram::uniform(const std::string& name)
{
    for (GngUniform& u : uniforms_)
        if (u.name == name)
            return u;
    uniforms_.emplace_back();
    uniforms_.back().program = this;
    uniforms_.back().name = name;
    return uniforms_.back();
}

bool GngProgram::link()
{
    if (shaders_.empty()) {
        GngGLCalls::useProgramObject(0);
        return false;
    }
    // On a relink the old program goes first, and the shaders are reset before their objects are
    // asked for again below.
    if (program_ != 0) {
        GngGLCalls::deleteObject(program_);
        for (auto& shader : shaders_)
            shader->reset();
        program_ = 0;
    }
    program_ = GngGLCalls::createProgramObject();
    if (program_ == 0) {
        logError() << "GngProgram: glCreateProgramObjectARB failed!";
        return false;
    }
    for (size_t i = 0; i < shaders_.size(); ++i) {
        const GLhandleARB object = shaders_[i]->object();
        // A shader that did not compile has no object; linking without it is a failure.
        if (object == 0) {
            logError() << "GngProgram: shader " << i << " did not compile";
            return false;
        }
        GngGLCalls::attachObject(program_, object);
        const GLenum error = GngGLCalls::getError();
        if (error != GL_NO_ERROR) {
            logError() << "glAttachObjectARB(" << program_ << "," << object << ") failed: " << errorText(error);
            return false;
        }
    }
    GngGLCalls::linkProgram(program_);
    const GLenum error = GngGLCalls::getError();
    if (error != GL_NO_ERROR) {
        logError() << "glLinkProgramARB failed: " << errorText(error);
        return false;
    }
    const std::string log = GngGLCalls::infoLog(program_);
    // A failed link raises no GL error, so the status has to be asked for separately. The log is
    // fetched before this test because it is written in both cases, as an error or as information.
    if (!GngGLCalls::objectParameter(program_, GL_OBJECT_LINK_STATUS_ARB)) {
        logError() << "GngProgram: link failed";
        if (!log.empty())
            logError() << log;
        return false;
    }
    if (!log.empty()) {
        logInfo() << "GngProgram: info log";
        logInfo() << log;
    }
    // Reached only when all steps succeeded; the earlier returns leave needsLink_ set.
    needsLink_ = false;
    needsApply_ = true;
    return true;
}

void GngProgram::apply()
{
    if (needsLink_ && !linkFailed_) {
        if (shaders_.empty()) {
            program_ = 0;
            needsLink_ = false;
        } else if (!link()) {
            // Compiling and logging again at every apply would cost each frame and flood the log.
            linkFailed_ = true;
            logError() << "GngProgram: drawing with the fixed pipeline until the program changes";
        }
    }
    // Returns before the uniforms are sent, as there is no linked program to receive them.
    if (linkFailed_) {
        GngGLCalls::useProgramObject(0);
        needsApply_ = false;
        return;
    }
    // Must come before the uniforms: GL sets them on the program that is current.
    GngGLCalls::useProgramObject(program_);
    for (GngUniform& u : uniforms_)
        u.apply();
    needsApply_ = false;
}

// A false return can leave the program partly replaced, since the old shaders are dropped before
// the new ones are read. The counts are checked before the loops: 1000 shaders are refused unless
// 4000 bytes are left.
bool GngProgram::read(GngObjectIO& io)
{
    uint8_t embeddedFlag = 0;
    uint16_t shaderCount = 0;
    if (!io.readU8(embeddedFlag) || !io.readU16(shaderCount) || !io.canRead(shaderCount, minShaderRecord))
        return false;
    embedded = embeddedFlag != 0;
    shaders_.clear();
    for (uint16_t i = 0; i < shaderCount; ++i) {
        BtkRefPtr<GngShader> shader = new GngShader();
        if (!shader->read(io, embedded))
            return false;
        shaders_.push_back(shader);
    }
    uint16_t uniformCount = 0;
    if (!io.readU16(uniformCount) || !io.canRead(uniformCount, minUniformRecord))
        return false;
    uniforms_.assign(uniformCount, GngUniform());
    for (GngUniform& u : uniforms_) {
        // The new uniforms start without an owner, and the vector keeps its size through the loop,
        // so the pointers can be set here.
        u.program = this;
        if (!u.read(io))
            return false;
    }
    needsLink_ = true;
    linkFailed_ = false;
    return true;
}

// Same order as read. The embedded flag comes first because the form of the shader records depends
// on it.
bool GngProgram::write(GngObjectIO& io)
{
    io.writeU8(embedded ? 1 : 0);
    io.writeU16(uint16_t(shaders_.size()));
    for (const auto& shader : shaders_)
        shader->write(io, embedded);
    io.writeU16(uint16_t(uniforms_.size()));
    for (const GngUniform& u : uniforms_)
        u.write(io);
    return true;
}
