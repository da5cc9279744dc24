#include "server/VntSrvThermalArea.h"

#include "base/BtkLogger.h"
#include "base/BtkMath.h"
#include "base/BtkRandom.h"
#include "server/VntServer.h"
#include "server/VntSrvThermalGrid.h"
#include "server/VntSrvTerrainSurface.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr int maxDraws = 100; // draws of a radius or strength before its bound is taken

float uniformDraw() { return float(Btk::rand() & 0x7fff) / 32767.0f; }

// mean + 0.4 mean g, drawn again while below the bound. A mean at or below 0 (or so small
// that no draw reaches the bound) would never end: after maxDraws the bound itself is taken.
double drawAtLeast(double mean, double bound)
{
    for (int i = 0; i < maxDraws; ++i) {
        const double value = mean + 0.4 * mean * gaussRandom();
        if (value >= bound)
            return value;
    }
    return bound;
}

} // namespace

VntSrvThermalArea::VntSrvThermalArea(VntSrvThermalGrid* owner, int32_t r, int32_t c)
    : south(r * owner->cellHeight + owner->south), west(c * owner->cellWidth + owner->west), row(r), column(c),
      grid(owner)
{
}

void VntSrvThermalArea::update(float now)
{
    thermals.erase(std::remove_if(thermals.begin(), thermals.end(),
                                  [now](const BtkRefPtr<VntSrvThermal>& t) { return t->isDead(now); }),
                   thermals.end());
    if (thermals.empty())
        fill = true;
    if (!active)
        return;
    const int target = grid->thermalsPerCell;
    // One attempt per missing thermal; a failed placement waits for the next update.
    for (int i = count(); i < target && count() < target; ++i) {
        const double latitude = south + uniformDraw() * grid->cellHeight;
        const double longitude = west + uniformDraw() * grid->cellWidth;
        creatThermal(this, latitude, longitude);
    }
    fill = false;
}

bool creatThermal(VntSrvThermalArea* area, double latitude, double longitude)
{
    VntServer* server = area->grid->server;
    VntSrvTerrainSurface* surface = server->terrainSurface();
    VntSurfaceQuery query;
    query.maximumError = 5; // m
    if (!surface || !surface->querySurface(latitude, longitude, query)) {
        server->console->write(VntSrvConsole::ERR, "Create thermal failed! Could not find triangle\n");
        return false;
    }
    double base = 0; // m
    VntAtmosphere::placeTrigger(latitude, longitude, base, *surface, query, false);

    const VntSituation& situation = server->situation;
    const float life = uniformDraw() * 1200 + 600; // s
    float birth = server->curr_time;
    // A freshly filled area gets thermals of all ages, so they do not all die together.
    if (area->fill)
        birth = server->curr_time - uniformDraw() * life;
    double height = situation.thermal_ceiling - base;
    float meanElevation = 0;
    std::ostringstream trace; // the loop's console traces never wait for their reader
    if (surface->tileMeanElevation(query, meanElevation)) {
        trace << "New thermal: h = " << base << ", avg elev = " << meanElevation << ", ceiling = " << situation.thermal_ceiling
              << "\n";
        height += 0.3 * meanElevation;
    } else {
        trace << "creatThermal: No tile found at (" << latitude << ", " << longitude << ")\n";
    }
    server->console->write(VntSrvConsole::ERR, trace.str());
    const double radius = drawAtLeast(situation.thermal_radius, 150);
    const double strength = drawAtLeast(situation.thermal_strength, 1);
    const double extra = situation.thermal_strength * uniformDraw();

    BtkRefPtr<VntSrvThermal> thermal = new VntSrvThermal(float(latitude), float(longitude), float(base), float(height),
                                                         float(radius), float(strength), float(extra), life, birth);
    area->thermals.push_back(thermal);
    server->bcastNewThermal(thermal.get());
    return true;
}
