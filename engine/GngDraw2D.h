// Flat shapes in the current 2D coordinates (the overlay's pixels, y up): ellipses,
// circles, rings, compass sectors and rounded rectangles for the HUD, menus, instruments
// and the map. Each shape goes to a drawing target: straight to GL in immediate mode (the
// forms without a target, each its own begin/end pairs), or into a batch that draws a
// whole frame's shapes and texts with a few array draws (GngDraw2DBatch).
#pragma once

#include "engine/GngVec4f.h"

#include <GL/gl.h>

class GngFont;

class GngDraw2DTarget
{
public:
    virtual ~GngDraw2DTarget() = default;

    // The colour of what follows, also between begin and end.
    virtual void setColor(const GngVec4f& colour) = 0;
    // 2D texturing on unit 0 for the shapes and texts that follow. A batch ignores it: it
    // draws texts textured and shapes untextured whatever was asked.
    virtual void texturing(bool on) = 0;
    // GL_FILL, or GL_LINE for the outlines of the polygons that follow (both faces).
    virtual void polygonMode(GLenum mode) = 0;
    // One primitive: GL_TRIANGLES, GL_QUADS, GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP, GL_LINES,
    // GL_LINE_STRIP or GL_LINE_LOOP.
    virtual void begin(GLenum mode) = 0;
    virtual void vertex(float x, float y) = 0;
    virtual void end() = 0;
    // The text with the left end of its baseline at (x, y), in the colour.
    virtual void text(GngFont& font, float x, float y, const char* text) = 0;
    // Draws what the target holds, before someone draws straight to GL.
    virtual void flush() {}

    // Straight to GL, through the current state manager for colour and texturing.
    static GngDraw2DTarget& immediate();
};

// One quad from (left, bottom) to (right, top), counter-clockwise.
void drawFilledRect(GngDraw2DTarget& target, float left, float bottom, float right, float top);
// Triangle fan: the centre, then n points (n >= 2) from angle 0 round to 2 pi again.
void drawFilledEllipse(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, int n);
// Line loop of n points at angles i 2 pi / n, i = 1 .. n.
void drawEllipse(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, int n);
// Triangle strip of a ring of outer radius r and width w in n steps.
void drawRing(GngDraw2DTarget& target, float cx, float cy, float r, float w, int n);
// Triangle fan of the centre and one point per degree g from centre - halfWidth to
// centre + halfWidth (degrees clockwise from the bottom: angle 270 - g from +x).
void drawSector(GngDraw2DTarget& target, float cx, float cy, float rx, float ry, double centre, double halfWidth);
// A w x h rectangle about (cx, cy), widened by r on the sides whose bits are set (1 top,
// 2 right, 4 bottom, 8 left) with quarter discs at corners between two set sides.
void drawRoundedRect(GngDraw2DTarget& target, float cx, float cy, float w, float h, float r, int sides);
// The outline of a w x h rectangle widened by r on all sides, with rounded corners.
void drawRoundedRectOutline(GngDraw2DTarget& target, float cx, float cy, float w, float h, float r);

// The same shapes straight to GL.
void drawFilledEllipse(float cx, float cy, float rx, float ry, int n);
void drawEllipse(float cx, float cy, float rx, float ry, int n);
void drawCircle(float cx, float cy, float r, int n);
void drawRing(float cx, float cy, float r, float w, int n);
void drawSector(float cx, float cy, float rx, float ry, double centre, double halfWidth);
void drawRoundedRect(float cx, float cy, float w, float h, float r, int sides);
void drawRoundedRectOutline(float cx, float cy, float w, float h, float r);

// The window position (pixels, y up) of the origin of a column-major modelview under the
// current projection, and the current viewport; false when it lies behind the eye, where
// the division would mirror it into view. Labels over 3D points are drawn from it.
bool projectOrigin(const float modelview[16], float& x, float& y, int viewport[4]);
