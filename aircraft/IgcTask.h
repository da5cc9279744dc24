// The task declared in an IGC file's C records: declaration and flight dates, task number,
// take-off, start, turn points, finish and landing.
#pragma once

#include "aircraft/IgcPoint.h"

#include <cstdint>
#include <string>
#include <vector>

struct IgcTask
{
    uint8_t day = 0; // declaration date
    uint8_t month = 0;
    int16_t year = 0;
    uint8_t hour = 0; // declaration time
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t flightDay = 0;
    uint8_t flightMonth = 0;
    int16_t flightYear = 0;
    int taskNumber = 0;
    int turnpointCount = 0; // as announced; the list may hold fewer
    std::string name;
    IgcPoint takeoff;
    IgcPoint start;
    IgcPoint finish;
    IgcPoint landing;
    std::vector<IgcPoint> turnpoints;
};
