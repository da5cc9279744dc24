/*
 * Runs a menu strip that fades in and out and opens popups below its buttons. addMenu makes a
 * button and adopts the popup as a child; a press on the button closes the other popups and
 * toggles its own. draw works out hover from the last mouse position and the children, moves the
 * opacity by the elapsed time, and stops before painting once faded out.
 */
#include "simui/widgets/VntMenuBar.h"

#include "engine/GngSceneGL.h"

#include <iostream>

VntMenuBar::MenuButton::MenuButton(VntMenuBar* bar, const char* name, VntPopupMenu* menu)
    : VntPushButton(bar, 0, 0, 0, 0, name, false), popup(menu), menuBar(bar)
{
    // Replaces the width fitted to the label, since addMenu spaces the buttons for exactly this
    // one.
    width = float(110 * scale());
}

bool VntMenuBar::MenuButton::draw()
{
    posY = menuBar->screenHeight();
    return VntPushButton::draw();
}

void VntMenuBar::MenuButton::clicked(float, float, int)
{
    std::cerr << "MenuButton clicked\n";
    for (const BtkRefPtr<VntWidget>& child : menuBar->children) {
        auto* other = dynamic_cast<VntPopupMenu*>(child.get());
        // A shown popup with a negative fadeRate is already closing and is left alone; the same
        // test below makes a click reopen it.
        if (other && other != popup.get() && other->shown && other->fadeRate >= 0)
            other->hide();
    }
    float screenH = menuBar->screenHeight();
    popup->posX = posX;
    // posY is the popup's centre: screen 600, bar 30 and popup 100 give 520, so its top meets the
    // bar's lower edge at 570.
    popup->posY = screenH - menuBar->height - popup->height / 2;
    std::cerr << "Menu pos y = " << screenH << " - " << menuBar->height << " - " << popup->height / 2
              << " - 15 = " << popup->posY << " (" << popup->y() << ")\n";
    if (popup->shown && popup->fadeRate >= 0)
        popup->hide();
    else
        popup->show();
}

VntMenuBar::VntMenuBar(VntMenuBarScreen* target)
    : VntWidget(nullptr, 0, 0, 0, float(30 * scale())), screen(target), nextButtonPosition(int(10 * scale()))
{
}

void VntMenuBar::addMenu(const char* name, VntPopupMenu* popup)
{
    BtkRefPtr<VntPopupMenu> held = popup;
    auto* button = new MenuButton(this, name, popup);
    double s = scale();
    int gap = int(10 * s);
    // Half a step before and half after put posX at the button's centre: at scale 1 the first sits
    // at 70, the next at 190.
    nextButtonPosition = int((gap + 110 * s) / 2 + nextButtonPosition);
    std::cerr << "MenuBar: x = " << nextButtonPosition << "\n";
    button->posX = float(nextButtonPosition);
    nextButtonPosition = int((gap + 110 * s) / 2 + nextButtonPosition);
    addChild(popup);
    popup->movable = false;
}

bool VntMenuBar::keyPress(float, float, int, const std::string&)
{
    return false;
}

bool VntMenuBar::mouseMove(float mx, float my)
{
    storeMouse(mx, my);
    hover = my > screenHeight() - height;
    return offerChildren([&](VntWidget& c) { return c.mouseMove(mx, my); });
}

bool VntMenuBar::draw()
{
    hover = lastMouseY > screenHeight() - height;
    for (const BtkRefPtr<VntWidget>& child : children)
        hover = hover || child->hover;
    double dt = animationTimer.lap() / 1000.0;
    shown = true;
    if (hover || (screen && screen->holdsMenuBar())) {
        // A step may overshoot 1; the next frame sets it to exactly 1. With fadeTime 0.5, a 25 ms
        // frame adds 0.05.
        if (opacity < 1)
            opacity += float(dt / fadeTime);
        else
            opacity = 1;
    } else {
        if (opacity > 0) {
            opacity -= float(dt / fadeTime);
        } else {
            opacity = 0;
            shown = false;
            return false;
        }
    }
    float screenW = screen ? float(screen->screenWidth()) : 0.0f;
    float screenH = screenHeight();
    vntBegin2D(false);
    applyBackgroundColor();
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::vertex2f(0, screenH - height);
    GngGLCalls::vertex2f(screenW, screenH - height);
    GngGLCalls::vertex2f(screenW, screenH);
    GngGLCalls::vertex2f(0, screenH);
    GngGLCalls::end();
    vntEnd2D();
    VntWidget::draw();
    return true;
}
