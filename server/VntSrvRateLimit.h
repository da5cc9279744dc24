// What one player may send of one kind over time: a budget that refills at a steady rate
// up to a burst (a token bucket). The server caps each player's chat lines and voice bytes
// with it, as it hands them to every other player.
#pragma once

class VntSrvRateLimit
{
public:
    VntSrvRateLimit(double perSecond, double burst) : perSecond(perSecond), burst(burst), level(burst) {}

    // Takes `amount` from the budget at nowMs (the server's tick clock); false, taking
    // nothing, when the budget does not hold it.
    bool take(double amount, double nowMs);

private:
    double perSecond;
    double burst;
    double level;
    double lastMs = -1;
};
