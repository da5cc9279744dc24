// A toolkit widget as the flight screen holds it among its root widgets: events, drawing,
// shown state and home position go through to the widget. Windows of the in-simulator
// interface (menus, the menu bar) reach the flight screen through it.
#pragma once

#include "base/BtkRefPtr.h"
#include "sim/VntFlightWidget.h"
#include "simui/widgets/VntWidget.h"

class VntFlightWindow : public VntFlightWidget
{
public:
    explicit VntFlightWindow(VntWidget* widget);

    bool isShown() const override;
    // Shows or hides with the window's fade when the widget is a window.
    void setShown(bool shown) override;
    void draw() override;
    bool keyPress(int code, const std::string& text) override;
    bool mousePress(int x, int y, int buttons) override;
    bool mouseRelease(int x, int y, int buttons) override;
    bool mouseMove(int x, int y) override;
    // A window the user dragged stays where it is.
    void setHome(double centreX, double centreY) override;

    BtkRefPtr<VntWidget> widget;
};
