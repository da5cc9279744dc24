/*
 * Turns a pilot file key into a newly allocated pilot by exact string comparison. Nothing here
 * keeps the pointer, so the caller must take charge of it.
 */
#include "aircraft/VntPilotFactory.h"

#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntResearchPilot.h"
#include "aircraft/VntSoaringPilot.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntTestPilot.h"
#include "aircraft/VntUAVPilot.h"

namespace Vnt {

// A further pilot needs its key here, a branch in createPilot, and the array size raised both here
// and in the header.
const char* const pilotFileKeys[6] = {"autopilot_file",     "tow_pilot_file",     "uav_pilot_file",
                                      "test_pilot_file",    "soaring_pilot_file", "research_pilot_file"};

VntAutoPilot* createPilot(const std::string& key)
{
    if (key == "autopilot_file")
        return new VntAutoPilot;
    if (key == "tow_pilot_file")
        return new VntTowPilot;
    if (key == "soaring_pilot_file")
        return new VntSoaringPilot;
    if (key == "uav_pilot_file")
        return new VntUAVPilot;
    if (key == "test_pilot_file")
        return new VntTestPilot;
    if (key == "research_pilot_file")
        return new VntResearchPilot;
    return nullptr;
}

} // namespace Vnt
