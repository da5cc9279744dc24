// The in-simulator interface's part of the flight: the HUD and the menu bar for the flight
// screen, the widget style and fonts for the simulator shell. The simulator installs it at
// start; the parts it does not override stay the null ones of the layers below.
#pragma once

#include "sim/VntFlightServices.h"
#include "sim/VntUserInterface.h"

class VntInterfaceServices : public VntFlightServices, public VntUserInterface
{
public:
    std::unique_ptr<VntFlightHud> createHud() override;
    // Entries carry the keys of the flight screen's own bindings.
    BtkRefPtr<VntFlightWidget> createMenuBar(VntFlightModule* flight) override;
    // The selection menus of the aircraft, the padlock target and the waypoints.
    BtkRefPtr<VntFlightWidget> createWindow(VntFlightModule* flight, VntFlightWindowKind kind, int toggleKey) override;
    BtkRefPtr<VntChatWindowBase> createFlightChatWindow(VntFlightModule* flight, double x, double y, double width,
                                                          double height) override;
    BtkRefPtr<VntHelpWindowBase> createHelpWindow(double x, double y, double width, double height) override;
    BtkRefPtr<VntFlightWidget> createResultsMenu(VntFlightModule* flight, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createStandingsPlot(VntFlightModule* flight, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createWaypointMenu(VntFlightModule* flight, bool byName, int toggleKey) override;
    BtkRefPtr<VntFlightWidget> createFrqDialog(VntFlightModule* flight, int toggleKey) override;

    void initStyle(int fontSize, double pixelRatio) override;
    void cleanupFonts() override;
    VntMapScreenInterface* createMapScreen(VntApplication* application) override;
};
