#include "weather/VntAtmosphereGLPainter.h"

#include "engine/GngGLCalls.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "engine/GngVec4f.h"

#include <cmath>

void VntAtmosphereGLPainter::setFog(float density)
{
    // Fog has no road through the engine's call layer yet.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glHint(GL_FOG_HINT, GL_FASTEST);
    glFogf(GL_FOG_DENSITY, density);
}

void VntAtmosphereGLPainter::drawLocalShape(const BtkVec3d& origin, double latitude, double longitude,
                                            const float* rgba, const VntLocalShape& shape)
{
    const double lat = latitude * M_PI / 180.0, lon = longitude * M_PI / 180.0;
    const double sinLat = std::sin(lat), cosLat = std::cos(lat), sinLon = std::sin(lon), cosLon = std::cos(lon);
    // North, east and down of the local frame in earth-centred axes.
    const BtkVec3d north(-sinLat * cosLon, -sinLat * sinLon, cosLat);
    const BtkVec3d east(-sinLon, cosLon, 0.0);
    const BtkVec3d down(-cosLat * cosLon, -cosLat * sinLon, -sinLat);
    auto draw = [&](const std::vector<BtkVec3d>& points, GLenum mode) {
        if (points.empty())
            return;
        GngGLCalls::begin(mode);
        for (const BtkVec3d& p : points) {
            const BtkVec3d v = origin + north * p.x + east * p.y + down * p.z;
            GngGLCalls::vertex3d(v.x, v.y, v.z);
        }
        GngGLCalls::end();
    };
    // Immediate mode and the colour through the state cache, as the other debug shapes
    // draw: client arrays would read a vertex buffer left bound and leave the cache wrong
    // about the colour, and the rest of the frame with it.
    if (GngStateManager* manager = GngStateManager::current())
        manager->setColor(GngVec4f(rgba[0], rgba[1], rgba[2], rgba[3]));
    else
        GngGLCalls::color4fv(rgba);
    for (const std::vector<BtkVec3d>& strip : shape.strips)
        draw(strip, GL_TRIANGLE_STRIP);
    draw(shape.triangles, GL_TRIANGLES);
}
