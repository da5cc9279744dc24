#include "weather/VntAtmosphereGLPainter.h"

#include "engine/GngGLCalls.h"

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
        vertices_.clear();
        for (const BtkVec3d& p : points) {
            const BtkVec3d v = origin + north * p.x + east * p.y + down * p.z;
            vertices_.push_back(float(v.x));
            vertices_.push_back(float(v.y));
            vertices_.push_back(float(v.z));
        }
        GngGLCalls::vertexPointer(3, GL_FLOAT, 0, vertices_.data());
        GngGLCalls::drawArrays(mode, 0, GLsizei(points.size()));
    };
    GngGLCalls::color4fv(rgba);
    GngGLCalls::enableClientState(GL_VERTEX_ARRAY);
    for (const std::vector<BtkVec3d>& strip : shape.strips)
        draw(strip, GL_TRIANGLE_STRIP);
    draw(shape.triangles, GL_TRIANGLES);
    GngGLCalls::disableClientState(GL_VERTEX_ARRAY);
}
