// The shared thermals between the grid and the players: who is nearest, who is told of a
// new thermal and what a joining player is given.
#include "server/VntServer.h"

#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"

#include <algorithm>
#include <cfloat>

VntSrvPlayer* VntServer::nearestPlayer(double lat, double lon, double& distance) const
{
    distance = DBL_MAX;
    VntSrvPlayer* best = nullptr;
    for (VntSrvPlayer* p : players) {
        if (!p || p->idle || p->currentState.time < 0)
            continue;
        const double d = surfaceDistance(lat, lon, p->currentState.latitude, p->currentState.longitude);
        if (d < distance) {
            distance = d;
            best = p;
        }
    }
    return best;
}

void VntServer::bcastNewThermal(VntSrvThermal* thermal)
{
    BtkRefPtr<VntSrvThermal> hold = thermal;
    forEachActive(-1, [&](VntSrvPlayer* p) { p->addThermal(thermal); });
    // Each new thermal gives the players' sending and the network a turn.
    tick(50);
}

void VntServer::sendExistingThermals(int playerId)
{
    VntSrvPlayer* p = player(playerId);
    if (!p)
        return;
    std::vector<BtkRefPtr<VntSrvThermal>> thermals;
    thermalGrid.getThermals(thermals);
    std::vector<std::pair<double, BtkRefPtr<VntSrvThermal>>> keyed;
    keyed.reserve(thermals.size());
    for (auto& t : thermals)
        keyed.emplace_back(p->thermalKey(*t), t);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        thermals[i] = keyed[i].second;
    logPrintf(LOG_DEBUG, "Sending %d existing thermals: %d (%s)\n", int(thermals.size()), playerId, p->logNick().c_str());
    p->addThermals(thermals);
}
