// What the simulator shell and the flight screen use of the map screen, whose drawing belongs
// to the in-simulator interface: set-up on the scenery's terrain, the screen slots, drawing
// the map into the current render target, and zooming.
#pragma once

#include "sim/VntScreen.h"

class GgTerrainGroup;
class VntAircraft;

class VntMapScreenInterface : public VntScreen
{
public:
    using VntScreen::VntScreen;

    // Called once by module initialisation; false fails the start.
    virtual bool init(GgTerrainGroup* terrainGroup) = 0;
    // The map (terrain, task, aircraft, labels) with its own projection.
    virtual void drawMap() = 0;
    virtual void zoomIn() = 0;  // halves the map extent
    virtual void zoomOut() = 0; // doubles the map extent
    // The aircraft has left the flight's list: a window listing aircraft must not keep it.
    virtual void aircraftRemoved(VntAircraft* aircraft) {}
};
