#include "simui/hud/VntTextMessage.h"

#include "engine/GngGL2DCalls.h"
#include "simui/widgets/VntWidget.h"

#include <cmath>
#include <cstdio>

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

void fillRect(float left, float bottom, float right, float top)
{
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::vertex2f(left, bottom);
    GngGLCalls::vertex2f(right, bottom);
    GngGLCalls::vertex2f(right, top);
    GngGLCalls::vertex2f(left, top);
    GngGLCalls::end();
}

// Quarter disc of radius r about the corner, from angle a0 over a quarter turn.
void fillCorner(float cx, float cy, float r, double a0)
{
    GngGLCalls::begin(GL_TRIANGLE_FAN);
    GngGLCalls::vertex2f(cx, cy);
    for (int i = 0; i <= 10; ++i) {
        double a = a0 + i * M_PI / 20.0;
        GngGLCalls::vertex2f(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
    GngGLCalls::end();
}

void renderAt(GngFont& font, float x, float y, const GngVec4f& colour, const char* text)
{
    vntSetColor(colour);
    font.drawText(x, y, text);
}

} // namespace

void VntTextMessage::draw()
{
    if (!font)
        return;
    const float s = float(VntWidget::scale());
    const float m = 5 * s, r = 5 * s;
    const float left = x - m, bottom = y - m, right = x + width + m, top = y + height + m;
    vntSetColor(colour);
    vntTexturing(false);
    fillRect(left, bottom, right, top);
    fillRect(left, top, right, top + r);
    fillRect(left, bottom - r, right, bottom);
    fillRect(left - r, bottom, left, top);
    fillRect(right, bottom, right + r, top);
    fillCorner(right, top, r, 0.0);
    fillCorner(left, top, r, M_PI / 2);
    fillCorner(left, bottom, r, M_PI);
    fillCorner(right, bottom, r, 3 * M_PI / 2);
    if (!font->loaded())
        return;
    vntTexturing(true);
    renderAt(*font, x + s, y - s, GngVec4f(0, 0, 0, 1), text.c_str());
    renderAt(*font, float(x), float(y), GngVec4f(1, 1, 1, 1), text.c_str());
}

void VntTextMessage::drawCentred(int overlayWidth, int overlayHeight)
{
    x = overlayWidth / 2 - width / 2;
    y = overlayHeight / 2 - height / 2;
    draw();
}
