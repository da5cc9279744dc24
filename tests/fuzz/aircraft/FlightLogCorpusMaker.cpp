// Writes the seeds of the flight-log harness with the log's own writer: a short flight
// north with the controls, engine and hook flags changing, one with a record of a wrong
// check value and one whose last record is out of range.
#include "aircraft/VntFlightLog.h"

#include "fuzz/FuzzCorpusMaker.h"

#include <cmath>

namespace {

VntFlightLogRecord recordAt(int i)
{
    VntFlightLogRecord r;
    r.time = 36000.0f + 0.5f * float(i);
    r.latitude = 47.09 + i * 1e-4;
    r.longitude = 10.16;
    r.altitude = 400.0 + i;
    r.heading = 10.0f;
    r.flaps = uint8_t(i * 7);
    r.throttle = uint8_t(i * 3);
    r.airbrakes = uint8_t(i * 11);
    r.flags = uint16_t((i * 9) % 128); // every flag bit set in some record
    return r;
}

bool writeLog(const std::string& path, int count, int damaged, bool outOfRange)
{
    VntFlightLog log;
    if (!log.open(path, false))
        return false;
    for (int i = 0; i < count; ++i) {
        VntFlightLogRecord r = recordAt(i);
        if (i == damaged)
            r.checksum = 1;
        if (outOfRange && i == count - 1)
            r.latitude = std::nan("");
        if (!log.writeRecord(r))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runCorpusMaker(argc, argv, [](const std::string& folder) {
        return writeLog(folder + "/flight.log", 16, -1, false) && writeLog(folder + "/damaged.log", 12, 5, false) &&
               writeLog(folder + "/nan-tail.log", 12, -1, true) && writeLog(folder + "/two.log", 2, -1, false);
    });
}
