// vtsim: the glider flight simulator.
#include "net/services/VntSimulatorServices.h"
#include "sim/VntSimulatorMain.h"

int main(int argc, char** argv)
{
    // The layers above the flight screen put in their parts: instruments, devices, links.
    VntSimulatorServices services;
    VntFlightServices::install(&services);
    const int code = vtsimMain(argc, argv);
    VntFlightServices::install(nullptr);
    return code;
}
