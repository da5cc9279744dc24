/*
 * Breaks flat shapes into GL primitives and feeds them vertex by vertex to a drawing target. The
 * forms without a target all end at one shared immediate target, which passes the calls on to GL.
 * Curves are sampled through ellipsePoint, with angles in radians counter-clockwise from +x. No
 * shape sets a colour or texturing, so both are whatever the target was last given. projectOrigin
 * stands apart: it draws nothing and reads the viewport and projection back from GL.
 */
#include "engine/GngDraw2D.h"

#include "engine/GngFont.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"

#include <cmath>

namespace {

// Straight to GL: shapes in immediate mode, colour and texturing through the state cache
// when there is one.
class ImmediateTarget : public GngDraw2DTarget
{
public:
    void setColor(const GngVec4f& colour) override
    {
        if (GngStateManager* manager = GngStateManager::current())
            manager->setColor(colour);
        else
            GngGLCalls::color4fv(colour.data());
    }
    void texturing(bool on) override
    {
        // With a manager unit 0 is selected first; without one the switch acts on whichever unit
        // is active in GL.
        GngStateManager* manager = GngStateManager::current();
        if (!manager) {
            on ? GngGLCalls::enable(GL_TEXTURE_2D) : GngGLCalls::disable(GL_TEXTURE_2D);
            return;
        }
        manager->selectUnit(0);
        if (on)
            manager->enableTexMode(GL_TEXTURE_2D, 0);
        else
            manager->disableTexMode(GL_TEXTURE_2D, 0);
    }
    void polygonMode(GLenum mode) override { GngGLCalls::polygonMode(GL_FRONT_AND_BACK, mode); }
    void begin(GLenum mode) override { GngGLCalls::begin(mode); }
    void vertex(float x, float y) override { GngGLCalls::vertex2f(x, y); }
    void end() override { GngGLCalls::end(); }
    void text(GngFont& font, float x, float y, const char* text) override { font.drawText(x, y, text); }
};

// The angle is the ellipse's parameter, not the direction seen from the centre, unless rx equals
// ry. The sum is formed in double and rounded to float once.
void ellipsePoint(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, double angle)
{
    target.vertex(float(cx + rx * std::cos(angle)), float(cy + ry * std::sin(angle)));
}

// The 11 points of a quarter circle of radius r about (x, y) from the start angle.
void quarter(GngDraw2DTarget& target, float x, float y, float r, double start)
{
    // Ten steps of pi / 20 (9 degrees) make 90 degrees; i = 10 is included so that the arc ends
    // exactly where a neighbouring edge or arc begins.
    for (int i = 0; i <= 10; ++i)
        ellipsePoint(target, x, y, r, r, start + i * M_PI / 20);
}

// Gives only the four vertices, so the caller must have begun GL_QUADS and can put several quads
// into one begin/end pair.
void quad(GngDraw2DTarget& target, float left, float bottom, float right, float top)
{
    target.vertex(left, bottom);
    target.vertex(right, bottom);
    target.vertex(right, top);
    target.vertex(left, top);
}

void corner(GngDraw2DTarget& target, float x, float y, float r, double start)
{
    target.begin(GL_TRIANGLE_FAN);
    target.vertex(x, y);
    quarter(target, x, y, r, start);
    target.end();
}

} // namespace

GngDraw2DTarget& GngDraw2DTarget::immediate()
{
    // Holds no state of its own, so all callers can share the one instance.
    static ImmediateTarget target;
    return target;
}

void drawFilledEllipse(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, int n)
{
    // One point would make the divisor n - 1 zero.
    if (n < 2)
        return;
    target.begin(GL_TRIANGLE_FAN);
    target.vertex(cx, cy);
    // The last point repeats the first to close the fan: n = 5 gives 0, 90, 180, 270 and 360
    // degrees, thus four triangles.
    for (int i = 0; i < n; ++i)
        ellipsePoint(target, cx, cy, rx, ry, i * 2 * M_PI / (n - 1));
    target.end();
}

void drawEllipse(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, int n)
{
    target.begin(GL_LINE_LOOP);
    // Here the loop closes itself, so no point is repeated: n = 4 gives 90, 180, 270 and 360
    // degrees.
    for (int i = 1; i <= n; ++i)
        ellipsePoint(target, cx, cy, rx, ry, i * 2 * M_PI / n);
    target.end();
}

void drawRing(GngDraw2DTarget& target, float cx, float cy, float r, float w, int n)
{
    target.begin(GL_TRIANGLE_STRIP);
    // Inner and outer points alternate, starting with the pair at angle 0. Step n comes back to
    // that pair and closes the ring: n = 4 gives 10 vertices and 8 triangles.
    target.vertex(cx + r - w, cy);
    target.vertex(cx + r, cy);
    for (int i = 1; i <= n; ++i) {
        double angle = i * 2 * M_PI / n;
        ellipsePoint(target, cx, cy, r - w, r - w, angle);
        ellipsePoint(target, cx, cy, r, r, angle);
    }
    target.end();
}

// For centre 90 and halfWidth 15 there are 30 steps, so g runs from 75 to 105 in 31 points, at
// angles 195 down to 165 degrees. The 1e-9 keeps a width that rounding left just under a whole
// number from losing its last step.
void drawSector(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, double centre, double halfWidth)
{
    target.begin(GL_TRIANGLE_FAN);
    target.vertex(cx, cy);
    // Whole degrees from the start, so the last step lands on the end without drift.
    int steps = int(std::floor(2 * halfWidth + 1e-9));
    for (int k = 0; k <= steps; ++k) {
        double g = centre - halfWidth + k;
        ellipsePoint(target, cx, cy, rx, ry, (270.0 - g) * M_PI / 180.0);
    }
    target.end();
}

void drawFilledRect(GngDraw2DTarget& target, float left, float bottom, float right, float top)
{
    target.begin(GL_QUADS);
    quad(target, left, bottom, right, top);
    target.end();
}

void drawRoundedRect(GngDraw2DTarget& target, float cx, float cy, float w, float h, float r, int sides)
{
    float left = cx - w / 2, right = cx + w / 2, bottom = cy - h / 2, top = cy + h / 2;
    // The middle and the side strips share one GL_QUADS pair; the corner fans need their own and
    // follow after end. The strips leave the corner squares open: w = 100, h = 20, r = 5 with
    // sides 15 covers 110 x 30, and sides 3 adds the top and right strips and only the top right
    // disc.
    target.begin(GL_QUADS);
    quad(target, left, bottom, right, top);
    if (sides & 1)
        quad(target, left, top, right, top + r);
    if (sides & 4)
        quad(target, left, bottom - r, right, bottom);
    if (sides & 8)
        quad(target, left - r, bottom, left, top);
    if (sides & 2)
        quad(target, right, bottom, right + r, top);
    target.end();
    if ((sides & 1) && (sides & 2))
        corner(target, right, top, r, 0);
    if ((sides & 1) && (sides & 8))
        corner(target, left, top, r, M_PI / 2);
    if ((sides & 4) && (sides & 8))
        corner(target, left, bottom, r, M_PI);
    if ((sides & 4) && (sides & 2))
        corner(target, right, bottom, r, 3 * M_PI / 2);
}

void drawRoundedRectOutline(GngDraw2DTarget& target, float cx, float cy, float w, float h, float r)
{
    float left = cx - w / 2, right = cx + w / 2, bottom = cy - h / 2, top = cy + h / 2;
    // Four separate edges, each r outside the inner rectangle and as long as its side; the arcs
    // below fill the gaps.
    target.begin(GL_LINES);
    target.vertex(right, top + r);
    target.vertex(left, top + r);
    target.vertex(left, bottom - r);
    target.vertex(right, bottom - r);
    target.vertex(left - r, top);
    target.vertex(left - r, bottom);
    target.vertex(right + r, bottom);
    target.vertex(right + r, top);
    target.end();
    // Each arc starts at the end of one edge and stops at the end of the next: the first runs from
    // (right + r, top) to (right, top + r).
    const struct { float x, y; double start; } corners[] = {
        {right, top, 0}, {left, top, M_PI / 2}, {left, bottom, M_PI}, {right, bottom, 3 * M_PI / 2}};
    for (const auto& c : corners) {
        target.begin(GL_LINE_STRIP);
        quarter(target, c.x, c.y, r, c.start);
        target.end();
    }
}

void drawFilledEllipse(float cx, float cy, float rx, float ry, int n)
{
    drawFilledEllipse(GngDraw2DTarget::immediate(), cx, cy, rx, ry, n);
}

void drawEllipse(float cx, float cy, float rx, float ry, int n)
{
    drawEllipse(GngDraw2DTarget::immediate(), cx, cy, rx, ry, n);
}

void drawCircle(float cx, float cy, float r, int n)
{
    drawEllipse(cx, cy, r, r, n);
}

void drawRing(float cx, float cy, float r, float w, int n)
{
    drawRing(GngDraw2DTarget::immediate(), cx, cy, r, w, n);
}

void drawSector(float cx, float cy, float rx, float ry, double centre, double halfWidth)
{
    drawSector(GngDraw2DTarget::immediate(), cx, cy, rx, ry, centre, halfWidth);
}

void drawRoundedRect(float cx, float cy, float w, float h, float r, int sides)
{
    drawRoundedRect(GngDraw2DTarget::immediate(), cx, cy, w, h, r, sides);
}

void drawRoundedRectOutline(float cx, float cy, float w, float h, float r)
{
    drawRoundedRectOutline(GngDraw2DTarget::immediate(), cx, cy, w, h, r);
}

bool projectOrigin(const float modelview[16], float& x, float& y, int viewport[4])
{
    GLint view[4] = {0, 0, 0, 0};
    GLfloat projection[16];
    GngGLCalls::getIntegerv(GL_VIEWPORT, view);
    GngGLCalls::getFloatv(GL_PROJECTION_MATRIX, projection);
    // Filled before the test below, so the caller gets the viewport even when the result is false;
    // x and y are then left unchanged.
    for (int i = 0; i < 4; ++i)
        viewport[i] = view[i];
    const float* mv = modelview;
    // The modelview applied to (0, 0, 0, 1) is just its translation column.
    const float eye[4] = {mv[12], mv[13], mv[14], 1.0f};
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                    projection[12 + row] * eye[3];
    if (clip[3] <= 0.0f)
        return false;
    // Maps -1 .. 1 to 0 .. width, counted from the viewport's left edge: 0 in a viewport 800 wide
    // gives 400. Nothing is clamped, so points beside the view give values outside that range.
    x = (clip[0] / clip[3] + 1.0f) * float(view[2]) / 2.0f;
    y = (clip[1] / clip[3] + 1.0f) * float(view[3]) / 2.0f;
    return true;
}
