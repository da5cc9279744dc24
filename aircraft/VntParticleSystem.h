// The water-ballast spray: particles emitted along the outlet's path while water flows,
// kept relative to an earth-centred origin. Each moves with its emission velocity fading
// to nothing over its life, falls at a drag-limited speed, grows and fades out; each is
// drawn as a camera-facing square with the shared soft round sprite.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngRenderNode.h"
#include "engine/GngTexture2D.h"

#include <vector>

class GngTextureManager;

struct VntParticle
{
    float position[3] = {0, 0, 0}; // m, from the system's origin
    float velocity[3] = {0, 0, 0}; // m/s, given at emission
    float age = 0.0f, life = 0.0f; // s
    float alpha = 1.0f;
    float size = 0.1f;      // m, half the side of the drawn square
    float fallSpeed = 0.0f; // m/s
};

// The soft round sprite every particle is drawn with: white, its alpha falling smoothly
// from 255 in the centre to 0 at the rim. One shared instance per flight.
class VntParticleTexture : public GngTexture2D
{
public:
    VntParticleTexture(GngTextureManager* manager, int width, int height);

    // Makes (or remakes) the shared texture and uploads it; needs a current GL context.
    static VntParticleTexture* create(GngTextureManager* manager, int width, int height);
    static VntParticleTexture* get();
    static void release();

    // Alpha of texel (column j, row i) of a w x h sprite.
    static uint8_t alphaAt(int j, int i, int w, int h);
};

class VntParticleSystem : public GngRenderNode
{
public:
    explicit VntParticleSystem(GngScene* scene);

    // n particles between the earth-centred points p1 and p2, base velocity v (m/s).
    void emit(int n, const BtkVec3d& p1, const BtkVec3d& p2, const BtkVec3d& v);
    void update(double dt);
    void draw(GngCamera* camera, const GngMatrix& modelview) override;
    void computeBound() override;
    void setupState();

    std::vector<VntParticle> particles;
    BtkVec3d origin; // m, earth-centred
    bool on = false; // the aircraft has added it to the scene
    float maxLife = 20.0f; // s
    float growth = 1.0f;   // m/s, of the size
};
