// What vtsim installs before its window exists: the simulator's instruments, devices and
// data links, with the in-simulator interface's HUD, menu bar, windows (chat, help,
// standings, task progress, selection and waypoint menus, radio frequency dialog), 3D task
// zones, widget style and map screen. The interface's parts are forwarded to its services,
// so the flight screen and the map screen open the same windows as the interface's tests.
#pragma once

#include "net/services/VntSimulatorServices.h"
#include "simui/windows/VntInterfaceServices.h"

// The interface's services with the real map screen.
class VntProgramInterface : public VntInterfaceServices
{
public:
    VntMapScreenInterface* createMapScreen(VntApplication* application) override;
};

class VntProgramServices : public VntSimulatorServices
{
public:
    std::unique_ptr<VntFlightHud> createHud() override;
    BtkRefPtr<VntFlightWidget> createMenuBar(VntFlightModule* flight) override;
    BtkRefPtr<VntChatWindowBase> createFlightChatWindow(VntFlightModule* flight, double x, double y, double width,
                                                          double height) override;
    BtkRefPtr<VntHelpWindowBase> createHelpWindow(double x, double y, double width, double height) override;
    BtkRefPtr<VntFlightWidget> createWindow(VntFlightModule* flight, VntFlightWindowKind kind, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createResultsMenu(VntFlightModule* flight, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createStandingsPlot(VntFlightModule* flight, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createWaypointMenu(VntFlightModule* flight, bool byName, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createFrqDialog(VntFlightModule* flight, int toggleKey) override;
    BtkRefPtr<VntTaskMarksNode> createTaskMarks(GngScene* scene) override;

    // Installed as the program's user interface beside these flight services.
    VntProgramInterface userInterface;
};
