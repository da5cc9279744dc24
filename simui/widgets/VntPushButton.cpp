/*
 * Draws a framed label and turns mouse events over it into clicked and released. Children are
 * offered each event first, and the button acts only if none of them took it. A move sets lit,
 * which changes the frame's colour and thickness, while on fills the button with the highlight
 * colour.
 */
#include "simui/widgets/VntPushButton.h"

#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"

#include <algorithm>
#include <iostream>

VntPushButton::VntPushButton(VntWidget* parentWidget, float x, float y, float w, float h, const char* text,
                             bool isToggle)
    : VntWidget(parentWidget, x, y, w, h), toggle(isToggle), label(text ? text : "")
{
    GngFont* ui = font();
    // Without a label or a font there is nothing to measure, and the given size stands.
    if (label.empty() || !ui)
        return;
    int labelWidth = 0, labelHeight = 0;
    ui->getTextSize(label.c_str(), labelWidth, labelHeight);
    float m = float(margin * scale());
    // The size only grows: a button already wider than its label and margins keeps its width.
    width = std::max(width, labelWidth + 2 * m);
    height = std::max(height, labelHeight + 2 * m);
}

bool VntPushButton::mousePress(float mx, float my, int buttons)
{
    if (VntWidget::mousePress(mx, my, buttons))
        return true;
    if (!isUnderMouse())
        return false;
    clicked(mx, my, buttons);
    return true;
}

bool VntPushButton::mouseRelease(float mx, float my, int buttons)
{
    if (VntWidget::mouseRelease(mx, my, buttons))
        return true;
    if (!isUnderMouse())
        return false;
    // The state flips before released runs, so an override sees the new value of on.
    if (toggle)
        on = !on;
    released(mx, my, buttons);
    return true;
}

bool VntPushButton::mouseMove(float mx, float my)
{
    if (VntWidget::mouseMove(mx, my))
        return true;
    lit = hover;
    return false;
}

void VntPushButton::clicked(float mx, float my, int buttons)
{
    std::cerr << "VntPushButton::clicked(" << mx << ", " << my << ", " << buttons << ")\n";
}

void VntPushButton::released(float mx, float my, int buttons)
{
    std::cerr << "VntPushButton::released(" << mx << ", " << my << ", " << buttons << ")\n";
}

bool VntPushButton::draw()
{
    float s = float(scale());
    vntBegin2D(true);
    GngVec4f c = controlColor(lit);
    float m = margin * s;
    float iw = std::max(0.0f, width - 2 * m), ih = std::max(0.0f, height - 2 * m);
    if (on) {
        applyHighlightColor();
        drawRoundedRect(x(), y(), iw, ih, m, 15);
    }
    GngGLCalls::lineWidth(lit ? 2 * s : s);
    applyColor(c);
    drawRoundedRectOutline(x(), y(), iw, ih, m);
    // The line width is GL state that outlives this call, so it is put back before other drawing.
    GngGLCalls::lineWidth(1);
    drawExtra();
    GngFont* ui = font();
    if (!label.empty() && ui) {
        vntTexturing(true);
        int labelWidth = 0, labelHeight = 0, capitalWidth = 0, capitalHeight = 0;
        ui->getTextSize(label.c_str(), labelWidth, labelHeight);
        // Centring on the height of a capital, not of the label itself, gives labels with and
        // without descenders the same baseline.
        ui->getTextSize("X", capitalWidth, capitalHeight);
        // The cast drops fractions to start on a whole pixel: a label 45 wide centred at 100
        // starts at 77, not 77.5.
        drawTextInColor(float(int(x() - labelWidth / 2.0f)), float(int(y() - capitalHeight / 2.0f)), label.c_str(), c);
    }
    vntEnd2D();
    VntWidget::draw();
    return true;
}
