// vtsim: the glider flight simulator.
#include "sim/VntSimulatorMain.h"

int main(int argc, char** argv)
{
    return vtsimMain(argc, argv);
}
