/*
 * Draws a glider silhouette from three constant half outlines. drawGliderIcon sets up a matrix for
 * place, size and heading, then hands each table to drawHalves, which emits it once as stored and
 * once mirrored. The caller's matrix is back in force afterwards.
 */
#include "simui/widgets/VntGliderIcon.h"

#include "engine/GngGL2DCalls.h"

#include <cstddef>

namespace {

struct Point
{
    float x, y;
};

// Left halves of the outline, in half spans, nose towards -y; each is drawn as a strip at
// (x, -y) and mirrored, in reverse order, at (-x, -y).
const Point wing[] = {{-1.0007f, -0.024f}, {-0.9998f, 0.0089f}, {-0.6707f, -0.0727f}, {-0.6707f, 0.008f},
                      {-0.3389f, -0.098f}, {-0.3407f, 0.0089f}, {-0.06f, -0.1098f},   {-0.05f, 0.01f}};
const Point tailPlane[] = {{-0.21f, 0.52f}, {-0.21f, 0.56f}, {-0.0162f, 0.4887f}, {-0.0002f, 0.5696f}, {0.0f, 0.49f}};
const Point fuselage[] = {{0.0f, -0.3956f}, {-0.0262f, -0.3509f}, {0.0f, -0.32f},     {-0.05f, -0.22f},
                          {0.0f, -0.22f},   {-0.06f, -0.11f},     {0.0f, -0.11f},     {-0.05f, 0.01f},
                          {0.0f, 0.01f},    {-0.0322f, 0.1689f},  {0.0f, 0.17f},      {-0.0178f, 0.4896f},
                          {0.0f, 0.49f}};

template <size_t N>
void drawHalves(const Point (&points)[N])
{
    GngGLCalls::begin(GL_TRIANGLE_STRIP);
    for (size_t i = 0; i < N; ++i)
        GngGLCalls::vertex2f(points[i].x, -points[i].y);
    GngGLCalls::end();
    GngGLCalls::begin(GL_TRIANGLE_STRIP);
    // The test runs before the decrement, so the unsigned i goes from N - 1 down to 0 without
    // wrapping.
    for (size_t i = N; i-- > 0;)
        GngGLCalls::vertex2f(-points[i].x, -points[i].y);
    GngGLCalls::end();
}

} // namespace

void drawGliderIcon(float x, float y, float width, float height, float heading)
{
    GngGLCalls::pushMatrix();
    GngGLCalls::translatef(x, y, 0);
    GngGLCalls::scalef(width, height, 1);
    // Vertices meet these calls last first: turned, stretched along the caller's axes, then moved.
    // The axis along -z makes heading 90 swing the nose from +y to +x.
    GngGLCalls::rotatef(heading, 0, 0, -1);
    drawHalves(wing);
    drawHalves(tailPlane);
    drawHalves(fuselage);
    GngGLCalls::popMatrix();
}
