// One IGC flight recorder file in memory (header, declared task, fixes), read from and
// written to the IGC text format. Handles the subset the simulator, replay and launcher
// need: the A record, a fixed set of H records, the I record's FXA, SIU and ENL, one task
// in C records, and B records. Diagnostics go to standard error. A short example:
//
//   AXXX000
//   HFDTE170626                     # or HFDTEDATE:170626,01, as recorders since 2016
//   HFPLTPILOT:Jo Bloggs
//   I033638FXA3940SIU4143ENL
//   C170626120000170626000100
//   C0000000N00000000E
//   C4712345N00812345EStart
//   C4730000N00830000EFinish
//   C0000000N00000000E
//   B1200004712345N00812345EA010000100000105000
#pragma once

#include "aircraft/IgcFix.h"
#include "aircraft/IgcTask.h"

#include <cstdint>
#include <string>
#include <vector>

struct IgcDate
{
    uint8_t day = 0;
    uint8_t month = 0;
    int16_t year = 0;
};

class IGCLib
{
public:
    IGCLib() = default;

    // True when the end of the file is reached and it held any flight recorder's record
    // (readError says why not). A malformed A or H record costs that record, and so does a
    // first line that is no A record, each with a log line. A malformed B record drops
    // that fix, and so does a fix less than an hour earlier than the one before (out of order; a larger
    // step back is midnight). A declaration that does not parse, announces a turn-point
    // count outside 0-99 or holds only placeholder points at 0°,0° drops the task, never
    // the flight. Fields the file does not set keep their values; header texts are
    // trimmed.
    bool readFile(const std::string& path);
    // Why the last readFile failed, for a person to read; empty after a success.
    const std::string& readError() const { return readError_; }
    // Replaces any file of that name, through a temporary file renamed over it.
    bool writeFile(const std::string& path) const;
    // The file's text as writeFile writes it.
    std::string toText() const;

    // Altitude (m) of fix i: pressure altitude when any fix has a non-zero one (decided on
    // the first call, for the record's lifetime), else the GNSS altitude; 0 out of range.
    double getAltitude(size_t i);

    // "%02d%02d%02d" of day, month, two-digit year.
    static std::string writeDate(const IgcDate& date);
    // DDMMmmm{N|S}DDDMMmmm{E|W}: magnitudes, thousandths of a minute truncated.
    static std::string writeLatLon(int16_t latDegrees, float latMinutes, int16_t lonDegrees, float lonMinutes);
    std::string writeTask() const;

    // Longest line read; the rest of a longer line is skipped.
    static constexpr size_t maxLine = 255;
    // The reader drops a fix less than this many seconds before the one before it: a fix
    // out of order, not midnight.
    static constexpr int outOfOrderLimit = 3600;
    // Users of the fixes (replay, analysis) count a step back of this many seconds or more
    // as midnight and add a day.
    static constexpr int midnightStepBack = 10000;

    std::string manufacturer = "XXX";
    std::string loggerId = "000";
    IgcDate date;
    int fxa = 500;
    std::string pilot = "Unknown";
    std::string gliderType = "Unknown";
    std::string gliderId = "Unknown";
    std::string frType = "Unknown";
    std::string gps = "Unknown";
    std::string hardwareVersion = "1.0";
    std::string firmwareVersion = "1.0";
    std::string competitionId;
    std::string competitionClass;
    IgcTask task;
    bool hasTask = false;
    int fxaColumn = -1; // 1-based start column in a B record; -1 absent
    int siuColumn = -1;
    int enlColumn = -1;
    int altitudeSource = -1; // -1 undecided, 0 GNSS, 1 pressure
    std::vector<IgcFix> fixes;

private:
    class LineReader;
    bool fail(const std::string& reason);
    bool inTimeOrder(const IgcFix& fix) const;
    bool taskIsUsable() const;
    // Standard error and a log line for a record the reader leaves out.
    static void skipRecord(const std::string& path, const std::string& reason, const std::string& line);
    void readManufacturer(const std::string& path, const std::string& line);
    void readHeader(const std::string& path, const std::string& line);
    void readExtensions(const std::string& line);
    bool readTask(LineReader& reader, const std::string& line);
    static bool readTaskPoint(const std::string& line, IgcPoint& point);
    bool readFix(const std::string& line, IgcFix& fix) const;

    std::string readError_;
};
