#include "simui/windows/VntInterfaceServices.h"

#include "base/BtkLogger.h"
#include "sim/VntApplication.h"
#include "sim/VntNullMapScreen.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntFlightMenuBar.h"
#include "simui/windows/VntFlightWindow.h"
#include "simui/windows/VntSelectionMenus.h"

std::unique_ptr<VntFlightHud> VntInterfaceServices::createHud()
{
    return std::make_unique<VntHud>();
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createMenuBar(VntFlightModule* flight)
{
    static const VntKeyboardMap unbound;
    const VntKeyboardMap& keys = flight && flight->application ? flight->application->keyboardMap : unbound;
    return BtkRefPtr<VntFlightWidget>(new VntFlightMenuBar(flight, keys));
}

BtkRefPtr<VntFlightWidget> VntInterfaceServices::createWindow(VntFlightModule* flight, VntFlightWindowKind kind,
                                                              int toggleKey)
{
    if (!flight)
        return BtkRefPtr<VntFlightWidget>();
    BtkRefPtr<VntPopupMenu> menu;
    switch (kind) {
    case VntFlightWindowKind::aircraftMenu:
    case VntFlightWindowKind::padlockMenu:
        menu = VntSelectionMenus::aircraftMenu(*flight, kind == VntFlightWindowKind::padlockMenu, toggleKey);
        break;
    case VntFlightWindowKind::waypointsByDistance:
    case VntFlightWindowKind::waypointsByName: {
        if (!flight->application)
            break;
        const bool byName = kind == VntFlightWindowKind::waypointsByName;
        menu = new VntPopupMenu(flight->width / 2.0f, flight->height / 2.0f, 12, 2,
                                byName ? "Navigate To: (sorted alphabetically)" : "Navigate To: (sorted by distance)", 7);
        menu->toggleKey = toggleKey;
        VntSelectionMenus::addWaypointItems(*menu, *flight, flight->application->waypoints, byName);
        break;
    }
    default: break;
    }
    if (!menu)
        return BtkRefPtr<VntFlightWidget>();
    return BtkRefPtr<VntFlightWidget>(new VntFlightWindow(menu.get()));
}

void VntInterfaceServices::initStyle(int fontSize, double pixelRatio)
{
    if (!VntWidget::initStyle(fontSize, pixelRatio))
        logPrintf(LOG_WARNING, "The interface fonts did not all load from the data folder");
}

void VntInterfaceServices::cleanupFonts()
{
    VntWidget::cleanupFonts();
}

VntMapScreenInterface* VntInterfaceServices::createMapScreen(VntApplication* application)
{
    return new VntNullMapScreen(application);
}
