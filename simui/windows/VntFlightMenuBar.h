// The flight screen's auto-hiding menu bar: "Application" (Screenshot, Pause, Exit) and
// "Camera" (the seven views). Every entry sends the key code bound to its keyboard command
// when the bar was built, so a menu entry does exactly what its key does.
#pragma once

#include "simui/widgets/VntMenuBar.h"
#include "simui/windows/VntFlightWindow.h"

class VntFlightModule;
class VntKeyboardMap;

class VntFlightMenuBar : public VntFlightWindow, public VntMenuBarScreen
{
public:
    VntFlightMenuBar(VntFlightModule* flight, const VntKeyboardMap& keys);

    int screenWidth() const override;
    int screenHeight() const override;
    // Up while the flight is paused or asks whether to quit.
    bool holdsMenuBar() const override;
    void menuKeyPress(int code) override;
    int coveredTop() const override;

    VntFlightModule* flight = nullptr;
    VntMenuBar* bar = nullptr; // the widget, kept by the window
};
