/*
 * Lends a cockpit screen to a map drawn by another object. update() adds up frame time and, once a
 * refresh is due, runs the map's drawing between beginDraw() and endDraw(). The map is held by a
 * plain pointer that may be filled in late, and a zoom button brings the next refresh forward
 * through the same elapsed time.
 */
#include "instruments/VntPDA.h"

#include "instruments/VntDigitalScreen.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntMapScreenInterface.h"

#include <algorithm>
#include <cstring>

namespace {

// A null hit counts as no button, so such a double click goes on to the base class.
bool isButton(const GngNode* hit)
{
    static const char* const buttons[] = {"button1", "button2", "button3", "button4", "button5"};
    return hit && std::any_of(std::begin(buttons), std::end(buttons),
                              [&](const char* name) { return hit->name() == name; });
}

} // namespace

VntPDA::VntPDA(GngScene* scene) : VntInstrument(scene)
{
    name_ = "PDA";
    dockSize = 2.0;
}

VntPDA::~VntPDA() = default;

bool VntPDA::initialize(const std::string& path, const float pos[3], double width, double height,
                        const float screenPos[3], double screenWidth, double screenHeight, VntMapScreenInterface* map)
{
    map_ = map;
    if (!loadModel(path, pos, width, height) || !VntDigitalScreen::available())
        return false;
    const float black[4] = {0, 0, 0, 1};
    screen_ = addScreen(screenPos, screenWidth, screenHeight, 256, 256, black);
    return true;
}

void VntPDA::update(double dt, VntFlightContext* flight)
{
    elapsed_ += dt;
    if (elapsed_ < refreshPeriod || !screen_)
        return;
    if (!map_) {
        // The map screen is made after the first panels when the simulator starts.
        VntFlightModule* screen = flightScreen(flight);
        if (screen && screen->application)
            map_ = screen->application->mapScreen;
    }
    // Returning here leaves elapsed_ as it is, so the next frame tries again instead of waiting a
    // whole period.
    if (!screen_->beginDraw())
        return;
    if (map_) {
        map_->resize(256, 340);
        map_->activate();
        map_->drawMap();
    }
    screen_->endDraw();
    elapsed_ = 0.0;
    ++pagesDrawn_;
}

void VntPDA::mouseRelease(int, int, int, GngNode* hit)
{
    if (!hit || !map_)
        return;
    if (hit->name() == "button3")
        map_->zoomIn();
    else if (hit->name() == "button4")
        map_->zoomOut();
    else
        return;
    // Above refreshPeriod, so the next update() draws the new zoom without waiting.
    elapsed_ = 1.0;
}

void VntPDA::mouseDoubleClick(int x, int y, int buttons, GngNode* hit)
{
    if (!isButton(hit))
        VntInstrument::mouseDoubleClick(x, y, buttons, hit);
}
