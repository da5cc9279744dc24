// The aircraft's instrument panel as the aircraft and the flight screen see it: a
// transform built from the aircraft's panel file against the cockpit model and hung under
// the cockpit's "instrument panel root"; every instrument updated once per physics
// sub-step, once per rendered frame and drawn docked over the view. The cockpit
// instruments implement it; the flight context creates it.
#pragma once

#include "engine/GngTransform.h"

#include <string>

class VntAircraft;
class VntAircraftVisual;
class VntFlightContext;

class VntInstrumentPanelBase : public GngTransform
{
public:
    explicit VntInstrumentPanelBase(GngScene* scene) : GngTransform(scene) {}

    // False with a log line when the panel file cannot be used.
    virtual bool initialize(const std::string& path, VntFlightContext* flight, VntAircraftVisual* interior) = 0;
    // Every instrument's per-step sample of its own aircraft, in panel order.
    virtual void update(double dt, VntAircraft* aircraft) = 0;
    // Every instrument's per-frame update (frame time in s), in panel order; the flight
    // screen's render is the only caller, also while paused.
    virtual void updateFrame(double frameTime, VntFlightContext* flight) {}
    // The docked instruments over the view, window size in device pixels.
    virtual void drawDocked(int width, int height) {}
};

// Null implementation: a panel without instruments until the cockpit instruments exist.
class VntNullInstrumentPanel : public VntInstrumentPanelBase
{
public:
    explicit VntNullInstrumentPanel(GngScene* scene) : VntInstrumentPanelBase(scene) {}
    bool initialize(const std::string&, VntFlightContext*, VntAircraftVisual*) override { return true; }
    void update(double, VntAircraft*) override {}
};
