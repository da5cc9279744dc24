// Writes the seeds of the flight-log harness with the log's own writer: a short flight
// north with the controls, engine and hook flags changing, one with a record of a wrong
// check value and one whose last record is out of range.
#include "aircraft/VntFlightLog.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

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
    r.flags = uint16_t(i % 128);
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
    if (argc != 2) {
        fprintf(stderr, "usage: make_flight_log_corpus <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    bool ok = writeLog(folder + "/flight.log", 40, -1, false);
    ok = writeLog(folder + "/damaged.log", 12, 5, false) && ok;
    ok = writeLog(folder + "/nan-tail.log", 12, -1, true) && ok;
    ok = writeLog(folder + "/two.log", 2, -1, false) && ok;
    std::ofstream(folder + "/corpus.stamp") << "written\n";
    return ok ? 0 : 1;
}
