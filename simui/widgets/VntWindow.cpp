/*
 * Runs a top-level window that fades in and out, can be dragged and may carry a title and a close
 * button. show, hide and fadeTo set a target and a rate; animate, run by draw, moves the opacity,
 * so a window that is not drawn does not fade. A drag lives in an offset added by x() and y() and
 * goes into the position on release. Children are offered keys and presses before the window
 * reacts to them.
 */
#include "simui/widgets/VntWindow.h"

#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"
#include "simui/widgets/VntWidgetKeys.h"

#include <cmath>

VntWindow::VntWindow(float x, float y, float w, float h, const char* titleText, uint16_t windowFlags)
    : VntWidget(nullptr, x, y, w, h), flags(windowFlags)
{
    opacity = 0;
    if (titleText) {
        title = titleText;
        if (GngFont* map = mapFont()) {
            float titleWidth = 0;
            map->getTextSize(titleText, titleWidth, titleHeight);
        }
    }
}

float VntWindow::x() const
{
    return VntWidget::x() + dragOffsetX;
}

float VntWindow::y() const
{
    return VntWidget::y() + dragOffsetY;
}

void VntWindow::show()
{
    shown = true;
    fadeTarget = 1;
    // Covers what is left in half a second: from 0.4 the rate is 1.2 per second. At full opacity
    // it is 0 and nothing changes.
    fadeRate = (1 - opacity) * 2;
    animationTimer.start();
}

void VntWindow::hide()
{
    fadeTo(0, 0.5);
}

void VntWindow::fadeTo(float target, double durationS)
{
    if (target > 0)
        shown = true;
    else if (opacity < 1e-5f)
        // Nothing to fade out (shown since the last frame, never drawn): no fade would
        // ever end it, and an invisible window would go on taking the keys.
        shown = false;
    fadeTarget = target;
    // The duration must not be 0. hide at opacity 1 gives -2 per second, and shown stays true
    // until animate has brought the opacity down.
    fadeRate = float((target - opacity) / durationS);
    animationTimer.start();
}

bool VntWindow::isOnCloseButton(float mx, float my) const
{
    float r = float(8 * scale());
    // A square 16 pixels wide at scale 1 in the top right corner; the 8 must match the radius in
    // drawCloseButton.
    return std::fabs(mx - (x() + width / 2 - r)) < r && std::fabs(my - (y() + height / 2 - r)) < r;
}

bool VntWindow::keyPress(float kx, float ky, int code, const std::string& text)
{
    if (!shown)
        return false;
    if (VntWidget::keyPress(kx, ky, code, text))
        return true;
    if (code == toggleKey || code == VntWidgetKey::escape) {
        hide();
        return true;
    }
    return false;
}

bool VntWindow::mousePress(float mx, float my, int buttons)
{
    if (!shown)
        return false;
    if (VntWidget::mousePress(mx, my, buttons))
        return true;
    // Taken here so that no drag begins; the window closes on the release.
    if ((flags & CloseButton) && isOnCloseButton(mx, my))
        return true;
    // Uses the hover flag of the last mouseMove, not the press point. The answer stays false
    // although a drag may start.
    if (isUnderMouse() && buttons == 1) {
        dragStartX = mx;
        dragStartY = my;
        dragging = 1;
    }
    return false;
}

bool VntWindow::mouseDrag(float mx, float my)
{
    if (dragging && movable) {
        storeMouse(mx, my);
        dragOffsetX = mx - dragStartX;
        dragOffsetY = my - dragStartY;
        return true;
    }
    return VntWidget::mouseDrag(mx, my);
}

bool VntWindow::mouseRelease(float mx, float my, int buttons)
{
    // Comes before the shown test so that a drag ends even if the window was hidden meanwhile.
    // Moving the offset into posX and clearing it leaves x() as it was: 200 + 30 becomes 230 + 0.
    if (dragging) {
        storeMouse(mx, my);
        posX += dragOffsetX;
        posY += dragOffsetY;
        dragOffsetX = dragOffsetY = 0;
        dragging = 0;
        moved = true;
        return true;
    }
    if (!shown)
        return false;
    if (VntWidget::mouseRelease(mx, my, buttons))
        return true;
    if ((flags & CloseButton) && isOnCloseButton(mx, my)) {
        hide();
        return true;
    }
    return false;
}

bool VntWindow::mouseMove(float mx, float my)
{
    if (!shown)
        return false;
    if (VntWidget::mouseMove(mx, my))
        return true;
    if (flags & CloseButton)
        closeHover = isOnCloseButton(mx, my);
    return false;
}

bool VntWindow::wheel(int delta, float mx, float my, int modifiers)
{
    if (!shown)
        return false;
    return VntWidget::wheel(delta, mx, my, modifiers);
}

bool VntWindow::animate()
{
    frameTime = animationTimer.lap() / 1000.0;
    if (!shown)
        return false;
    if (fadeRate != 0) {
        opacity += float(fadeRate * frameTime);
        // Stops an overshoot: 0.99 at 2 per second over 16 ms would reach 1.022.
        if ((fadeRate > 0 && opacity >= fadeTarget) || (fadeRate < 0 && opacity <= fadeTarget)) {
            fadeRate = 0;
            opacity = fadeTarget;
        }
        // Ends a fade-out; this call still answers true, so one last frame is drawn at the final
        // opacity.
        if (opacity < 1e-5f)
            shown = false;
    }
    return true;
}

namespace {

void drawCloseButton(const VntWindow& window)
{
    float s = float(VntWidget::scale());
    float r = 8 * s;
    float cx = window.x() + window.width / 2 - r;
    float cy = window.y() + window.height / 2 - r;
    window.applyColor(window.controlColor(window.closeHover));
    GngGLCalls::lineWidth(2 * s);
    drawCircle(cx, cy, r, int(72 * s));
    float h = 3 * s;
    GngGLCalls::begin(GL_LINES);
    GngGLCalls::vertex2f(cx - h, cy - h);
    GngGLCalls::vertex2f(cx + h, cy + h);
    GngGLCalls::vertex2f(cx - h, cy + h);
    GngGLCalls::vertex2f(cx + h, cy - h);
    GngGLCalls::end();
    GngGLCalls::lineWidth(1);
}

} // namespace

bool VntWindow::draw()
{
    if (!animate())
        return false;
    float s = float(scale());
    vntBegin2D(false);
    applyBackgroundColor();
    drawRoundedRect(x(), y(), width, height, cornerRadius * s, 15);
    if (flags & CloseButton)
        drawCloseButton(*this);
    vntTexturing(true);
    GngFont* map = mapFont();
    if ((flags & Title) && !title.empty() && map) {
        applyTextColor();
        float titleWidth = 0, textHeight = 0;
        map->getTextSize(title.c_str(), titleWidth, textHeight);
        map->drawText(x() - width / 2 + marginX * s, y() + height / 2 - textHeight - marginY * s, title.c_str());
    }
    // The children are drawn after the state is restored, so they set the GL state they need
    // themselves.
    vntEnd2D();
    VntWidget::draw();
    return true;
}
