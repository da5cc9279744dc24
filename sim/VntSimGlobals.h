// Process-wide values of the simulator: the application and the current screen, the options
// record, the time scale, the simulated time of day and physics time, the label mode, the
// multiplayer server's flags and the global simulation lock.
#pragma once

#include <cstdint>

class BtkMutex;
class VntApplication;
class VntOptions;
class VntScreen;

// The one application window; set by its constructor, cleared by its cleanup.
extern VntApplication* theApplication;
// The screen that gets input, steps and paints; null until module initialisation ends.
extern VntScreen* currentScreen;
// The contents of "options.dat", read once at start.
extern VntOptions theOptions;
// Simulated seconds per real second, 0.5 to 64; 1 at start.
extern double timeScale;
// Aircraft labels: 0 hidden, 1 with the alternating line, 2 without.
extern int labelMode;
// Simulated time of day (ms since midnight).
extern uint32_t timeOfDayMs;
// Physics time simulated since the flight started (s).
extern double simulatedTime;
// The server's permissions (bit 0 thermal visuals, bit 1 track visuals, bit 5 time of day
// runs); 0xFF, everything allowed, until a server says otherwise.
extern int serverFlags;

// Held by the flight step, the flight render, the map render and the wave generator threads.
BtkMutex& simulationLock();
