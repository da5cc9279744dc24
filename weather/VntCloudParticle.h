// One particle of a cloud: a camera-facing textured quad around a point of the cloud's
// north-east-down frame, coloured by the heights of its lower and upper edges and lit by
// the sun. quad() computes the four corners of the triangle strip q1, q2, q3, q4 that
// the renderer draws.
#pragma once

#include "weather/VntCloudColorTable.h"
#include "base/BtkVec3f.h"

#include <cstdint>

// The four corners of a particle's strip: positions in the cloud's frame, colours
// premultiplied by the particle's alpha, texture coordinates in the sprite atlas.
struct VntCloudQuad
{
    BtkVec3f position[4];
    float colour[4][4];
    float texCoord[4][2];
};

struct VntCloudParticle
{
    VntCloudParticle() = default;
    VntCloudParticle(const BtkVec3f& centre, float halfEdge, int16_t cell)
        : position(centre), size(halfEdge), sprite(cell)
    {
    }

    // right and up: the quad's axes in the cloud's frame (unit); sun: unit vector towards
    // the sun in the same frame.
    void quad(const BtkVec3f& right, const BtkVec3f& up, const VntCloudColorTable& table, const BtkVec3f& sun,
              VntCloudQuad& out) const;

    BtkVec3f position;      // m, centre in the cloud's frame
    BtkVec3f viewDirection; // last eye-to-particle direction of close-range drawing
    float size = 0;         // m, half the quad's edge
    float alpha = 1;        // below 1 while the cloud fades
    int16_t sprite = 0;     // atlas cell 0..15, row by row
    float depth = 0;        // m along the view direction, for the sort

    static constexpr int atlasColumns = 4;
    static constexpr float cellSize = 0.25f; // texture units
};
