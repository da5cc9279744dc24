// One uniform variable of a GLSL program: its name and one to four float or integer
// values, sent when changed the next time its program is applied.
//
// Uniform record: type u32 (1 integer, 2 float) | name | count u16 | count x 4 bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GngObjectIO;
class GngProgram;

class GngUniform
{
public:
    enum Type { NONE = 0, INT = 1, FLOAT = 2 };

    // Type FLOAT (INT); the values grow with zeros to at least n, never shrink.
    void setFloatSize(size_t n);
    void setIntSize(size_t n);
    // Stores the values and marks them changed.
    void setFloats(const std::vector<float>& values);
    void setInts(const std::vector<int32_t>& values);

    // Sends changed values to the program's uniform; false when there is nothing to send
    // to (no type, a name the program lacks) or more than four values.
    bool apply();

    bool read(GngObjectIO& io);
    bool write(GngObjectIO& io) const;

    GngProgram* program = nullptr;
    std::string name;
    int32_t type = NONE;
    bool changed = false;
    std::vector<float> floats;
    std::vector<int32_t> ints;
};
