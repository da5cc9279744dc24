// What the aircraft shows on the HUD: a timed, coloured message queued by priority. The
// in-simulator interface's HUD implements it; the flight context hands it to the aircraft.
#pragma once

#include <string>

class VntHudMessages
{
public:
    virtual ~VntHudMessages() = default;

    // rgba colour, display time (s), priority (higher first).
    virtual void addMessage(const std::string& text, const float rgba[4], double seconds, int priority) = 0;
};

// Null implementation: drops every message until the in-simulator interface has a HUD.
class VntNullHudMessages : public VntHudMessages
{
public:
    void addMessage(const std::string&, const float*, double, int) override {}
};
