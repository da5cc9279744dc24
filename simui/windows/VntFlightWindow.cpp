/*
 * Passes the flight screen's calls to the held widget and does nothing, or returns false, when
 * there is none. A cast picks out windows, which show and hide through their own methods and may
 * refuse a new home, while other widgets just take the flag and the centre.
 */
#include "simui/windows/VntFlightWindow.h"

#include "simui/widgets/VntWindow.h"

VntFlightWindow::VntFlightWindow(VntWidget* shownWidget) : widget(shownWidget) {}

bool VntFlightWindow::isShown() const
{
    return widget && widget->isShown();
}

void VntFlightWindow::setShown(bool shown)
{
    if (!widget)
        return;
    if (auto* window = dynamic_cast<VntWindow*>(widget.get())) {
        // Both calls are virtual, so hiding a chat window also ends its typing.
        if (shown)
            window->show();
        else
            window->hide();
        return;
    }
    widget->shown = shown;
}

void VntFlightWindow::draw()
{
    if (widget)
        widget->draw();
}

bool VntFlightWindow::keyPress(int code, const std::string& text)
{
    // This key event carries no position, so the widget's last mouse position is used.
    return widget && widget->keyPress(widget->lastMouseX, widget->lastMouseY, code, text);
}

bool VntFlightWindow::mousePress(int x, int y, int buttons)
{
    return widget && widget->mousePress(float(x), float(y), buttons);
}

bool VntFlightWindow::mouseRelease(int x, int y, int buttons)
{
    return widget && widget->mouseRelease(float(x), float(y), buttons);
}

bool VntFlightWindow::mouseMove(int x, int y)
{
    return widget && widget->mouseMove(float(x), float(y));
}

void VntFlightWindow::setHome(double centreX, double centreY)
{
    if (!widget)
        return;
    if (auto* window = dynamic_cast<VntWindow*>(widget.get()))
        if (window->moved)
            return;
    widget->posX = float(centreX);
    widget->posY = float(centreY);
}
