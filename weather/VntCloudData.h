// What a cumulus cloud is, apart from how it is drawn: its particles, the colour table
// copied from its model, the heights of its lowest and highest particle edges and its
// opacity, with the view-dependent work that needs no GL (which particles show and how
// transparent, their depth order, the camera-facing basis, the inside veil's alpha and the
// impostor resolution level). The scene-graph cloud (VntCloud) derives from it; the
// atmosphere reaches its clouds only through this part.
#pragma once

#include "weather/VntCloudColorTable.h"
#include "weather/VntCloudParticle.h"
#include "base/BtkVec3f.h"

#include <vector>

class VntCloudData
{
public:
    VntCloudData() = default;
    virtual ~VntCloudData();
    VntCloudData(const VntCloudData&) = delete;
    VntCloudData& operator=(const VntCloudData&) = delete;

    // Forces (or cancels) a new rendering of every impostor; the drawing form keeps them.
    virtual void setImpostorsDirty(bool flag);
    // Sets the opacity (0..1) and flags the impostors when it changed.
    void setOpacity(float value);

    // Appends the particle and widens bottom and top by its edges.
    void addParticle(const VntCloudParticle& particle);
    // Largest particle distance from the origin plus its size (m); 0 without particles.
    float boundRadius() const;

    // Which particles an eye at `eye` (cloud frame, m) sees looking along `view` (unit),
    // for a cloud of bound radius `radius`: each gets its fade alpha and its depth, those
    // with depth below `minDepthPerSize` x size + `minDepth` are left out, and out holds
    // the rest farthest first. Returns out's size.
    size_t sortParticles(const BtkVec3f& eye, const BtkVec3f& view, float radius, float minDepthPerSize,
                         float minDepth, std::vector<VntCloudParticle*>& out);
    // Alpha of the grey veil over the view of an eye inside the bound (0 outside it).
    float veilAlpha(const BtkVec3f& eye, float radius) const;

    // The camera-facing axes for a view direction (unit): right = direction x up-axis,
    // up = right x direction. Straight up or down, where that cross product vanishes, north
    // takes the up-axis's place so that the quads keep their size.
    static void facingBasis(const BtkVec3f& direction, BtkVec3f& right, BtkVec3f& up);
    // Impostor resolution level: floor(log2(D)) for D = trunc(2 x viewport x r / d) with
    // the larger viewport side in pixels; 0 when D <= 1.
    static int impostorLevel(int viewportMax, float radius, float distance);

    std::vector<VntCloudParticle> particles;
    VntCloudColorTable colorTable;
    float bottom = 99999.0f; // m above the origin, lowest particle edge
    float top = -99999.0f;   // m above the origin, highest particle edge
    float opacity = 1.0f;    // 0 hides the cloud; below 1 it shrinks towards its centre
};
