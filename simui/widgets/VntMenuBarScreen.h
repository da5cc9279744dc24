// What the menu bar and its items need of the screen they sit on: its size, whether the bar
// must stay up (simulation paused, quit prompt showing) and the road for an item's key
// code. The flight screen implements it; the toolkit knows no screen class.
#pragma once

class VntMenuBarScreen
{
public:
    virtual ~VntMenuBarScreen() = default;
    virtual int screenWidth() const = 0;  // pixels
    virtual int screenHeight() const = 0; // pixels
    // True while the bar must not fade out.
    virtual bool holdsMenuBar() const { return false; }
    // Runs the command bound to the key code, as a key press at (0, 0) without text.
    virtual void menuKeyPress(int code) = 0;
};
