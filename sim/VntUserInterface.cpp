/*
 * Holds the pointer through which the shell reaches its interface, with a null object behind it.
 */
#include "sim/VntUserInterface.h"

#include "sim/VntNullMapScreen.h"

namespace {
VntUserInterface* installed = nullptr;
}

VntUserInterface::~VntUserInterface() = default;

VntUserInterface& VntUserInterface::current()
{
    static VntNullUserInterface nullInterface;
    // Looked up per call, so a later install takes effect at once.
    return installed ? *installed : nullInterface;
}

void VntUserInterface::install(VntUserInterface* ui)
{
    installed = ui;
}

VntMapScreenInterface* VntNullUserInterface::createMapScreen(VntApplication* application)
{
    return new VntNullMapScreen(application);
}
