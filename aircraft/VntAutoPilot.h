// The base of the aircraft's automatic pilots: the aircraft owns one when its definition
// names a pilot file, lets it read that file, and runs it once per physics sub-step before
// the state advances, only while the aircraft is active. The holds and laws land with the
// pilots themselves.
#pragma once

#include <string>

class VntAircraft;
class VntFlightContext;

class VntAutoPilot
{
public:
    VntAutoPilot() = default;
    virtual ~VntAutoPilot() = default;
    VntAutoPilot(const VntAutoPilot&) = delete;
    VntAutoPilot& operator=(const VntAutoPilot&) = delete;

    // Reads the pilot file; false when it cannot be used.
    virtual bool initialize(const std::string& path) = 0;
    // Writes the controls for one sub-step of dt seconds.
    virtual void update(double dt, VntAircraft* aircraft, VntFlightContext* flight) = 0;
};
