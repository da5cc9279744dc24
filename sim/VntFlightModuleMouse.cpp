// The flight screen's mouse: widgets first, then the free-flight and overview cameras, the
// cockpit instruments and mouse look; the pick of the instrument under the cursor; the
// choice of the viewed aircraft and of the padlock target; the screen saver's cycle.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPAircraft.h"
#include "base/BtkLogger.h"
#include "sim/VntFlightWidget.h"

#include <vector>

namespace {
bool isStale(const VntAircraft* aircraft)
{
    const auto* remote = dynamic_cast<const VntMPAircraft*>(aircraft);
    return remote && remote->isStale();
}
} // namespace

bool VntFlightModule::mousePress(int x, int y, int button) { return false; }
bool VntFlightModule::mouseDoubleClick(int x, int y, int button) { return false; }
bool VntFlightModule::mouseRelease(int x, int y, int button) { return false; }
bool VntFlightModule::wheel(int delta, int x, int y, int buttons) { return false; }
bool VntFlightModule::mouseMove(int x, int y) { return false; }
bool VntFlightModule::mouseDrag(int x, int y) { return false; }
bool VntFlightModule::pick(int, int, BtkRefPtr<GngNode>&, BtkRefPtr<GngNode>&) { return false; }

void VntFlightModule::cyclePadlockTarget()
{
    if (aircraftList.empty())
        return;
    auto next = [this](AircraftList::iterator it) {
        return (it == aircraftList.end() || std::next(it) == aircraftList.end()) ? aircraftList.begin() : std::next(it);
    };
    if (padlockTarget == aircraftList.end()) {
        padlockTarget = aircraftList.begin();
    } else {
        padlockTarget = next(padlockTarget);
        if (isStale(*padlockTarget))
            padlockTarget = next(padlockTarget);
    }
    logDebug() << "Current aircraft = " << (*padlockTarget)->registration;
}

VntAircraft* VntFlightModule::nearestAircraft(VntAircraft* reference)
{
    if (!reference)
        reference = viewAircraft;
    if (!reference)
        return nullptr;
    VntAircraft* nearest = nullptr;
    double best = 999999999.0; // m
    for (VntAircraft* aircraft : aircraftList) {
        if (aircraft == reference || isStale(aircraft))
            continue;
        const double d = (aircraft->earthPosition - reference->earthPosition).length();
        if (d < best) {
            best = d;
            nearest = aircraft;
        }
    }
    if (nearest)
        logDebug() << "nearest aircraft: " << nearest->registration;
    return nearest;
}

void VntFlightModule::padlockNearest()
{
    if (!viewAircraft)
        return;
    if (VntAircraft* nearest = nearestAircraft())
        padlockTarget = std::find(aircraftList.begin(), aircraftList.end(), nearest);
}

void VntFlightModule::autoViewStep(double dt) {}
