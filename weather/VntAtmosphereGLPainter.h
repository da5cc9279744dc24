// Draws the atmosphere's fog and debug shapes into the current OpenGL context. Lives in
// vt_weather_draw, apart from the GL-free weather library that the server and tests link.
// Vertices are turned into earth-centred axes relative to the eye here, so the renderer's
// modelview (eye-relative earth-centred to view) applies unchanged.
#pragma once

#include "weather/VntAtmospherePainter.h"

class VntAtmosphereGLPainter : public VntAtmospherePainter
{
public:
    void setFog(float density) override;
    void drawLocalShape(const BtkVec3d& origin, double latitude, double longitude, const float* rgba,
                        const VntLocalShape& shape) override;
};
