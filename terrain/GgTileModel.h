// A fixed object of the scenery (hangar, mast, windsock) placed by a tile-model list:
// one per model id in its terrain area, however many tiles name it, drawn at most once
// per frame. Factories decide the class: the simulator installs one whose models
// animate windsocks (VntTileModel).
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngMatrix.h"
#include "engine/GngNode.h"

#include <cstdint>

class GngCamera;

class GgTileModel : public BtkObject
{
public:
    GgTileModel(const BtkVec3d& position, GngNode* node);
    ~GgTileModel() override;

    // Draws the model translated by (position - origin); nothing when it was drawn in
    // this frame already. origin is the render origin (earth-centred, m).
    virtual void render(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame);
    // The same placement into a shadow map, in opaque white.
    virtual void renderShadow(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame);

    BtkVec3d position; // earth-centred, m
    BtkRefPtr<GngNode> node;
    // Where the list put it: degrees, and m above the sphere or, with relGnd, above the
    // ground, which GgTerrain::seatTileModel finds as the terrain's levels arrive.
    double latitude = 0, longitude = 0, altitude = 0;
    bool relGnd = false;
    int32_t lastFrame = 0; // set by the tile after it has drawn its models

protected:
    // Pushes the GL modelview translated to the model and returns the matching matrix.
    GngMatrix beginPlacement(const GngMatrix& modelview, const BtkVec3d& origin) const;
    void drawNode(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin);
};

class GgTileModelFactory : public BtkObject
{
public:
    ~GgTileModelFactory() override;
    virtual BtkRefPtr<GgTileModel> create(const BtkVec3d& position, GngNode* node);
};

// Uniform in [a, b] from the process-wide generator.
float randomRange(float a, float b);
