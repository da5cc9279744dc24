// vtsim: the glider flight simulator.
#include "net/services/VntSimulatorServices.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntSimulatorMain.h"
#include "simui/map/VntMapScreen.h"
#include "simui/taskzones/VntTaskGfx.h"
#include "simui/windows/VntInterfaceServices.h"

namespace {

// The interface's widget style, fonts and map screen.
class UserInterface : public VntInterfaceServices
{
public:
    VntMapScreenInterface* createMapScreen(VntApplication* application) override
    {
        return new VntMapScreen(application);
    }
};

// The interface's HUD, menu bar and task zones beside the instruments, devices and links.
class SimulatorServices : public VntSimulatorServices
{
public:
    std::unique_ptr<VntFlightHud> createHud() override { return userInterface.createHud(); }
    BtkRefPtr<VntFlightWidget> createMenuBar(VntFlightModule* flight) override
    {
        return userInterface.createMenuBar(flight);
    }
    BtkRefPtr<VntTaskMarksNode> createTaskMarks(GngScene* scene) override
    {
        return BtkRefPtr<VntTaskMarksNode>(new VntTaskGfx(scene));
    }

    UserInterface userInterface;
};

} // namespace

int main(int argc, char** argv)
{
    // The layers above the flight screen put in their parts: instruments, devices, links,
    // and the interface's HUD, menus and widget style.
    SimulatorServices services;
    VntFlightServices::install(&services);
    VntUserInterface::install(&services.userInterface);
    const int code = vtsimMain(argc, argv);
    VntUserInterface::install(nullptr);
    VntFlightServices::install(nullptr);
    return code;
}
