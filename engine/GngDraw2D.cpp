#include "engine/GngDraw2D.h"

#include "engine/GngGL2DCalls.h"
#include "engine/GngGLCalls.h"

#include <cmath>

namespace {

void ellipsePoint(float cx, float cy, float rx, float ry, double angle)
{
    GngGLCalls::vertex2f(float(cx + rx * std::cos(angle)), float(cy + ry * std::sin(angle)));
}

// The 11 points of a quarter circle of radius r about (x, y) from the start angle.
void quarter(float x, float y, float r, double start)
{
    for (int i = 0; i <= 10; ++i)
        ellipsePoint(x, y, r, r, start + i * M_PI / 20);
}

void quad(float left, float bottom, float right, float top)
{
    GngGLCalls::vertex2f(left, bottom);
    GngGLCalls::vertex2f(right, bottom);
    GngGLCalls::vertex2f(right, top);
    GngGLCalls::vertex2f(left, top);
}

void corner(float x, float y, float r, double start)
{
    GngGLCalls::begin(GL_TRIANGLE_FAN);
    GngGLCalls::vertex2f(x, y);
    quarter(x, y, r, start);
    GngGLCalls::end();
}

} // namespace

void drawFilledEllipse(float cx, float cy, float rx, float ry, int n)
{
    if (n < 2)
        return;
    GngGLCalls::begin(GL_TRIANGLE_FAN);
    GngGLCalls::vertex2f(cx, cy);
    for (int i = 0; i < n; ++i)
        ellipsePoint(cx, cy, rx, ry, i * 2 * M_PI / (n - 1));
    GngGLCalls::end();
}

void drawEllipse(float cx, float cy, float rx, float ry, int n)
{
    GngGLCalls::begin(GL_LINE_LOOP);
    for (int i = 1; i <= n; ++i)
        ellipsePoint(cx, cy, rx, ry, i * 2 * M_PI / n);
    GngGLCalls::end();
}

void drawCircle(float cx, float cy, float r, int n)
{
    drawEllipse(cx, cy, r, r, n);
}

void drawRing(float cx, float cy, float r, float w, int n)
{
    GngGLCalls::begin(GL_TRIANGLE_STRIP);
    GngGLCalls::vertex2f(cx + r - w, cy);
    GngGLCalls::vertex2f(cx + r, cy);
    for (int i = 1; i <= n; ++i) {
        double angle = i * 2 * M_PI / n;
        ellipsePoint(cx, cy, r - w, r - w, angle);
        ellipsePoint(cx, cy, r, r, angle);
    }
    GngGLCalls::end();
}

void drawSector(float cx, float cy, float rx, float ry, double centre, double halfWidth)
{
    GngGLCalls::begin(GL_TRIANGLE_FAN);
    GngGLCalls::vertex2f(cx, cy);
    // Whole degrees from the start, so the last step lands on the end without drift.
    int steps = int(std::floor(2 * halfWidth + 1e-9));
    for (int k = 0; k <= steps; ++k) {
        double g = centre - halfWidth + k;
        ellipsePoint(cx, cy, rx, ry, (270.0 - g) * M_PI / 180.0);
    }
    GngGLCalls::end();
}

void drawRoundedRect(float cx, float cy, float w, float h, float r, int sides)
{
    float left = cx - w / 2, right = cx + w / 2, bottom = cy - h / 2, top = cy + h / 2;
    GngGLCalls::begin(GL_QUADS);
    quad(left, bottom, right, top);
    if (sides & 1)
        quad(left, top, right, top + r);
    if (sides & 4)
        quad(left, bottom - r, right, bottom);
    if (sides & 8)
        quad(left - r, bottom, left, top);
    if (sides & 2)
        quad(right, bottom, right + r, top);
    GngGLCalls::end();
    if ((sides & 1) && (sides & 2))
        corner(right, top, r, 0);
    if ((sides & 1) && (sides & 8))
        corner(left, top, r, M_PI / 2);
    if ((sides & 4) && (sides & 8))
        corner(left, bottom, r, M_PI);
    if ((sides & 4) && (sides & 2))
        corner(right, bottom, r, 3 * M_PI / 2);
}

void drawRoundedRectOutline(float cx, float cy, float w, float h, float r)
{
    float left = cx - w / 2, right = cx + w / 2, bottom = cy - h / 2, top = cy + h / 2;
    GngGLCalls::begin(GL_LINES);
    GngGLCalls::vertex2f(right, top + r);
    GngGLCalls::vertex2f(left, top + r);
    GngGLCalls::vertex2f(left, bottom - r);
    GngGLCalls::vertex2f(right, bottom - r);
    GngGLCalls::vertex2f(left - r, top);
    GngGLCalls::vertex2f(left - r, bottom);
    GngGLCalls::vertex2f(right + r, bottom);
    GngGLCalls::vertex2f(right + r, top);
    GngGLCalls::end();
    const struct { float x, y; double start; } corners[] = {
        {right, top, 0}, {left, top, M_PI / 2}, {left, bottom, M_PI}, {right, bottom, 3 * M_PI / 2}};
    for (const auto& c : corners) {
        GngGLCalls::begin(GL_LINE_STRIP);
        quarter(c.x, c.y, r, c.start);
        GngGLCalls::end();
    }
}

bool projectOrigin(const float modelview[16], float& x, float& y, int viewport[4])
{
    GLint view[4] = {0, 0, 0, 0};
    GLfloat projection[16];
    GngGLCalls::getIntegerv(GL_VIEWPORT, view);
    GngGLCalls::getFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 4; ++i)
        viewport[i] = view[i];
    const float* mv = modelview;
    const float eye[4] = {mv[12], mv[13], mv[14], 1.0f};
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                    projection[12 + row] * eye[3];
    if (clip[3] <= 0.0f)
        return false;
    x = (clip[0] / clip[3] + 1.0f) * float(view[2]) / 2.0f;
    y = (clip[1] / clip[3] + 1.0f) * float(view[3]) / 2.0f;
    return true;
}
