// A toolkit widget as the flight screen holds it among its root widgets: events, drawing,
// shown state and home position go through to the widget. Windows of the in-simulator
// interface (menus, the menu bar, chat, help) reach the flight screen through it; Base is
// the flight screen's view of the window.
#pragma once

#include "base/BtkRefPtr.h"
#include "sim/VntFlightWidget.h"
#include "simui/widgets/VntWidget.h"
#include "simui/widgets/VntWindow.h"

template <class Base>
class VntFlightWindowOf : public Base
{
public:
    explicit VntFlightWindowOf(VntWidget* shownWidget) : widget(shownWidget) {}

    bool isShown() const override { return widget && widget->isShown(); }
    // Shows or hides with the window's fade when the widget is a window.
    void setShown(bool shown) override
    {
        if (!widget)
            return;
        if (auto* window = dynamic_cast<VntWindow*>(widget.get())) {
            if (shown)
                window->show();
            else
                window->hide();
            return;
        }
        widget->shown = shown;
    }
    void draw() override
    {
        if (widget)
            widget->draw();
    }
    bool keyPress(int code, const std::string& text) override
    {
        return widget && widget->keyPress(widget->lastMouseX, widget->lastMouseY, code, text);
    }
    bool mousePress(int x, int y, int buttons) override
    {
        return widget && widget->mousePress(float(x), float(y), buttons);
    }
    bool mouseRelease(int x, int y, int buttons) override
    {
        return widget && widget->mouseRelease(float(x), float(y), buttons);
    }
    bool mouseMove(int x, int y) override { return widget && widget->mouseMove(float(x), float(y)); }
    // A window the user dragged stays where it is.
    void setHome(double centreX, double centreY) override
    {
        if (!widget)
            return;
        if (auto* window = dynamic_cast<VntWindow*>(widget.get()))
            if (window->moved)
                return;
        widget->posX = float(centreX);
        widget->posY = float(centreY);
    }

    BtkRefPtr<VntWidget> widget;
};

using VntFlightWindow = VntFlightWindowOf<VntFlightWidget>;
