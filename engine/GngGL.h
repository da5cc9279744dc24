// The engine's view of the OpenGL implementation: vendor, version, limits, the tested
// extensions and their entry points, filled once per process by initExtensions with a
// context current and logged as a capability table. The WGL pieces have no counterpart
// here: their tests answer false and there are no pbuffers.
#pragma once

#include <string>

struct GngGLCaps
{
    bool initialized = false;
    int vendor = 0; // 0 other, 1 NVIDIA, 2 ATI, 3 Intel
    int versionMajor = 0, versionMinor = 0;
    int maxTextureSize = 0, max3DTextureSize = 0, maxTextureUnits = 0;
    float maxAnisotropy = 1.0f; // no anisotropic filtering: one sample
    bool anisotropicFilter = false, packedPixels = false, generateMipmap = false, multitexture = false;
    bool textureNonPowerOfTwo = false, textureRectangle = false, vertexBufferObject = false;
    bool framebufferObject = false, framebufferMultisample = false, cubeMap = false;
    bool textureCompression = false, textureCompressionS3TC = false, shaderObjects = false;
    bool vertexProgram = false, geometryShader4 = false, textureArray = false, gpuMemoryInfo = false;
    bool sync = false, timerQuery = false, pbuffer = false;
    bool softwareRenderer = false; // Mesa's rasterisers on the CPU
    float anisotropyLevel = 1.0f; // what new textures get
};

// The extension entry points, by GL name, resolved from the current Qt context.
class GngGLProcs
{
public:
    using Function = void (*)();
    // The pointer fetched for name, or null (also for names never fetched).
    static Function get(const char* name);
    static void set(const char* name, Function function);
    static void clear();
};

class GngGL
{
public:
    // Once per process with a context current; later calls only log their first line.
    static bool initExtensions();

    // Whole-word search of name in the current context's extension string.
    static bool isExtensionSupported(const char* name);
    // The same over a given string (the rule itself).
    static bool isExtensionInString(const char* extensions, const char* name);
    // Whether a GL_RENDERER string names one of Mesa's rasterisers that run on the CPU.
    static bool isSoftwareRendererName(const char* renderer);
    // No WGL on this platform: always false.
    static bool isWglExtensionSupported(const char* name);

    static int maxTextureSize() { return caps_.maxTextureSize; }
    static int maxTextureUnits() { return caps_.maxTextureUnits; }
    static bool hasAnisotropicFilter() { return caps_.anisotropicFilter; }
    static bool hasPackedPixels() { return caps_.packedPixels; }
    static bool hasGenerateMipmap() { return caps_.generateMipmap; }
    static bool hasTextureNonPowerOfTwo() { return caps_.textureNonPowerOfTwo; }
    static bool hasVertexBufferObject() { return caps_.vertexBufferObject; }
    static bool hasFramebufferObject() { return caps_.framebufferObject; }
    static bool hasFramebufferMultisample() { return caps_.framebufferMultisample; }
    static bool hasShaderObjects() { return caps_.shaderObjects; }
    static bool hasVertexProgram() { return caps_.vertexProgram; }
    static bool hasCubeMap() { return caps_.cubeMap; }
    static bool hasTextureCompression() { return caps_.textureCompression; }
    static bool hasTextureCompressionS3TC() { return caps_.textureCompressionS3TC; }
    static float maxAnisotropy() { return caps_.maxAnisotropy; }
    static bool isInitialized() { return caps_.initialized; }
    static float anisotropyLevel() { return caps_.anisotropyLevel; }
    static void setAnisotropyLevel(float level) { caps_.anisotropyLevel = level; }
    static int versionMajor() { return caps_.versionMajor; }
    static int versionMinor() { return caps_.versionMinor; }
    static int vendor() { return caps_.vendor; }
    static bool isSoftwareRenderer() { return caps_.softwareRenderer; }

    // The whole record, for tests that stand in for a GL implementation.
    static GngGLCaps& caps() { return caps_; }

private:
    static GngGLCaps caps_;
};
