// The particles of one cloud drawn in one go: their quads gathered into vertex, colour and
// texture-coordinate arrays and drawn with a single call through the GL state cache.
// Reused from cloud to cloud, so that drawing allocates nothing once it has grown.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngColorArray.h"
#include "engine/GngTexCoordArray.h"
#include "engine/GngVertexArray.h"
#include "weather/VntCloudParticle.h"

class VntCloudQuads
{
public:
    VntCloudQuads();

    void clear() { count_ = 0; }
    // Appends one particle's strip q1, q2, q3, q4 as a quad.
    void add(const VntCloudQuad& quad);
    // Draws what was added (GL_QUADS) with the current state; nothing when empty.
    void draw();

    size_t quadCount() const { return count_; }

private:
    BtkRefPtr<GngVertexArray3f> vertices_;
    BtkRefPtr<GngColorArray4ub> colours_;
    BtkRefPtr<GngTexCoordArray2f> texCoords_;
    size_t count_ = 0;
};
