/*
 * Holds one aircraft's standings figures and turns them into table text. The task figures are
 * those copied at the rebuild, while name, type and altitude are read from the aircraft at each
 * call, so the caller must know that it still exists.
 */
#include "simui/windows/VntResultsMenuItem.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPAircraft.h"
#include "sim/VntFlightModule.h"
#include "simui/windows/VntAircraftMenuItem.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double feetPerMetre = 3.2808399;
// Through metres per second: 100 km/h gives 54.0 knots.
constexpr double knotsPerKmh = 0.2777778 * 1.9438446603753485;

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

VntResultsMenuItem::VntResultsMenuItem(VntAircraft* listed, VntFlightModule* flightScreen)
    : aircraft(listed), flight(flightScreen)
{
}

VntResultsMenuItem::~VntResultsMenuItem() = default;

void VntResultsMenuItem::selected()
{
    // The list is searched first because the stored pointer may outlive its aircraft.
    if (!flight || !VntAircraftMenuItem::isListed(*flight, aircraft))
        return;
    flight->setViewAircraft(aircraft);
    flight->overviewCamera.following = true;
}

std::vector<std::string> VntResultsMenuItem::cells(bool imperial) const
{
    // Six blanks keep the column count that the table expects.
    if (!aircraft)
        return std::vector<std::string>(6);
    std::string pilot = aircraft->pilotName;
    // A remote player without a known pilot name is shown by nick.
    if (pilot == "Unknown Pilot")
        if (const auto* remote = dynamic_cast<const VntMPAircraft*>(aircraft))
            pilot = remote->nick;
    const double altitude = imperial ? aircraft->altitude * feetPerMetre : aircraft->altitude;
    char altitudeText[32];
    std::snprintf(altitudeText, sizeof altitudeText, "%d", int(std::trunc(altitude)));
    const std::string speed =
        averageSpeed < 0 ? "N/A" : format("%.1f", imperial ? averageSpeed * knotsPerKmh : averageSpeed);
    return {aircraft->competitionId, pilot, aircraft->aircraftType, altitudeText, speed,
            format("%.1f", distance / 1000)};
}
