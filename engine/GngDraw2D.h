// Flat shapes drawn with immediate-mode GL in the current 2D coordinates (the overlay's
// pixels, y up): ellipses, circles, rings, compass sectors and rounded rectangles for the
// HUD, menus, instruments and the map. Each call issues its own begin/end pairs.
#pragma once

// Triangle fan: the centre, then n points (n >= 2) from angle 0 round to 2 pi again.
void drawFilledEllipse(float cx, float cy, float rx, float ry, int n);
// Line loop of n points at angles i 2 pi / n, i = 1 .. n.
void drawEllipse(float cx, float cy, float rx, float ry, int n);
void drawCircle(float cx, float cy, float r, int n);
// Triangle strip of a ring of outer radius r and width w in n steps.
void drawRing(float cx, float cy, float r, float w, int n);
// Triangle fan of the centre and one point per degree g from centre - halfWidth to
// centre + halfWidth (degrees clockwise from the bottom: angle 270 - g from +x).
void drawSector(float cx, float cy, float rx, float ry, double centre, double halfWidth);
// A w x h rectangle about (cx, cy), widened by r on the sides whose bits are set (1 top,
// 2 right, 4 bottom, 8 left) with quarter discs at corners between two set sides.
void drawRoundedRect(float cx, float cy, float w, float h, float r, int sides);
// The outline of a w x h rectangle widened by r on all sides, with rounded corners.
void drawRoundedRectOutline(float cx, float cy, float w, float h, float r);

// The window position (pixels, y up) of the origin of a column-major modelview under the
// current projection, and the current viewport; false when it lies behind the eye, where
// the division would mirror it into view. Labels over 3D points are drawn from it.
bool projectOrigin(const float modelview[16], float& x, float& y, int viewport[4]);
