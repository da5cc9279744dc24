// An aircraft's flight log: the file of its 52-byte records (see VntFlightLogRecord.h),
// appended twice a second and flushed each time, read back to resume a flight, and turned
// into the aircraft's IGC file at the end of the flight. The log of a resumed flight is
// continued, so the IGC file covers the whole flight.
#pragma once

#include "aircraft/VntFlightLogRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>

class IGCLib;
struct IgcDate;
class VntAircraft;
class VntTask;

class VntFlightLog
{
public:
    VntFlightLog() = default;
    ~VntFlightLog();
    VntFlightLog(const VntFlightLog&) = delete;
    VntFlightLog& operator=(const VntFlightLog&) = delete;

    // Truncates the file, or with append continues it after its last whole record.
    bool open(const std::string& path, bool append);
    bool isOpen() const { return file != nullptr; }
    // False without an open file.
    bool writeRecord(const VntFlightLogRecord& record);
    // The record at the current position; false (with a log line) for a wrong check value
    // or a value out of range.
    bool readRecord(VntFlightLogRecord& record);
    // Record i; afterwards the position is back where the next record goes.
    bool readRecordAt(int32_t i, VntFlightLogRecord& record);
    void rewind();
    void close();

    // The aircraft's IGC file: its names, its task and the log's fixes, with "Ventora" as
    // the recorder type. The records' clock runs `utcOffsetSeconds` ahead of UTC: the fixes
    // carry UTC, and the header and the declaration the UTC date of the first fix (from the
    // flight's date, a day of 0: the computer's date), which stays past midnight.
    bool writeIgc(const std::string& path, const VntAircraft& aircraft, const IgcDate& flightDate,
                  int utcOffsetSeconds = 0);
    // Declares a task of two or more points: start, the points between, finish. A single
    // point cannot be declared and is left out.
    static void declareTask(IGCLib& igc, const VntTask* task);

    // Appends the log's fixes, at least 4 s apart and in UTC, to an IGC record that carries
    // the header and task, moves its dates to the UTC date of the first fix, and writes it
    // to path. False (and no IGC file) on a record with a wrong check value; a record out of
    // range ends the fixes there and the file is still written.
    bool writeIgc(const std::string& path, IGCLib& igc, int utcOffsetSeconds = 0);

    // Speed (m/s) from record a to the later record b: the great-circle distance at 111195 m
    // per degree over their time difference; a day is added across midnight, and equal
    // times give 0 with a log line.
    static double speedBetween(const VntFlightLogRecord& a, const VntFlightLogRecord& b);

    // Whole records in the file; -1 before the first open.
    int32_t getRecordCount() const { return records; }

    static constexpr float igcFixInterval = 4.0f; // s

private:
    // Where the next record goes: after the last whole one, over a torn tail.
    void seekAppendPosition();

    FILE* file = nullptr;
    int32_t records = -1;
    bool outOfRange = false; // the last read failed on a value out of range
};
