// The parameters of one GL light: position in eye coordinates (w 0 = directional) and
// the three colours. The state cache re-sends a light only when it is marked changed.
#pragma once

#include "base/BtkObject.h"
#include "engine/GngVec4f.h"

class GngLight : public BtkObject
{
public:
    // Sends the light as GL light number index with an identity modelview.
    void apply(int index);

    GngVec4f position{0, 0, 1, 0};
    GngVec4f ambient{0.2f, 0.2f, 0.2f, 1.0f};
    GngVec4f diffuse{1, 1, 1, 1};
    GngVec4f specular{1, 1, 1, 1};
    bool changed = true;
};
