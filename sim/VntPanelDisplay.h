// The view aircraft's instrument panel as the flight screen draws and picks it: the
// docked 2D instruments over the frame and the mouse on the instruments. The cockpit
// instruments implement it; the flight services create it.
#pragma once

class VntAircraft;

class VntPanelDisplay
{
public:
    virtual ~VntPanelDisplay() = default;
    // The docked instruments of the aircraft's panel over a frame of the size (pixels).
    virtual void drawOverlay(VntAircraft* aircraft, int width, int height) = 0;
    // True when an instrument took the press; positions in pixels from the top left.
    virtual bool mousePress(VntAircraft* aircraft, int x, int y, int button) = 0;
    virtual bool mouseRelease(VntAircraft* aircraft, int x, int y, int button) = 0;
};

// Null implementation: no docked instruments and nothing to pick until the cockpit
// instruments exist.
class VntNullPanelDisplay : public VntPanelDisplay
{
public:
    void drawOverlay(VntAircraft*, int, int) override {}
    bool mousePress(VntAircraft*, int, int, int) override { return false; }
    bool mouseRelease(VntAircraft*, int, int, int) override { return false; }
};
