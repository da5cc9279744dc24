/*
 * Connects the flight screen's mouse and overlay calls to the panel of the given aircraft. Presses
 * and double clicks are picked afresh among the docked instruments, whereas drags and releases go
 * to whatever the last press stored, wherever the pointer is by then. The boolean results tell the
 * caller whether a docked instrument took the event. instrumentMouse() bypasses picking and serves
 * callers that already know the instrument.
 */
#include "instruments/VntInstrumentDisplay.h"

#include "aircraft/VntAircraft.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntInstrumentPanel.h"

VntInstrumentPanel* VntInstrumentDisplay::panelOf(VntAircraft* aircraft)
{
    // A missing aircraft, a missing panel and a panel of another class all give null, which the
    // callers treat as nothing docked.
    return aircraft ? dynamic_cast<VntInstrumentPanel*>(aircraft->instrumentPanel.get()) : nullptr;
}

void VntInstrumentDisplay::drawOverlay(VntAircraft* aircraft, int width, int height)
{
    if (VntInstrumentPanel* panel = panelOf(aircraft))
        panel->drawDocked(width, height);
}

bool VntInstrumentDisplay::pick(VntAircraft* aircraft, int x, int y, VntInstrument*& instrument, GngNode*& hit)
{
    VntInstrumentPanel* panel = panelOf(aircraft);
    // Uses the window size stored by the last drawDocked(), so the pick matches the overlay as
    // drawn.
    return panel && panel->pickDocked(panel->windowWidth, panel->windowHeight, x, y, instrument, hit);
}

bool VntInstrumentDisplay::mousePress(VntAircraft* aircraft, int x, int y, int button)
{
    VntInstrument* instrument = nullptr;
    GngNode* hit = nullptr;
    if (!pick(aircraft, x, y, instrument, hit))
        return false;
    // Held as counted references, so both nodes stay alive until the release even if they leave
    // the scene during the drag.
    pressedInstrument_ = instrument;
    pressedNode_ = hit;
    instrument->mousePress(x, y, button, hit);
    return true;
}

bool VntInstrumentDisplay::mouseRelease(VntAircraft*, int x, int y, int button)
{
    // Without a stored press the release is reported as not handled.
    if (!pressedInstrument_)
        return false;
    auto* instrument = static_cast<VntInstrument*>(pressedInstrument_.get());
    instrument->mouseRelease(x, y, button, pressedNode_.get());
    // Cleared only after the call, because the raw pointer above relies on this reference while
    // the instrument handles the release.
    pressedInstrument_ = nullptr;
    pressedNode_ = nullptr;
    return true;
}

bool VntInstrumentDisplay::mouseDoubleClick(VntAircraft* aircraft, int x, int y, int button)
{
    VntInstrument* instrument = nullptr;
    GngNode* hit = nullptr;
    if (!pick(aircraft, x, y, instrument, hit))
        return false;
    instrument->mouseDoubleClick(x, y, button, hit);
    return true;
}

bool VntInstrumentDisplay::mouseDrag(VntAircraft*, int x, int y)
{
    if (!pressedInstrument_)
        return false;
    static_cast<VntInstrument*>(pressedInstrument_.get())->mouseDrag(x, y, pressedNode_.get());
    return true;
}

bool VntInstrumentDisplay::pickDocked(VntAircraft* aircraft, int width, int height, int x, int y,
                                      BtkRefPtr<GngNode>& instrument, BtkRefPtr<GngNode>& hit)
{
    VntInstrumentPanel* panel = panelOf(aircraft);
    VntInstrument* found = nullptr;
    GngNode* node = nullptr;
    // On a miss the caller's references keep their former values; they are assigned only after a
    // hit.
    if (!panel || !panel->pickDocked(width, height, x, y, found, node))
        return false;
    instrument = found;
    hit = node;
    return true;
}

GngNode* VntInstrumentDisplay::findInstrument(GngNode* node)
{
    return VntInstrument::findInstrument(node);
}

void VntInstrumentDisplay::instrumentMouse(GngNode* node, Mouse event, int x, int y, int buttons, GngNode* hit)
{
    // A null node or one that is not an instrument is ignored; callers are expected to pass the
    // result of findInstrument().
    auto* instrument = dynamic_cast<VntInstrument*>(node);
    if (!instrument)
        return;
    switch (event) {
    case Mouse::press: instrument->mousePress(x, y, buttons, hit); break;
    case Mouse::release: instrument->mouseRelease(x, y, buttons, hit); break;
    case Mouse::doubleClick: instrument->mouseDoubleClick(x, y, buttons, hit); break;
    case Mouse::drag: instrument->mouseDrag(x, y, hit); break;
    }
}
