// The spray particles' emission, motion and fading, and the sprite's falloff.
#include "aircraft/VntParticleSystem.h"
#include "base/BtkRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const BtkVec3d origin(6378000.0, 0.0, 0.0); // on the equator: down is -x

} // namespace

TEST(ParticleSystem, EmitsBetweenThePointsAboutTheBaseVelocity)
{
    // A fixed seed makes the random scatter the same on every run.
    Btk::srand(7);
    VntParticleSystem spray(nullptr);
    spray.origin = origin;
    spray.emit(0, origin, origin, BtkVec3d());
    EXPECT_TRUE(spray.particles.empty());
    // Particle positions are relative to the origin: the two ends lie at y = 0 and y = 10, and the
    // bounds below allow 0.1 m of scatter about that line.
    spray.emit(200, origin + BtkVec3d(0, 0, 0), origin + BtkVec3d(0, 10, 0), BtkVec3d(30, 0, 0));
    ASSERT_EQ(spray.particles.size(), 200u);
    for (const VntParticle& p : spray.particles) {
        EXPECT_GE(p.position[1], -0.1f);
        EXPECT_LE(p.position[1], 10.1f);
        EXPECT_LE(std::fabs(p.position[0]), 0.1f);
        EXPECT_NEAR(p.velocity[0], 30.0f, 1.0f);
        EXPECT_GE(p.size, 0.1f);
        EXPECT_LE(p.size, 0.35f);
        EXPECT_LE(p.life, 20.0f);
        EXPECT_EQ(p.alpha, 1.0f);
        EXPECT_EQ(p.fallSpeed, 0.0f);
    }
}

TEST(ParticleSystem, ParticleSlowsFallsGrowsAndFadesOverItsLife)
{
    VntParticleSystem spray(nullptr);
    spray.origin = origin;
    VntParticle p;
    p.velocity[1] = 10.0f;
    p.life = 10.0f;
    p.size = 0.2f;
    spray.particles.push_back(p);
    const double dt = 0.01;
    spray.update(dt);
    const VntParticle& q = spray.particles.front();
    // One step uses up 0.01 s of 10 s, a share of 0.001, so alpha drops at once from the emitted 1
    // to 0.4 * 0.999^3 = 0.3988.
    EXPECT_NEAR(q.alpha, 0.4 * std::pow(1.0 - 0.001, 3), 1e-6);
    EXPECT_NEAR(q.size, 0.21f, 1e-6);
    // The slowing is applied before the move: 9.99 m/s for 0.01 s gives 0.0999 m, not 0.1.
    EXPECT_NEAR(q.position[1], 10.0 * (1.0 - 0.001) * dt, 1e-6);
    EXPECT_NEAR(q.fallSpeed, 9.80665 * dt, 1e-5);

    double previousY = q.position[1], speedAt5 = 0;
    // 998 more steps bring the age to 9.99 s, one step short of the particle's life.
    for (int i = 1; i < 999; ++i) {
        spray.update(dt);
        const VntParticle& r = spray.particles.front();
        if (i == 499) // age 5 s: half the emission speed
            speedAt5 = (r.position[1] - previousY) / dt;
        previousY = r.position[1];
    }
    EXPECT_NEAR(speedAt5, 5.0, 0.05);
    const VntParticle& old = spray.particles.front();
    // The fall speed has levelled off at 4.43 m/s; unlimited, 9.99 s of gravity would give about
    // 98 m/s.
    EXPECT_NEAR(old.fallSpeed, std::sqrt(2.0 * 9.80665), 1e-3);
    EXPECT_LT(old.position[0], -35.0f); // fallen towards the earth's centre
    EXPECT_NEAR(old.size, 0.2 + 9.99, 1e-3);
    EXPECT_LT(old.alpha, 1e-8f);
    spray.update(0.02); // past its life
    EXPECT_TRUE(spray.particles.empty());
    spray.update(0.02); // an empty list stays empty
    EXPECT_TRUE(spray.particles.empty());
}

TEST(ParticleSystem, ZeroOriginMovesParticlesWithoutFalling)
{
    VntParticleSystem spray(nullptr);
    VntParticle p;
    p.velocity[2] = 1.0f;
    p.life = 5.0f;
    spray.particles.push_back(p);
    spray.update(0.1);
    spray.update(0.1);
    const VntParticle& q = spray.particles.front();
    // A zero origin gives no direction for down, and dividing it by its own length would make the
    // position NaN.
    EXPECT_TRUE(std::isfinite(q.position[0]));
    EXPECT_EQ(q.position[0], 0.0f);
    EXPECT_GT(q.position[2], 0.0f);
}

TEST(ParticleTexture, AlphaIsFullInTheCentreAndZeroAtTheCorners)
{
    // At a corner q is 2, where the polynomial below would rise again to 1/9, so alpha must be cut
    // to zero beyond the rim.
    EXPECT_EQ(VntParticleTexture::alphaAt(0, 0, 33, 33), 0);
    EXPECT_EQ(VntParticleTexture::alphaAt(32, 32, 33, 33), 0);
    EXPECT_EQ(VntParticleTexture::alphaAt(0, 32, 32, 32), 0);
    EXPECT_EQ(VntParticleTexture::alphaAt(16, 16, 33, 33), 255);
    // Half way out (q = 0.25): 255 (1 - 22/36 + 17/144 - 4/576), truncated.
    EXPECT_EQ(VntParticleTexture::alphaAt(24, 16, 33, 33), 127);
    EXPECT_EQ(VntParticleTexture::alphaAt(32, 16, 33, 33), 0); // on the rim
}
