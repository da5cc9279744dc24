/*
 * Creates the interface's objects for the flight screen and returns them as the base types it
 * knows. A typical window is built as a toolkit widget, given its toggle key and put in a wrapper
 * whose reference keeps it alive. createWindow picks the creator by kind. Creators that need a
 * flight or its data return an empty reference without it, so callers must check the result.
 */
#include "simui/windows/VntInterfaceServices.h"

#include "base/BtkLogger.h"
#include "sim/VntApplication.h"
#include "sim/VntNullMapScreen.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntWidget.h"
#include "aircraft/VntAircraft.h"
#include "simui/windows/VntFlightMenuBar.h"
#include "simui/windows/VntFlightWindows.h"
#include "simui/windows/VntFrqDialog.h"
#include "simui/windows/VntSelectionMenus.h"
#include "simui/windows/VntWaypointMenu.h"

std::unique_ptr<VntFlightHud> VntInterfaceServices::createHud()
{
    return std::make_unique<VntHud>();
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createMenuBar(VntFlightModule* flight)
{
    // Stands in when there is no flight. Being static, it is built once and stays valid for the
    // reference below.
    static const VntKeyboardMap unbound;
    // The bindings the flight screen itself runs, so that an entry does what its key does.
    const VntKeyboardMap& keys = flight ? flight->keyboardMap() : unbound;
    return BtkRefPtr<VntFlightWidget>(new VntFlightMenuBar(flight, keys));
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createWindow(VntFlightModule* flight, VntFlightWindowKind kind,
                                                              int toggleKey)
{
    if (!flight)
        return BtkRefPtr<VntFlightWidget>();
    // Holds the new menu until the wrapper at the end takes its own reference.
    BtkRefPtr<VntPopupMenu> menu;
    switch (kind) {
    case VntFlightWindowKind::aircraftMenu:
    case VntFlightWindowKind::padlockMenu:
        // Both kinds share one builder, and the flag tells it which menu is wanted.
        menu = VntSelectionMenus::aircraftMenu(*flight, kind == VntFlightWindowKind::padlockMenu, toggleKey);
        break;
    case VntFlightWindowKind::waypointsByDistance:
    case VntFlightWindowKind::waypointsByName:
        // This creator and those below set the toggle key and wrap the widget themselves, so they
        // return directly; just the two aircraft menus go on to the common wrapping.
        return createWaypointMenu(flight, kind == VntFlightWindowKind::waypointsByName, toggleKey);
    case VntFlightWindowKind::resultsMenu: return createResultsMenu(flight, toggleKey);
    case VntFlightWindowKind::standingsPlot: return createStandingsPlot(flight, toggleKey);
    case VntFlightWindowKind::frequencyDialog: return createFrqDialog(flight, toggleKey);
    // Any other kind leaves the menu empty and ends in an empty reference.
    default: break;
    }
    if (!menu)
        return BtkRefPtr<VntFlightWidget>();
    return BtkRefPtr<VntFlightWidget>(new VntFlightWindow(menu.get()));
}

void VntInterfaceServices::initStyle(int fontSize, double pixelRatio)
{
    // A failed load is logged and the program goes on. The chat code therefore checks for a loaded
    // font before it measures or draws.
    if (!VntWidget::initStyle(fontSize, pixelRatio))
        logPrintf(LOG_WARNING, "The interface fonts did not all load from the data folder");
}

void VntInterfaceServices::cleanupFonts()
{
    VntWidget::cleanupFonts();
}

// Returns a plain pointer, unlike the other creators; nothing here keeps or deletes the screen.
VntMapScreenInterface* VntInterfaceServices::createMapScreen(VntApplication* application)
{
    return new VntNullMapScreen(application);
}

BtkRefPtr<VntChatWindowBase> VntInterfaceServices::createFlightChatWindow(VntFlightModule* flight, double x,
                                                                          double y, double width, double height)
{
    // Takes a close button but no title, hence the null text and the single flag.
    auto* chat = new VntChatWindow(flight, float(x), float(y), float(width), float(height), nullptr,
                                   VntWindow::CloseButton);
    return BtkRefPtr<VntChatWindowBase>(new VntFlightChatWindow(chat));
}

BtkRefPtr<VntHelpWindowBase> VntInterfaceServices::createHelpWindow(double x, double y, double width, double height)
{
    // No toggle key is set here, because the wrapper copies its own into the window on loading and
    // showing.
    auto* help = new VntHelpWindow(float(x), float(y), float(width), float(height));
    return BtkRefPtr<VntHelpWindowBase>(new VntFlightHelpWindow(help));
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createResultsMenu(VntFlightModule* flight, int toggleKey)
{
    if (!flight)
        return {};
    // Dividing by 2.0f keeps the half pixel: a width of 1365 gives a centre of 682.5.
    auto* menu = new VntResultsMenu(flight->width / 2.0f, flight->height / 2.0f, flight);
    menu->toggleKey = toggleKey;
    // Needs its own wrapper type, since the plain one would not pass update on to the menu.
    return BtkRefPtr<VntFlightWidget>(new VntFlightResultsMenu(menu));
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createStandingsPlot(VntFlightModule* flight, int toggleKey)
{
    // The plot is made just for a viewed aircraft that has a task. The tests run from left to
    // right, so each pointer is checked before it is followed.
    if (!flight || !flight->viewAircraft || !flight->viewAircraft->task)
        return {};
    auto* plot = new VntStandingsPlot(flight->width / 2.0f, flight->height / 2.0f, 800, 600, flight);
    plot->toggleKey = toggleKey;
    return BtkRefPtr<VntFlightWidget>(new VntFlightStandingsPlot(plot));
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createWaypointMenu(VntFlightModule* flight, bool byName,
                                                                     int toggleKey)
{
    // The waypoints belong to the application, so a flight without one gets no menu.
    if (!flight || !flight->application)
        return {};
    auto* menu = new VntWaypointMenu(flight->width / 2.0f, flight->height / 2.0f,
                                     byName ? "Navigate To: (sorted alphabetically)"
                                            : "Navigate To: (sorted by distance)");
    menu->toggleKey = toggleKey;
    // The same byName chooses the title and is passed on with the items, which keeps the heading
    // and the order in step.
    VntSelectionMenus::addWaypointItems(*menu, *flight, flight->application->waypoints, byName);
    return BtkRefPtr<VntFlightWidget>(new VntFlightWindow(menu));
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createFrqDialog(VntFlightModule* flight, int toggleKey)
{
    if (!flight)
        return {};
    auto* dialog = new VntFrqDialog(flight, flight->width / 2.0f, flight->height / 2.0f, 130, 50);
    dialog->toggleKey = toggleKey;
    return BtkRefPtr<VntFlightWidget>(new VntFlightWindow(dialog));
}
