#include "aircraft/VntParticleSystem.h"

#include <algorithm>

VntParticleSystem::VntParticleSystem(GngScene* scene) : GngRenderNode(scene) {}

void VntParticleSystem::emit(int n, const BtkVec3d& p1, const BtkVec3d&, const BtkVec3d& v)
{
    for (int i = 0; i < n; ++i) {
        VntParticle particle;
        const BtkVec3d relative = p1 - origin;
        particle.position[0] = float(relative.x);
        particle.position[1] = float(relative.y);
        particle.position[2] = float(relative.z);
        particle.velocity[0] = float(v.x);
        particle.velocity[1] = float(v.y);
        particle.velocity[2] = float(v.z);
        particle.life = maxLife;
        particles.push_back(particle);
    }
}

void VntParticleSystem::update(double dt)
{
    for (auto& particle : particles)
        particle.age += float(dt);
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const VntParticle& p) { return p.age >= p.life; }),
                    particles.end());
}

void VntParticleSystem::draw(GngCamera*, const GngMatrix&) {}

void VntParticleSystem::computeBound()
{
    bound.radius = 10000.0f;
    boundDirty = false;
}
