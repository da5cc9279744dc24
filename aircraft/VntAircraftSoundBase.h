// The sounds of one aircraft as the aircraft drives them: loaded from its sound file, the
// crash, creak and gear-down requests the aircraft sets, and one update per frame after
// the physics sub-steps. The sound layer implements it; the flight context creates it.
#pragma once

#include <string>

class VntAircraft;
class VntFlightContext;

class VntAircraftSoundBase
{
public:
    virtual ~VntAircraftSoundBase() = default;

    // False with a log line when the sound file cannot be used.
    virtual bool initialize(VntFlightContext* flight, VntAircraft* aircraft, const std::string& path) = 0;
    virtual void update(VntAircraft* aircraft, VntFlightContext* flight) = 0;
    // Silences the aircraft (it left the flight or is no longer viewed).
    virtual void stop() {}

    bool crash = false;    // play the crash once
    bool creak = false;    // play the structure's creak once
    bool gearDown = false; // the gear position the gear sound last played for
    bool release = false;  // play the tow release once (set by the flight screen)
};

// Null implementation: silent until the sound layer exists.
class VntNullAircraftSound : public VntAircraftSoundBase
{
public:
    bool initialize(VntFlightContext*, VntAircraft*, const std::string&) override { return true; }
    void update(VntAircraft*, VntFlightContext*) override {}
};
