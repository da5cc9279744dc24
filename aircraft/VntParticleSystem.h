// The water-ballast spray: particles emitted along the outlet's path while water flows,
// kept relative to an earth-centred origin, aging and fading. This first form keeps the
// particle list and the origin; the motion, fading and drawing fill it in.
#pragma once

#include "base/BtkVec3d.h"
#include "engine/GngRenderNode.h"

#include <vector>

struct VntParticle
{
    float position[3] = {0, 0, 0}; // m, from the system's origin
    float velocity[3] = {0, 0, 0}; // m/s
    float age = 0.0f, life = 0.0f; // s
    float alpha = 1.0f;
    float size = 0.1f;      // m, half the side of the drawn square
    float fallSpeed = 0.0f; // m/s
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

    std::vector<VntParticle> particles;
    BtkVec3d origin; // m, earth-centred
    bool on = false; // the aircraft has added it to the scene
    float maxLife = 20.0f; // s
};
