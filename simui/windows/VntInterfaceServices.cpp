#include "simui/windows/VntInterfaceServices.h"

#include "base/BtkLogger.h"
#include "sim/VntApplication.h"
#include "sim/VntNullMapScreen.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntFlightMenuBar.h"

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
