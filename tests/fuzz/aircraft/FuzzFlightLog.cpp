// "log/flight.log" as a resumed flight reads it: the records reload as the track, the
// aircraft takes its place from the last two, the task progress runs over the track and
// the IGC file is exported at the end. Any bytes, so also NaN and huge values.
#include "fuzz/FuzzUserFolder.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntTask.h"

#include <cstdint>

namespace {

VntTaskPoint point(double lat, double lon, int zone)
{
    VntTaskPoint p;
    p.lat = lat;
    p.lon = lon;
    p.oz = zone;
    p.name = "TP";
    return p;
}

struct Fixture
{
    Fixture()
    {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        Btk::userDir = fuzzFolder().path();
        auto* task = new VntTask; // the aircraft owns it
        for (const VntTaskPoint& p : {point(47.0, 10.0, 2), point(47.1, 10.2, 1), point(47.0, 10.0, 0)})
            task->addTurnPoint(p);
        task->computeLength();
        aircraft.controls = new VntAircraftControls();
        aircraft.task = task;
        flight.playerAircraft = &aircraft;
    }
    VntAircraft aircraft{"vt-trainer"};
    VntFlightContext flight;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture f;
    writeFuzzFile("log/flight.log", data, size);
    if (f.aircraft.openFlightLog(true, &f.flight) && f.aircraft.resumeFlight()) {
        VntFlightLogRecord last;
        if (f.aircraft.getLastFlightRecord(last))
            f.aircraft.resumeTask(last.time);
    }
    f.aircraft.saveIgcFile();
    return 0;
}
