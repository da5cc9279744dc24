// A far cloud as one camera sees it: a texture into which the cloud's particles were
// rendered for that view, and the camera-facing quad that shows it. Kept until the view
// has turned by more than the tolerance, its resolution level has moved by two or more,
// or the cloud's opacity changed.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngMatrix.h"
#include "engine/GngTexture.h"
#include "base/BtkVec3f.h"

#include <cstdint>

struct VntCloudImpostor
{
    // Orientation of the quad: columns right, up, towards the eye (cloud frame).
    GngMatrix matrix;
    // Unit vector from the cloud's origin towards the eye at the last rendering.
    BtkVec3f viewDirection;
    int32_t level = 0;    // resolution level of the last rendering
    float halfSize = 0;   // m, half the quad's edge
    // A GngFBOTexture2 when rendered into a frame buffer object, else a GngTexture2D
    // filled by copying; empty until the first rendering.
    BtkRefPtr<GngTexture> texture;
    // Texture rectangle s0, t0, s1, t1 outside which every texel is clear: the quad covers
    // only it, so that the clear rest costs no fragments. The whole texture when new.
    float crop[4] = {0, 0, 1, 1};
    bool dirty = false;
};
