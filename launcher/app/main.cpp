// vt_gui: the launcher of the glider flight simulator.
#include "launcher/app/LauncherStartup.h"

int main(int argc, char** argv)
{
    return vtGuiMain(argc, argv);
}
