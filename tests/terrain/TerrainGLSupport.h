// What the terrain's GL tests share: a camera straight above a ground point, an east wind
// for the windsocks, and one small GL context per test program.
#pragma once

#include "base/BtkLayerWind.h"
#include "base/BtkMath.h"
#include "base/BtkSimContext.h"
#include "base/BtkVec3f.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "support/GlTestContext.h"
#include "terrain/GgTerrain.h"

#include <cmath>
#include <memory>

namespace terrain_gl {

constexpr double earthRadius = 6378000.0; // m, the sphere the fixtures' grids lie on

// A camera `height` m straight above the ground point (lat, lon), north up on the screen;
// the render origin and the terrain's eye point set to match.
inline BtkRefPtr<GngCamera> cameraAbove(double lat, double lon, double height, int width, int heightPx)
{
    double la = lat * M_PI / 180, lo = lon * M_PI / 180;
    BtkVec3d ground(earthRadius * std::cos(la) * std::cos(lo), earthRadius * std::cos(la) * std::sin(lo),
                    earthRadius * std::sin(la));
    BtkVec3d upward = ground * (1.0 / ground.length());
    Btk::renderOrigin = ground;
    GgTerrain::eyePoint = ground + upward * height;
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, width, heightPx);
    camera->setPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
    BtkVec3d north(-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la));
    camera->lookAt(BtkVec3f(float(upward.x * height), float(upward.y * height), float(upward.z * height)),
                   BtkVec3f(0, 0, 0), BtkVec3f(float(north.x), float(north.y), float(north.z)));
    return camera;
}

// An 8 m/s wind from the east for the windsocks, installed as the simulation context
// while it lives.
class EastWind : public BtkNullSimContext, public BtkLayerWind
{
public:
    EastWind() { BtkSimContext::install(this); }
    ~EastWind() override { BtkSimContext::install(nullptr); }
    bool hasApplication() const override { return true; }
    BtkLayerWind* layerWind() const override { return const_cast<EastWind*>(this); }
    double frameTime() const override { return 0.1; }
    void getLayerWind(double, BtkVec3d& vector, float& strength) override
    {
        vector = BtkVec3d(0, 8, 0);
        strength = 8.0f;
    }
};

// One 16 x 16 context for the whole test program, with the extensions read.
struct SharedGl
{
    SharedGl()
    {
        context = std::make_unique<GlTestContext>(16, 16);
        if (context->valid())
            GngGL::initExtensions();
    }
    std::unique_ptr<GlTestContext> context;
};

inline SharedGl& gl()
{
    static SharedGl instance;
    return instance;
}

} // namespace terrain_gl
