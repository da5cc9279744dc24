/*
 * Builds both popups from constant tables that pair a label with a command, and looks up each
 * command's key code once, during construction. The entries get this object as their screen, and
 * menuKeyPress passes a code on to the flight like a typed key. The remaining methods report sizes
 * and state, with 0 or false when there is no flight.
 */
#include "simui/windows/VntFlightMenuBar.h"

#include "sim/VntFlightModule.h"
#include "sim/VntKeyboardMap.h"
#include "simui/widgets/VntMenuBarItem.h"

#include <QString>

#include <cmath>

namespace {

struct Entry
{
    const char* text;
    VntKeyboardMap::Command command;
};

const Entry applicationEntries[] = {
    {"Screenshot", VntKeyboardMap::screenshot}, {"Pause", VntKeyboardMap::pause}, {"Exit", VntKeyboardMap::quit}};
const Entry cameraEntries[] = {{"Cockpit", VntKeyboardMap::inside_view},    {"External", VntKeyboardMap::spot_view},
                               {"Fixed", VntKeyboardMap::fixed_view},       {"Flyby", VntKeyboardMap::flyby_view},
                               {"Chase", VntKeyboardMap::chase_view},       {"Overview", VntKeyboardMap::overview},
                               {"Screensaver", VntKeyboardMap::screen_saver}};

// N is deduced from the table, so a row added to a table also enlarges its popup.
template <size_t N>
VntPopupMenu* menu(const Entry (&entries)[N], VntMenuBarScreen* screen, const VntKeyboardMap& keys)
{
    const float s = float(VntWidget::scale());
    auto* popup = new VntPopupMenu(100 * s, 100 * s, int(N), 1, nullptr, 0);
    popup->textWidth = std::max(popup->textWidth, 100 * s);
    popup->marginY = 10;
    for (const Entry& entry : entries)
        popup->addItem(new VntMenuBarItem(entry.text, screen, keys.key(entry.command)));
    return popup;
}

} // namespace

VntFlightMenuBar::VntFlightMenuBar(VntFlightModule* flightScreen, const VntKeyboardMap& keys)
    : VntFlightWindow(nullptr), flight(flightScreen)
{
    // The base starts with a null widget because the bar needs this object first. Assigning widget
    // takes the reference that keeps the raw bar pointer valid.
    bar = new VntMenuBar(this);
    widget = bar;
    bar->addMenu("Application", menu(applicationEntries, this, keys));
    bar->addMenu("Camera", menu(cameraEntries, this, keys));
}

int VntFlightMenuBar::screenWidth() const
{
    return flight ? flight->width : 0;
}

int VntFlightMenuBar::screenHeight() const
{
    return flight ? flight->height : 0;
}

int VntFlightMenuBar::coveredTop() const
{
    // Rounds up so that a partly covered pixel row counts as covered: a height of 24.2 gives 25.
    return bar && bar->shown ? int(std::ceil(bar->height)) : 0;
}

bool VntFlightMenuBar::holdsMenuBar() const
{
    return flight && (flight->paused || flight->quitPromptShown);
}

void VntFlightMenuBar::menuKeyPress(int code)
{
    if (flight)
        flight->keyPress(0, 0, code, QString());
}
