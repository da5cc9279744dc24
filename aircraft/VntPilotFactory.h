// The automatic pilots an aircraft definition can name, by the key that names the pilot
// file. Each pilot joins here as it is built; a key whose pilot is not built yet makes
// no pilot, so the definition is refused.
#pragma once

#include <string>

class VntAutoPilot;

namespace Vnt {

// In the order the definition reader tries them.
extern const char* const pilotFileKeys[6];

// A new pilot for the key, or null when this build has none for it.
VntAutoPilot* createPilot(const std::string& key);

} // namespace Vnt
