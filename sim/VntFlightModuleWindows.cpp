// The windows the flight screen opens on keys and command words.
#include "sim/VntFlightModule.h"

#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"

namespace {

// A null window means the services have none of that kind: the list stays as it was and the caller
// gets false. Otherwise the list takes a reference of its own, which keeps the window alive once
// the caller's pointer is gone.
bool openShown(std::list<BtkRefPtr<VntFlightWidget>>& rootWidgets, BtkRefPtr<VntFlightWidget> window)
{
    if (!window)
        return false;
    window->setShown(true);
    rootWidgets.push_back(window);
    return true;
}

} // namespace

bool VntFlightModule::openResultsMenu(int toggleKey)
{
    return openShown(rootWidgets, services.createResultsMenu(this, toggleKey));
}

bool VntFlightModule::openStandingsPlot(int toggleKey)
{
    return openShown(rootWidgets, services.createStandingsPlot(this, toggleKey));
}

bool VntFlightModule::openWaypointMenu(bool byName, int toggleKey)
{
    return openShown(rootWidgets, services.createWaypointMenu(this, byName, toggleKey));
}

bool VntFlightModule::openFrqDialog(int toggleKey)
{
    return openShown(rootWidgets, services.createFrqDialog(this, toggleKey));
}

void VntFlightModule::openChatWindow()
{
    // Unlike the menus, the chat window is not added to rootWidgets here; it is opened through its
    // own pointer.
    if (chatWindow && !chatWindow->isShown())
        chatWindow->open();
}

void VntFlightModule::showHelpWindow()
{
    // Without the isShown() test, a help window already on screen would be appended to rootWidgets
    // a second time.
    if (helpWindow && !helpWindow->isShown())
        openShown(rootWidgets, helpWindow.get());
}

// Hiding is only a setShown(false) call: nothing is erased from rootWidgets here.
void VntFlightModule::hideResultsMenus()
{
    for (const BtkRefPtr<VntFlightWidget>& widget : rootWidgets)
        if (widget->isResultsMenu() && widget->isShown())
            widget->setShown(false);
}

void VntFlightModule::hideStandingsPlots()
{
    for (const BtkRefPtr<VntFlightWidget>& widget : rootWidgets)
        if (widget->isStandingsPlot() && widget->isShown())
            widget->setShown(false);
}
