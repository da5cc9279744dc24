/*
 * Passes requests for flight screen parts on to the userInterface member with their arguments
 * unchanged, and returns what it makes. Two parts are built right here instead: the map screen,
 * which belongs to the interface class itself, and the 3D task marks, which the flight services
 * make without asking userInterface. Nothing is cached, so a second call asks for a second object.
 */
#include "net/services/VntProgramServices.h"

#include "sim/VntFlightHud.h"
#include "sim/VntFlightWidget.h"
#include "simui/map/VntMapScreen.h"
#include "simui/taskzones/VntTaskGfx.h"

VntMapScreenInterface* VntProgramInterface::createMapScreen(VntApplication* application)
{
    // The new screen goes out as a bare pointer and nothing here keeps or deletes it, so its
    // lifetime is up to the receiver.
    return new VntMapScreen(application);
}

std::unique_ptr<VntFlightHud> VntProgramServices::createHud()
{
    return userInterface.createHud();
}

BtkRefPtr<VntFlightWidget> VntProgramServices::createMenuBar(VntFlightModule* flight)
{
    return userInterface.createMenuBar(flight);
}

BtkRefPtr<VntChatWindowBase> VntProgramServices::createFlightChatWindow(VntFlightModule* flight, double x, double y,
                                                                        double width, double height)
{
    return userInterface.createFlightChatWindow(flight, x, y, width, height);
}

BtkRefPtr<VntHelpWindowBase> VntProgramServices::createHelpWindow(double x, double y, double width, double height)
{
    return userInterface.createHelpWindow(x, y, width, height);
}

BtkRefPtr<VntFlightWidget> VntProgramServices::createWindow(VntFlightModule* flight, VntFlightWindowKind kind,
                                                            int toggleKey)
{
    return userInterface.createWindow(flight, kind, toggleKey);
}

BtkRefPtr<VntFlightWidget> VntProgramServices::createResultsMenu(VntFlightModule* flight, int toggleKey)
{
    return userInterface.createResultsMenu(flight, toggleKey);
}

BtkRefPtr<VntFlightWidget> VntProgramServices::createStandingsPlot(VntFlightModule* flight, int toggleKey)
{
    return userInterface.createStandingsPlot(flight, toggleKey);
}

BtkRefPtr<VntFlightWidget> VntProgramServices::createWaypointMenu(VntFlightModule* flight, bool byName,
                                                                   int toggleKey)
{
    return userInterface.createWaypointMenu(flight, byName, toggleKey);
}

BtkRefPtr<VntFlightWidget> VntProgramServices::createFrqDialog(VntFlightModule* flight, int toggleKey)
{
    return userInterface.createFrqDialog(flight, toggleKey);
}

BtkRefPtr<VntTaskMarksNode> VntProgramServices::createTaskMarks(GngScene* scene)
{
    // Wrapped in a counted reference at once, so the node lives as long as somebody holds one; no
    // copy of the reference stays in this class.
    return BtkRefPtr<VntTaskMarksNode>(new VntTaskGfx(scene));
}
