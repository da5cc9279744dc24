/*
 * Probes the current OpenGL context once and keeps the result in one shared capability record.
 * Vendor, version and limits are read first, then the extension string is matched against a table
 * that ties each extension name to a flag. Flags and version decide which entry points are looked
 * up through Qt into a table keyed by GL name, and a few of those are then copied, typed, into the
 * access layer's own pointers. All GL queries go through that access layer, so a recorder can see
 * them or hold them back.
 */
#include "engine/GngGL.h"

#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"

#include <QOpenGLContext>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <map>
#include <string>

GngGLCaps GngGL::caps_;

namespace {

// A function-local static is built on first use, so the table is ready whichever caller comes
// first, even during static initialisation.
std::map<std::string, GngGLProcs::Function>& procTable()
{
    static std::map<std::string, GngGLProcs::Function> table;
    return table;
}

const char* glString(GLenum name)
{
    // Gives an empty string instead of null, which lets callers pass the result straight to strstr
    // and strchr.
    return GngGLCalls::getString(name);
}

// One row of the capability table. The flag is a pointer to member, so a single loop can set or
// log every capability; supporting another extension takes a new flag and a new row.
struct TestedExtension
{
    const char* name;
    const char* label;
    bool GngGLCaps::*flag;
};

const TestedExtension testedExtensions[] = {
    {"GL_EXT_texture_filter_anisotropic", "GL_EXT_texture_filter_anisotropic..: ", &GngGLCaps::anisotropicFilter},
    {"GL_EXT_packed_pixels", "GL_EXT_packed_pixels...............: ", &GngGLCaps::packedPixels},
    {"GL_SGIS_generate_mipmap", "GL_SGIS_generate_mipmap............: ", &GngGLCaps::generateMipmap},
    {"GL_ARB_multitexture", "GL_ARB_multitexture................: ", &GngGLCaps::multitexture},
    {"GL_ARB_texture_non_power_of_two", "GL_ARB_texture_non_power_of_two....: ", &GngGLCaps::textureNonPowerOfTwo},
    {"GL_ARB_texture_rectangle", "GL_ARB_texture_rectangle...........: ", &GngGLCaps::textureRectangle},
    {"GL_ARB_vertex_buffer_object", "GL_ARB_vertex_buffer_object........: ", &GngGLCaps::vertexBufferObject},
    {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_object..........: ", &GngGLCaps::framebufferObject},
    {"GL_EXT_framebuffer_multisample", "GL_EXT_framebuffer_multisample.....: ", &GngGLCaps::framebufferMultisample},
    {"GL_ARB_texture_cube_map", "Cube maps..........................: ", &GngGLCaps::cubeMap},
    {"GL_ARB_texture_compression", "Texture Compression................: ", &GngGLCaps::textureCompression},
    {"GL_EXT_texture_compression_s3tc", "Texture Compression S3TC...........: ", &GngGLCaps::textureCompressionS3TC},
    {"GL_ARB_shader_objects", "Shader objects.....................: ", &GngGLCaps::shaderObjects},
    {"GL_ARB_vertex_program", "ARB_vertex_program.................: ", &GngGLCaps::vertexProgram},
    {"GL_EXT_geometry_shader4", "GL_EXT_geometry_shader4............: ", &GngGLCaps::geometryShader4},
    {"GL_EXT_texture_array", "EXT_texture_array..................: ", &GngGLCaps::textureArray},
    {"GL_NVX_gpu_memory_info", "NVX_gpu_memory_info................: ", &GngGLCaps::gpuMemoryInfo},
    {"GL_ARB_sync", "ARB_sync...........................: ", &GngGLCaps::sync},
    {"GL_ARB_timer_query", "ARB_timer_query....................: ", &GngGLCaps::timerQuery},
};

// Looks each name up in the current context and stores the result, null included. Without a
// context every name is stored as null, which get reports just like a name that was never fetched.
// Fetching a name twice simply overwrites its entry.
void fetch(std::initializer_list<const char*> names)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    for (const char* name : names)
        GngGLProcs::set(name, context ? reinterpret_cast<GngGLProcs::Function>(context->getProcAddress(name)) : nullptr);
}

bool atLeast(const GngGLCaps& caps, int major, int minor)
{
    // A higher major version wins whatever the minor: 3.0 satisfies 2.1, while 2.0 does not.
    return caps.versionMajor > major || (caps.versionMajor == major && caps.versionMinor >= minor);
}

void readVendorAndVersion(GngGLCaps& caps)
{
    const char* vendor = glString(GL_VENDOR);
    // The first match decides; with no match the vendor keeps its value, 0 by default.
    if (std::strstr(vendor, "NVIDIA")) {
        caps.vendor = 1;
        logDebug() << "Found NVIDIA adapter";
    } else if (std::strstr(vendor, "ATI Technologies")) {
        caps.vendor = 2;
        logDebug() << "Found ATI adapter";
    } else if (std::strstr(vendor, "Intel")) {
        caps.vendor = 3;
        logDebug() << "Found Intel adapter";
    }
    caps.softwareRenderer = GngGL::isSoftwareRendererName(glString(GL_RENDERER));
    // When a recorder holds the queries back, these limits keep the values they had.
    GngGLCalls::getIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    GngGLCalls::getIntegerv(GL_MAX_3D_TEXTURE_SIZE, &caps.max3DTextureSize);
    GngGLCalls::getIntegerv(GL_MAX_TEXTURE_UNITS, &caps.maxTextureUnits);
    const char* version = glString(GL_VERSION);
    const char* dot = std::strchr(version, '.');
    // Takes the one digit on each side of the first dot, so "4.6.0" gives 4 and 6. The tests keep
    // dot[-1] and dot[1] inside the text; a string without such a dot leaves the version
    // unchanged, and atLeast then works with 0.0 by default.
    if (dot && dot > version && dot[1] != 0) {
        caps.versionMajor = dot[-1] - '0';
        caps.versionMinor = dot[1] - '0';
    }
    logDebug() << "Found OpenGL Version " << caps.versionMajor << "." << caps.versionMinor;
}

// Logs one line per table row and completes the record on the way: the anisotropy limit and the
// pbuffer flag are set here, so this is more than output. The extension flags have to be set
// before it runs.
void logCapabilities(GngGLCaps& caps)
{
    logInfo() << "Max texture size: " << caps.maxTextureSize << ", 3D textures: " << caps.max3DTextureSize;
    logInfo() << "# texture units: " << caps.maxTextureUnits;
    logInfo() << "Extensions:";
    for (const TestedExtension& e : testedExtensions) {
        logInfo() << e.label << (caps.*e.flag ? "true" : "false");
        // The limit is asked for only when the extension is there, since the enum belongs to it;
        // otherwise maxAnisotropy stays at its default of 1.
        if (e.flag == &GngGLCaps::anisotropicFilter && caps.anisotropicFilter) {
            GngGLCalls::getFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisotropy);
            logInfo() << "Max anisotropic filter.............: " << caps.maxAnisotropy;
        }
    }
    caps.pbuffer = GngGL::isWglExtensionSupported("WGL_ARB_pbuffer");
    logInfo() << "WGL_ARB_pbuffer....................: " << (caps.pbuffer ? "true" : "false");
}

// Fetches only what the flags or the version promise, because a non-null address from the context
// does not prove that the function is supported. It therefore needs both the version and the
// extension flags already filled in.
void fetchEntryPoints(const GngGLCaps& caps)
{
    if (caps.multitexture) {
        logDebug() << "Multitexture getProcAddress";
        fetch({"glMultiTexCoord2f", "glMultiTexCoord3f", "glMultiTexCoord4fv", "glActiveTexture",
               "glClientActiveTexture"});
        logInfo() << " - ok";
    }
    if (caps.textureCompression) {
        logDebug() << "Texture compression getProcAddress";
        fetch({"glCompressedTexImage2D", "glCompressedTexImage3D", "glCompressedTexSubImage2D", "glTexImage3D"});
    }
    if (caps.vertexBufferObject) {
        logDebug() << "VBO getProcAddress";
        // Both ARB and core names are fetched, as a driver may offer either; wireAccessLayer
        // chooses between them.
        fetch({"glGenBuffersARB", "glGenBuffers", "glBindBufferARB", "glBindBuffer", "glBufferDataARB",
               "glBufferData", "glBufferSubData", "glDeleteBuffersARB", "glDeleteBuffers", "glDrawRangeElements"});
    }
    if (caps.framebufferObject)
        fetch({"glGenRenderbuffersEXT", "glGenFramebuffersEXT", "glDeleteRenderbuffersEXT",
               "glDeleteFramebuffersEXT", "glBindRenderbufferEXT", "glBindFramebufferEXT", "glGenerateMipmapEXT",
               "glFramebufferTexture2DEXT", "glRenderbufferStorageEXT", "glFramebufferRenderbufferEXT",
               "glCheckFramebufferStatusEXT"});
    if (caps.framebufferMultisample)
        fetch({"glRenderbufferStorageMultisampleEXT", "glBlitFramebufferEXT"});
    if (caps.shaderObjects)
        fetch({"glCreateShaderObjectARB", "glShaderSourceARB", "glCompileShaderARB", "glGetInfoLogARB",
               "glDeleteObjectARB", "glCreateProgramObjectARB", "glAttachObjectARB", "glLinkProgramARB",
               "glUseProgramObjectARB"});
    if (caps.vertexProgram)
        fetch({"glBindProgramARB", "glGenProgramsARB", "glDeleteProgramsARB", "glProgramStringARB",
               "glGetUniformLocationARB", "glUniform1fARB", "glUniform2fARB", "glUniform3fARB", "glUniform4fARB",
               "glUniform1iARB", "glUniform2iARB", "glUniform3iARB", "glUniform4iARB"});
    if (caps.geometryShader4)
        fetch({"glProgramParameteriEXT", "glFramebufferTextureEXT", "glFramebufferTextureLayerEXT",
               "glFramebufferTextureFaceEXT"});
    // The geometry shader group above may have fetched this one already.
    if (caps.textureArray && !GngGLProcs::get("glFramebufferTextureLayerEXT"))
        fetch({"glFramebufferTextureLayerEXT"});
    if (caps.sync)
        fetch({"glGetInteger64v"});
    if (caps.timerQuery)
        fetch({"glGetQueryObjectui64v"});
    if (atLeast(caps, 1, 4))
        fetch({"glBlendFuncSeparate"});
    // glBindBuffer may be fetched again here; the same name just gets its entry rewritten.
    if (atLeast(caps, 1, 5))
        fetch({"glBindBuffer", "glGenQueries", "glDeleteQueries", "glIsQuery", "glBeginQuery", "glEndQuery",
               "glGetQueryiv", "glGetQueryObjectiv", "glGetQueryObjectuiv"});
    if (atLeast(caps, 2, 0))
        fetch({"glUniform1i", "glUniform2i", "glUniform3i", "glUniform4i", "glUniform1f", "glUniform2f",
               "glUniform3f", "glUniform4f", "glDrawBuffers", "glBlendEquationSeparate", "glVertexAttribPointer",
               "glGetAttribLocation", "glEnableVertexAttribArray", "glDisableVertexAttribArray"});
    if (atLeast(caps, 2, 1))
        fetch({"glUniformMatrix4fv"});
}

// The typed entry points the access layer calls.
void wireAccessLayer()
{
    // Copies pointers out of the table, so it has to run after fetchEntryPoints. Later changes to
    // the table, clear included, do not reach these copies.
    GngGLCalls::EntryPoints& points = GngGLCalls::entryPoints();
    points.activeTexture = reinterpret_cast<decltype(points.activeTexture)>(GngGLProcs::get("glActiveTexture"));
    points.clientActiveTexture =
        reinterpret_cast<decltype(points.clientActiveTexture)>(GngGLProcs::get("glClientActiveTexture"));
    // Prefers the core name and falls back to the ARB one. If neither was found the pointer is
    // null, and the access layer skips the call.
    auto pick = [](const char* core, const char* arb) {
        GngGLProcs::Function f = GngGLProcs::get(core);
        return f ? f : GngGLProcs::get(arb);
    };
    points.genBuffers = reinterpret_cast<decltype(points.genBuffers)>(pick("glGenBuffers", "glGenBuffersARB"));
    points.deleteBuffers =
        reinterpret_cast<decltype(points.deleteBuffers)>(pick("glDeleteBuffers", "glDeleteBuffersARB"));
    points.bindBuffer = reinterpret_cast<decltype(points.bindBuffer)>(pick("glBindBuffer", "glBindBufferARB"));
    points.bufferData = reinterpret_cast<decltype(points.bufferData)>(pick("glBufferData", "glBufferDataARB"));
}

} // namespace

GngGLProcs::Function GngGLProcs::get(const char* name)
{
    // Uses find rather than operator[], which would add an empty entry for each unknown name asked
    // for.
    auto found = procTable().find(name);
    return found == procTable().end() ? nullptr : found->second;
}

void GngGLProcs::set(const char* name, Function function)
{
    procTable()[name] = function;
}

void GngGLProcs::clear()
{
    procTable().clear();
}

bool GngGL::isSoftwareRendererName(const char* renderer)
{
    // Not "LLVM" alone: hardware drivers name the LLVM that compiles their shaders.
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

bool GngGL::isExtensionInString(const char* extensions, const char* name)
{
    // A name with a space could match across two neighbouring entries, and an empty one would
    // match anywhere, so both are refused.
    if (!extensions || !name || !*name || std::strchr(name, ' '))
        return false;
    size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search resumes one character on. Looking
    // for "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by '3'
    // and fails; the second ends the string and counts.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        // The test for the start of the string comes first, so at[-1] is never read before it.
        bool startsWord = at == extensions || at[-1] == ' ';
        bool endsWord = at[length] == ' ' || at[length] == 0;
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool GngGL::isExtensionSupported(const char* name)
{
    return isExtensionInString(glString(GL_EXTENSIONS), name);
}

bool GngGL::isWglExtensionSupported(const char*)
{
    return false;
}

bool GngGL::initExtensions()
{
    logDebug() << "GngGL::initExtensions()";
    if (caps_.initialized)
        return true;
    // The order matters: version and flags steer the fetching, and the fetched pointers feed the
    // access layer. The initialized flag is set last, once the record is complete.
    readVendorAndVersion(caps_);
    const char* extensions = glString(GL_EXTENSIONS);
    for (const TestedExtension& e : testedExtensions)
        caps_.*e.flag = isExtensionInString(extensions, e.name);
    logCapabilities(caps_);
    fetchEntryPoints(caps_);
    wireAccessLayer();
    caps_.initialized = true;
    logDebug() << "GngGL init done";
    return true;
}
