// Base of every engine object that carries a type identifier and can be stored in a GNG2
// model file. A class's identifier is its parent's with one more bit, so
// (mask & type) == mask tells whether an object is of a class or derived from it.
#pragma once

#include "base/BtkObject.h"

#include <cstdint>

class GngObjectIO;

namespace GngTypeId {
constexpr uint32_t Object = 0x1;
constexpr uint32_t Node = 0x3;
constexpr uint32_t Group = 0x10003;
constexpr uint32_t Transform = 0x30003;
constexpr uint32_t AnimationNode = 0x830003;
constexpr uint32_t LinearControl = 0x870003;
constexpr uint32_t LinearControlOld = 0x70003;
constexpr uint32_t QuaternionAnim = 0x1830003;
constexpr uint32_t TranslateAnim = 0x2830003;
constexpr uint32_t LODGroup = 0x90003;
constexpr uint32_t VertexArrayGroup = 0x210003;
constexpr uint32_t RenderNode = 0x1003;
constexpr uint32_t IndexRender = 0x5003;
constexpr uint32_t LightSource = 0x8001;
constexpr uint32_t State = 0x9;
constexpr uint32_t StateAttribute = 0x11;
constexpr uint32_t MaterialAttribute = 0x1011;
constexpr uint32_t Ambient = 0x5011;
constexpr uint32_t Diffuse = 0x9011;
constexpr uint32_t Specular = 0x11011;
constexpr uint32_t Emission = 0x21011;
constexpr uint32_t Shininess = 0x40011;
constexpr uint32_t ColorAttribute = 0x2011;
constexpr uint32_t BlendFunc = 0x80011;
constexpr uint32_t AlphaFunc = 0x100011;
constexpr uint32_t DepthMask = 0x800011;
constexpr uint32_t Program = 0x4000011;
constexpr uint32_t TextureAttribute = 0x21;
constexpr uint32_t Texture = 0x1021;
constexpr uint32_t Texture2D = 0x5021;
constexpr uint32_t CubeMap = 0x11021;
constexpr uint32_t TextureEnv = 0x40021;
constexpr uint32_t TextureGen = 0x20021;
constexpr uint32_t VertexArray = 0x41;
constexpr uint32_t VertexArray3f = 0x1041;
constexpr uint32_t NormalArray = 0x81;
constexpr uint32_t NormalArray3f = 0x1081;
constexpr uint32_t ColorArray = 0x101;
constexpr uint32_t ColorArray4ub = 0x1101;
constexpr uint32_t TexCoordArray = 0x201;
constexpr uint32_t TexCoordArray2f = 0x1201;
constexpr uint32_t IndexArray = 0x401;
constexpr uint32_t IndexArray16 = 0x1401;
constexpr uint32_t IndexArray32 = 0x2401;

// True when type is the class of mask or derived from it.
constexpr bool isA(uint32_t type, uint32_t mask) { return (type & mask) == mask; }
} // namespace GngTypeId

class GngObject : public BtkObject
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::Object; }

    GngObject() = default;
    GngObject(const GngObject& other) : BtkObject(other), type_(other.type_) {}
    GngObject& operator=(const GngObject&) = delete;

    uint32_t type() const { return type_; }
    bool isA(uint32_t mask) const { return GngTypeId::isA(type_, mask); }

    // The object's GNG2 record; false unless a class has one.
    virtual bool read(GngObjectIO& io);
    virtual bool write(GngObjectIO& io);

protected:
    // Each constructor stores its own class's identifier.
    void setType(uint32_t type) { type_ = type; }

private:
    uint32_t type_ = GngTypeId::Object;
};
