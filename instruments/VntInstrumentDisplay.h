// The flight screen's view of the view aircraft's panel: the docked overlay and the mouse
// on the docked instruments, picked in the window the panel last drew its overlay in. A
// press on a docked instrument keeps it as the target of the drag and release that follow.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngNode.h"
#include "sim/VntPanelDisplay.h"

class VntInstrument;
class VntInstrumentPanel;

class VntInstrumentDisplay : public VntPanelDisplay
{
public:
    void drawOverlay(VntAircraft* aircraft, int width, int height) override;
    bool mousePress(VntAircraft* aircraft, int x, int y, int button) override;
    bool mouseRelease(VntAircraft* aircraft, int x, int y, int button) override;
    bool mouseDoubleClick(VntAircraft* aircraft, int x, int y, int button) override;
    bool mouseDrag(VntAircraft* aircraft, int x, int y) override;
    bool pickDocked(VntAircraft* aircraft, int width, int height, int x, int y, BtkRefPtr<GngNode>& instrument,
                    BtkRefPtr<GngNode>& hit) override;
    GngNode* findInstrument(GngNode* node) override;
    void instrumentMouse(GngNode* instrument, Mouse event, int x, int y, int buttons, GngNode* hit) override;

    // The aircraft's panel when it is one of ours.
    static VntInstrumentPanel* panelOf(VntAircraft* aircraft);

private:
    bool pick(VntAircraft* aircraft, int x, int y, VntInstrument*& instrument, GngNode*& hit);

    BtkRefPtr<GngNode> pressedInstrument_, pressedNode_;
};
