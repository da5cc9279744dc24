/*
 * Sends material colours and shininess to GL for the faces chosen by flag bits, and reads and
 * writes them. The colour classes differ only in type, GL parameter and default colour, so they
 * share one apply(), read() and write(); shininess repeats the pattern with single floats.
 */
#include "engine/GngMaterialAttribute.h"

#include "engine/GngGLCalls.h"
#include "engine/GngObjectIO.h"

uint16_t GngFaces::fromGL(uint32_t glFace)
{
    switch (glFace) {
    case GL_FRONT:
        return front;
    case GL_BACK:
        return back;
    case GL_FRONT_AND_BACK:
        return both;
    default:
        return 0;
    }
}

// The type comes from the derived class, and both sides start with the same colour.
GngMaterialAttribute::GngMaterialAttribute(uint32_t type, uint32_t glParameter, const GngVec4f& colour)
    : frontColour(colour), backColour(colour), parameter_(glParameter)
{
    setType(type);
}

// These defaults equal GL's own initial material values.
GngAmbient::GngAmbient() : GngMaterialAttribute(typeId(), GL_AMBIENT, {0.2f, 0.2f, 0.2f, 1.0f}) {}
GngDiffuse::GngDiffuse() : GngMaterialAttribute(typeId(), GL_DIFFUSE, {0.8f, 0.8f, 0.8f, 1.0f}) {}
GngSpecular::GngSpecular() : GngMaterialAttribute(typeId(), GL_SPECULAR, {0.0f, 0.0f, 0.0f, 1.0f}) {}
GngEmission::GngEmission() : GngMaterialAttribute(typeId(), GL_EMISSION, {0.0f, 0.0f, 0.0f, 1.0f}) {}

void GngMaterialAttribute::apply()
{
    // The combined bit wins over the other two and uses the front colour alone; backColour counts
    // only when the back bit is set without it. Flags 3 (front and back bits) send two separate
    // colours.
    if (faces & GngFaces::both) {
        GngGLCalls::materialfv(GL_FRONT_AND_BACK, parameter_, frontColour.data());
        return;
    }
    if (faces & GngFaces::front)
        GngGLCalls::materialfv(GL_FRONT, parameter_, frontColour.data());
    if (faces & GngFaces::back)
        GngGLCalls::materialfv(GL_BACK, parameter_, backColour.data());
}

namespace {
bool readColour(GngObjectIO& io, GngVec4f& colour)
{
    for (int i = 0; i < 4; ++i)
        if (!io.readF32(colour[i]))
            return false;
    return true;
}

void writeColour(GngObjectIO& io, const GngVec4f& colour)
{
    for (int i = 0; i < 4; ++i)
        io.writeF32(colour[i]);
}
} // namespace

bool GngMaterialAttribute::read(GngObjectIO& io)
{
    uint32_t storedFaces = 0;
    if (!io.readU32(storedFaces) || !readColour(io, frontColour) || !readColour(io, backColour))
        return false;
    // Flags take 32 bits in the file but 16 in memory, so the upper half is dropped. They are
    // assigned only after both colours were read; a failed read can still leave colours partly
    // replaced.
    faces = uint16_t(storedFaces & 0xffff);
    return true;
}

bool GngMaterialAttribute::write(GngObjectIO& io)
{
    io.writeU32(faces);
    writeColour(io, frontColour);
    writeColour(io, backColour);
    return true;
}

void GngShininess::apply()
{
    // As with the colours, the combined bit takes the front value and ignores back.
    if (faces & GngFaces::both) {
        GngGLCalls::materialf(GL_FRONT_AND_BACK, GL_SHININESS, front);
        return;
    }
    if (faces & GngFaces::front)
        GngGLCalls::materialf(GL_FRONT, GL_SHININESS, front);
    if (faces & GngFaces::back)
        GngGLCalls::materialf(GL_BACK, GL_SHININESS, back);
}

bool GngShininess::read(GngObjectIO& io)
{
    uint32_t storedFaces = 0;
    if (!io.readU32(storedFaces) || !io.readF32(front) || !io.readF32(back))
        return false;
    faces = uint16_t(storedFaces & 0xffff);
    return true;
}

bool GngShininess::write(GngObjectIO& io)
{
    io.writeU32(faces);
    io.writeF32(front);
    io.writeF32(back);
    return true;
}
