/*
 * Keeps a flight as fixed-size binary records in one file and exports them in the IGC format. The
 * methods share the record count and the file position: writes go to the slot after the last
 * counted record, while reads advance from wherever the position stands, so a pass over the log
 * starts with rewind. The export reads the log back, turns records into fixes, moves the dates to
 * UTC and hands the result to IGCLib for writing.
 */
#include "aircraft/VntFlightLog.h"

#include "aircraft/IGCLib.h"
#include "aircraft/VntAircraft.h"
#include "base/BtkCalendar.h"
#include "base/BtkLogger.h"
#include "navdata/VntTask.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>

VntFlightLog::~VntFlightLog()
{
    close();
}

// Appending needs an existing file, since r+b does not create one; without append, old content is
// discarded.
bool VntFlightLog::open(const std::string& path, bool append)
{
    close();
    logPrintf(LOG_DEBUG, "Open flight log %s(append = %s", path.c_str(), append ? "true)" : "false)");
    file = fopen(path.c_str(), append ? "r+b" : "w+b");
    if (!file) {
        logPrintf(LOG_ERROR, "error: couldn't open flight log %s", path.c_str());
        return false;
    }
    records = 0;
    if (append) {
        fseek(file, 0, SEEK_END);
        long bytes = ftell(file);
        // The division drops an incomplete record at the end: a file ten and a half records long
        // counts 10, and the next write starts over the half.
        records = bytes > 0 ? static_cast<int32_t>(bytes / VntFlightLogRecord::size) : 0;
        logPrintf(LOG_DEBUG, "append log file: %d records", records);
        seekAppendPosition();
    }
    return true;
}

void VntFlightLog::seekAppendPosition()
{
    if (file)
        fseek(file, static_cast<long>(records) * VntFlightLogRecord::size, SEEK_SET);
}

bool VntFlightLog::writeRecord(const VntFlightLogRecord& record)
{
    if (!file)
        return false;
    uint8_t bytes[VntFlightLogRecord::size];
    record.encode(bytes);
    // The seek also separates an earlier read from this write, as C streams require.
    seekAppendPosition();
    bool written = fwrite(bytes, sizeof bytes, 1, file) == 1;
    // The flush runs even after a failed write. Only a flushed record is counted, so the next
    // write reuses the slot of a failed one.
    written = fflush(file) == 0 && written;
    if (written)
        ++records;
    return written;
}

// Fills the caller's record only on success. A record with the right check value but implausible
// contents sets outOfRange, and writeIgc then keeps the fixes before it instead of giving up.
bool VntFlightLog::readRecord(VntFlightLogRecord& record)
{
    if (!file)
        return false;
    uint8_t bytes[VntFlightLogRecord::size];
    if (fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    VntFlightLogRecord read;
    read.decode(bytes);
    outOfRange = false;
    if (read.checksum != VntFlightLogRecord::checkValue) {
        std::cerr << "error: flight log record has illegal checksum: " << read.checksum << std::endl;
        return false;
    }
    if (!read.isPlausible()) {
        outOfRange = true;
        logPrintf(LOG_ERROR, "VntFlightLog: record out of range (time %g, latitude %g, longitude %g), log read ends",
                  double(read.time), read.latitude, read.longitude);
        return false;
    }
    record = read;
    return true;
}

// A seek past the end can succeed, so an index that is too high fails in the read instead. Success
// leaves the position at the append slot, so a following readRecord does not continue with record
// i + 1.
bool VntFlightLog::readRecordAt(int32_t i, VntFlightLogRecord& record)
{
    if (!file || i < 0 || fseek(file, static_cast<long>(i) * VntFlightLogRecord::size, SEEK_SET) != 0) {
        std::cerr << "error: couldn't find flight log record " << i << std::endl;
        return false;
    }
    if (!readRecord(record))
        return false;
    seekAppendPosition();
    return true;
}

void VntFlightLog::rewind()
{
    if (file)
        fseek(file, 0, SEEK_SET);
}

void VntFlightLog::close()
{
    if (!file)
        return;
    logPrintf(LOG_DEBUG, "VntFlightLog::close()");
    fclose(file);
    // Clearing the pointer lets close run again, from the destructor or a new open, without
    // closing the file twice.
    file = nullptr;
}

namespace {

// A log record as an IGC fix: the UTC time of day in whole seconds (the record's clock
// minus the offset), degrees truncated toward zero with signed minutes, one altitude for
// both sources.
IgcFix igcFixOf(const VntFlightLogRecord& record, int utcOffsetSeconds)
{
    IgcFix fix;
    // A plausible record: 0 up to a day and a half; minus the offset it may lie before 0.
    long s = static_cast<long>(std::floor(record.time)) - utcOffsetSeconds;
    // The remainder of a negative number is negative in C++, hence the added day: a record at 3600
    // s with an offset of 7200 gives -3600, then 82800, which is 23:00.
    s = (s % 86400 + 86400) % 86400;
    fix.hour = static_cast<uint8_t>(s / 3600);
    fix.minute = static_cast<uint8_t>(s / 60 % 60);
    fix.second = static_cast<uint8_t>(s % 60);
    IgcPoint position(record.latitude, record.longitude, "");
    fix.latDegrees = position.latDegrees;
    fix.latMinutes = position.latMinutes;
    fix.lonDegrees = position.lonDegrees;
    fix.lonMinutes = position.lonMinutes;
    fix.validity = 'A';
    // Converting a value outside the int16 range would be undefined, so the altitude is limited
    // first; a non-finite one becomes 0.
    double altitude = std::isfinite(record.altitude) ? std::min(std::max(record.altitude, -32768.0), 32767.0) : 0.0;
    fix.pressureAltitude = fix.gnssAltitude = static_cast<int16_t>(altitude);
    fix.fxa = 1;
    fix.siu = 5;
    const uint16_t noisy = VntFlightLogRecord::ENGINE_RUNNING | VntFlightLogRecord::TOW_ATTACHED |
                           VntFlightLogRecord::WINCH_ATTACHED | VntFlightLogRecord::THERMAL_VISUALS;
    // One flag is enough: an aircraft on tow is marked 500 even with its own engine stopped.
    fix.enl = (record.flags & noisy) ? 500 : 0;
    return fix;
}

// The UTC date of the first fix: the flight's date, a day earlier or later where the
// offset moves the start across a midnight. The declaration's dates move with it.
void dateFromFirstFix(IGCLib& igc, float firstTime, int utcOffsetSeconds)
{
    // Rounds the time down as igcFixOf does, so that date and time of day agree. A start at 1800 s
    // with an offset of 3600 gives -1800 / 86400, rounded down to -1: the day before.
    const int days = static_cast<int>(std::floor((std::floor(firstTime) - utcOffsetSeconds) / 86400.0));
    if (days == 0)
        return;
    // A date not known (day 0) stays as it is.
    auto shift = [days](uint8_t& day, uint8_t& month, int16_t& year) {
        const BtkDate moved = Btk::addDays({day, month, year}, days);
        day = static_cast<uint8_t>(moved.day);
        month = static_cast<uint8_t>(moved.month);
        year = static_cast<int16_t>(moved.year);
    };
    shift(igc.date.day, igc.date.month, igc.date.year);
    if (igc.hasTask) {
        shift(igc.task.day, igc.task.month, igc.task.year);
        shift(igc.task.flightDay, igc.task.flightMonth, igc.task.flightYear);
    }
}

} // namespace

bool VntFlightLog::writeIgc(const std::string& path, IGCLib& igc, int utcOffsetSeconds)
{
    rewind();
    logPrintf(LOG_DEBUG, "B Records: #rec = %d", records);
    float lastTime = 0.0f;
    for (int32_t i = 0; i < records; ++i) {
        VntFlightLogRecord record;
        if (!readRecord(record)) {
            logPrintf(LOG_ERROR, "error: couldn't read flight log record %d", i);
            if (outOfRange)
                break; // a damaged tail: the fixes before it are the flight
            seekAppendPosition();
            return false;
        }
        // Thins the log: a record is kept only when it lies at least igcFixInterval seconds after
        // the last one kept.
        if (record.time < lastTime + igcFixInterval)
            continue;
        // Runs for the first kept record alone, as a second call would move the dates again.
        if (igc.fixes.empty())
            dateFromFirstFix(igc, record.time, utcOffsetSeconds);
        lastTime = record.time;
        igc.fixes.push_back(igcFixOf(record, utcOffsetSeconds));
    }
    bool written = igc.writeFile(path);
    seekAppendPosition();
    if (!written) {
        logPrintf(LOG_ERROR, "VntFlightLog: Write IGC file failed!");
        return false;
    }
    logPrintf(LOG_DEBUG, "IGC Done");
    return true;
}

// Divides the great-circle distance, at 111195 m per degree and ignoring altitude, by the time
// between the records. Positions 0.01 degrees of latitude apart after 30 s give 1111.95 / 30,
// about 37.1 m/s.
double VntFlightLog::speedBetween(const VntFlightLogRecord& a, const VntFlightLogRecord& b)
{
    const double degToRad = M_PI / 180.0;
    double latA = a.latitude * degToRad, latB = b.latitude * degToRad;
    double cosC = std::cos((a.longitude - b.longitude) * degToRad) * std::cos(latA) * std::cos(latB) +
                  std::sin(latA) * std::sin(latB);
    // Rounding can push cosC just past 1 or -1, where acos returns NaN, so both ends are limited.
    double distance = cosC >= 1.0 ? 0.0 : std::acos(std::max(cosC, -1.0)) / degToRad * 111195.0; // m
    float dt = b.time - a.time; // s, in single precision as the records hold it
    if (dt < 0.0f)
        dt += 86400.0f; // the clock passed midnight
    // Written as a negation so that a NaN time difference also ends here.
    if (!(dt > 0.0f)) {
        logPrintf(LOG_WARNING, "Resume flight: last two log records at the same time, speed 0");
        return 0.0;
    }
    return distance / dt;
}

// Five task points give a start, a finish and three turnpoints, the loop taking indices 1 to 3.
// hasTask is set last, so an early return leaves igc unchanged.
void VntFlightLog::declareTask(IGCLib& igc, const VntTask* task)
{
    if (!task || task->points.empty())
        return;
    const std::vector<VntTaskPoint>& points = task->points;
    logPrintf(LOG_DEBUG, "Task: #tp = %d", static_cast<int>(points.size()));
    if (points.size() < 2)
        return; // no start and finish of its own: exported undeclared
    igc.task = IgcTask();
    igc.task.taskNumber = 1;
    igc.task.turnpointCount = static_cast<int>(points.size()) - 2;
    auto pointOf = [](const VntTaskPoint& p) { return IgcPoint(p.lat, p.lon, p.name); };
    igc.task.start = pointOf(points.front());
    igc.task.finish = pointOf(points.back());
    for (size_t i = 1; i + 1 < points.size(); ++i)
        igc.task.turnpoints.push_back(pointOf(points[i]));
    igc.hasTask = true;
}

bool VntFlightLog::writeIgc(const std::string& path, const VntAircraft& aircraft, const IgcDate& flightDate,
                           int utcOffsetSeconds)
{
    IGCLib igc;
    logPrintf(LOG_DEBUG, "Write IGC Log: , Name = %s, Glider: %s", aircraft.pilotName.c_str(),
              aircraft.aircraftType.c_str());
    igc.date = flightDate;
    if (igc.date.day == 0) {
        time_t now = ::time(nullptr);
        struct tm local{};
        localtime_r(&now, &local);
        igc.date.day = static_cast<uint8_t>(local.tm_mday);
        igc.date.month = static_cast<uint8_t>(local.tm_mon + 1);
        // tm_year counts from 1900 and only two digits are kept, so 124 is stored as 24.
        igc.date.year = static_cast<int16_t>(local.tm_year % 100);
    }
    igc.pilot = aircraft.pilotName;
    igc.gliderType = aircraft.aircraftType;
    igc.gliderId = aircraft.registration;
    igc.competitionId = aircraft.competitionId;
    igc.frType = "Ventora";
    declareTask(igc, aircraft.task);
    // Copied after the fallback above so that declaration and header share one date; the other
    // writeIgc then moves both together when the first fix falls on another UTC day.
    if (igc.hasTask) {
        // Declared on the day of the flight, before it.
        igc.task.day = igc.task.flightDay = igc.date.day;
        igc.task.month = igc.task.flightMonth = igc.date.month;
        igc.task.year = igc.task.flightYear = igc.date.year;
    }
    return writeIgc(path, igc, utcOffsetSeconds);
}
