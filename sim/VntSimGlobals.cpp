/*
 * Gives the simulator's shared state its storage and start values.
 */
#include "sim/VntSimGlobals.h"

#include "base/BtkMutex.h"
#include "navdata/VntOptions.h"

VntApplication* theApplication = nullptr;
VntScreen* currentScreen = nullptr;
VntOptions theOptions;
double timeScale = 1.0;
int labelMode = 0;
uint32_t timeOfDayMs = 0;
double simulatedTime = 0.0;
int serverFlags = 0xFF;

BtkMutex& simulationLock()
{
    // Built on first call, so it exists whenever it is needed.
    static BtkMutex lock;
    return lock;
}
