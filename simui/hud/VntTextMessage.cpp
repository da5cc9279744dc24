/*
 * Measures a line of text when it is stored, then paints it on a rounded box at the current
 * position. The size from setText feeds both draw and drawCentred, so new text must go through
 * setText or the box keeps its old size.
 */
#include "simui/hud/VntTextMessage.h"

#include "engine/GngDraw2D.h"
#include "simui/widgets/VntWidget.h"

#include <cmath>
#include <cstdio>

// The cast truncates to whole milliseconds: 2.5 s gives 2500. Seconds must not be negative, as
// converting such a value to unsigned is undefined.
VntTextMessage::VntTextMessage(const std::string& messageText, int messagePriority, double seconds, GngFont* textFont)
    : VntHudMessage(messageText, seconds, messagePriority), font(textFont),
      displayTime(uint32_t(seconds * 1000.0))
{
    setText(messageText);
}

VntTextMessage::~VntTextMessage() = default;

void VntTextMessage::setText(const std::string& newText)
{
    text = newText;
    // Every text is measured, so a message given a longer text later gets a box that fits.
    width = height = 0;
    float lowerX, lowerY, upperX, upperY;
    if (font && font->loaded() && font->getBoundingBox(text.c_str(), lowerX, lowerY, upperX, upperY)) {
        width = int(upperX - lowerX);
        height = int(upperY - lowerY);
    }
    std::fprintf(stderr, "w = %d, h = %d\n", width, height);
}

namespace {

// Quarter disc of radius r about the corner, from angle a0 over a quarter turn.
void fillCorner(GngDraw2DTarget& target, float cx, float cy, float r, double a0)
{
    target.begin(GL_TRIANGLE_FAN);
    target.vertex(cx, cy);
    // Ten steps of 9 degrees need eleven rim points to close the quarter turn.
    for (int i = 0; i <= 10; ++i) {
        double a = a0 + i * M_PI / 20.0;
        target.vertex(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
    target.end();
}

void renderAt(GngDraw2DTarget& target, GngFont& font, float x, float y, const GngVec4f& colour, const char* text)
{
    target.setColor(colour);
    target.text(font, x, y, text);
}

} // namespace

void VntTextMessage::draw(GngDraw2DTarget& target)
{
    if (!font)
        return;
    const float s = float(VntWidget::scale());
    const float m = 5 * s, r = 5 * s;
    const float left = x - m, bottom = y - m, right = x + width + m, top = y + height + m;
    target.setColor(colour);
    target.texturing(false);
    // The five rectangles and four corners meet without overlapping, because a translucent colour
    // blended twice would show. At scale 1, text of 100 x 20 at (50, 50) gets an outer box from
    // (40, 40) to (160, 80).
    drawFilledRect(target, left, bottom, right, top);
    drawFilledRect(target, left, top, right, top + r);
    drawFilledRect(target, left, bottom - r, right, bottom);
    drawFilledRect(target, left - r, bottom, left, top);
    drawFilledRect(target, right, bottom, right + r, top);
    fillCorner(target, right, top, r, 0.0);
    fillCorner(target, left, top, r, M_PI / 2);
    fillCorner(target, left, bottom, r, M_PI);
    fillCorner(target, right, bottom, r, 3 * M_PI / 2);
    if (!font->loaded())
        return;
    target.texturing(true);
    // The black copy, one scaled pixel right and down, goes first so that the white text covers
    // it.
    renderAt(target, *font, x + s, y - s, GngVec4f(0, 0, 0, 1), text.c_str());
    renderAt(target, *font, float(x), float(y), GngVec4f(1, 1, 1, 1), text.c_str());
}

void VntTextMessage::drawCentred(int overlayWidth, int overlayHeight, GngDraw2DTarget& target)
{
    // Overwrites any earlier position.
    x = overlayWidth / 2 - width / 2;
    y = overlayHeight / 2 - height / 2;
    draw(target);
}
