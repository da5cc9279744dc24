// The view aircraft's instrument panel as the flight screen draws and picks it: the
// docked 2D instruments over the frame and the mouse on them. The cockpit instruments
// implement it; the flight services create it.
#pragma once

#include "base/BtkRefPtr.h"

class GngNode;
class VntAircraft;

class VntPanelDisplay
{
public:
    virtual ~VntPanelDisplay() = default;
    // The docked instruments of the aircraft's panel over a frame of the size (pixels).
    virtual void drawOverlay(VntAircraft* aircraft, int width, int height) = 0;
    // True when a docked instrument took the event; positions in pixels from the top
    // left, buttons the mouse-button mask (1 left, 2 middle, 4 right), in the window of
    // the panel's last docked drawing.
    virtual bool mousePress(VntAircraft* aircraft, int x, int y, int button) = 0;
    virtual bool mouseRelease(VntAircraft* aircraft, int x, int y, int button) = 0;
    virtual bool mouseDoubleClick(VntAircraft*, int, int, int) { return false; }
    virtual bool mouseDrag(VntAircraft*, int, int) { return false; }

    // The flight screen's own pick: the docked instrument under the point (window of the
    // size, pixels from the top left) with the node hit in it; false when none is there.
    virtual bool pickDocked(VntAircraft*, int width, int height, int x, int y, BtkRefPtr<GngNode>& instrument,
                            BtkRefPtr<GngNode>& hit)
    {
        return false;
    }
    // The instrument a cockpit node belongs to: the node or its nearest ancestor that is
    // one; null when none is.
    virtual GngNode* findInstrument(GngNode* node) { return nullptr; }
    // A mouse event for an instrument the pick found, with the node it hit.
    enum class Mouse { press, release, doubleClick, drag };
    virtual void instrumentMouse(GngNode* instrument, Mouse event, int x, int y, int buttons, GngNode* hit) {}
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
