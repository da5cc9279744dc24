// vtsim: the glider flight simulator.
#include "net/services/VntProgramServices.h"
#include "sim/VntSimulatorMain.h"

int main(int argc, char** argv)
{
    // The layers above the flight screen put in their parts: instruments, devices, links,
    // and the interface's HUD, windows, menus and widget style.
    VntProgramServices services;
    VntFlightServices::install(&services);
    VntUserInterface::install(&services.userInterface);
    const int code = vtsimMain(argc, argv);
    VntUserInterface::install(nullptr);
    VntFlightServices::install(nullptr);
    return code;
}
