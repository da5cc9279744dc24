/*
 * Refills the budget for the time since the last call, then takes the amount whole or not at all.
 */
#include "server/VntSrvRateLimit.h"

#include <algorithm>

bool VntSrvRateLimit::take(double amount, double nowMs)
{
    if (lastMs >= 0 && nowMs > lastMs)
        level = std::min(burst, level + (nowMs - lastMs) / 1000.0 * perSecond);
    // A clock that stands still or steps back refills nothing and does not move lastMs back.
    if (lastMs < 0 || nowMs > lastMs)
        lastMs = nowMs;
    if (amount > level)
        return false;
    level -= amount;
    return true;
}
