// The aircraft's flight-log operations: opening (and reloading on a resume), the record of
// the present state, resuming from the last two records and the IGC export.
#include "aircraft/VntAircraft.h"
#include "aircraft/IGCLib.h"

#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntLogNames.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkSimContext.h"
#include "flight/VntAirProperties.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntEngineModel.h"
#include "flight/VntTowHook.h"
#include "navdata/VntTask.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr double radToDeg = 57.29577951308232;
// saveIgcFile() recognises the player's log by this name, not by the flight context, so opening
// and saving must share the constant.
const char* const playerLogName = "flight";
const char* const playerIgcName = "lastflight";
constexpr double flightLogMessageSeconds = 15.0;
constexpr int flightLogMessagePriority = 10; // above the flight's own messages

std::string logFolder() { return Btk::userDir + "/log/"; }

} // namespace

// The player is recognised by the context's playerAircraft pointer; with a null flight the
// aircraft counts as another one and takes a claimed name. A failure before the reload leaves its
// cause in flightLogProblem. A log that is still open is closed first.
bool VntAircraft::openFlightLog(bool resume, const VntFlightContext* flight)
{
    flightLog.close();
    const bool isPlayer = flight && flight->playerAircraft == this;
    flightLogName = isPlayer ? playerLogName : VntLogNames::claim(this, competitionId);
    const std::string path = logFolder() + flightLogName + ".log";
    logPrintf(LOG_DEBUG, "VntAircraft: %s: Open flight log", registration.c_str());
    flightLogProblem.clear();
    flightLogProblemShown = false;
    if (!Btk::makeFolder(logFolder())) {
        flightLogProblem = "the log folder cannot be made";
        return false;
    }
    // errno is read straight after the failed open, before another library call can overwrite it.
    if (!flightLog.open(path, resume)) {
        flightLogProblem = strerror(errno);
        return false;
    }
    if (!resume || flightLog.getRecordCount() <= 0)
        return true;

    // Cleared first, so that resuming twice does not double the fixes. The loop reads sequentially
    // and therefore has to start from the first record.
    trackFixes.clear();
    logPrintf(LOG_INFO, "VntAircraft: %s: Resume flight", registration.c_str());
    flightLog.rewind();
    for (int32_t i = 0; i < flightLog.getRecordCount(); ++i) {
        VntFlightLogRecord record;
        if (!flightLog.readRecord(record)) {
            // The fixes read so far stay in trackFixes and the log stays open; the caller learns
            // of the failure from the result alone.
            logPrintf(LOG_ERROR, "VntAircraft: %s: Couldn't read flight log entry", registration.c_str());
            return false;
        }
        VntTrackFix fix;
        fix.time = record.time;
        fix.lat = record.latitude;
        fix.lon = record.longitude;
        fix.alt = record.altitude;
        trackFixes.push_back(fix);
    }
    return true;
}

// Fills a record from the aircraft's present state and appends it. Angles go in as degrees, which
// resumeFlight() turns back with the same factor.
bool VntAircraft::writeFlightRecord(const VntFlightContext* flight)
{
    if (!flightLog.isOpen())
        return false;
    VntFlightLogRecord record;
    const double clockMs = flight ? flight->stepTimeMs() : BtkSimContext::current().simulationTimeMs();
    // Whole milliseconds, then seconds: 12345.9 ms gives 12345 and is stored as 12.345 s.
    record.time = static_cast<float>(std::floor(clockMs) / 1000.0);
    record.latitude = latitude;
    record.longitude = longitude;
    record.altitude = altitude;
    record.roll = static_cast<float>(roll * radToDeg);
    record.pitch = static_cast<float>(pitch * radToDeg);
    record.heading = static_cast<float>(heading * radToDeg);
    record.setControls(controls);
    if (massModel)
        record.setWater(massModel->waterMass, massModel->waterCapacity);
    // The flags are or-ed in one by one, so bits already set in the record stay.
    if (engine && engine->power > 0.0)
        record.flags |= VntFlightLogRecord::ENGINE_RUNNING;
    if (towHook && towHook->engaged)
        record.flags |= VntFlightLogRecord::TOW_ATTACHED;
    if (winchHook && winchHook->engaged)
        record.flags |= VntFlightLogRecord::WINCH_ATTACHED;
    if (flight && flight->thermalVisuals)
        record.flags |= VntFlightLogRecord::THERMAL_VISUALS;
    // Library calls set errno on failure but do not clear it on success; without this an old error
    // could be reported as the cause of a failed write.
    errno = 0;
    if (flightLog.writeRecord(record))
        return true;
    // The first cause is kept, since later writes may fail for a different, secondary reason.
    if (flightLogProblem.empty())
        flightLogProblem = errno ? strerror(errno) : "write failed";
    return false;
}

// Does not test flightLogProblemShown itself: the caller has to, or the message comes again at
// each call. openFlightLog() clears the flag for the next log.
void VntAircraft::showFlightLogProblem(VntFlightContext& flight)
{
    static const float red[4] = {1.0f, 0.2f, 0.2f, 1.0f};
    logPrintf(LOG_ERROR, "VntAircraft: %s: flight log %s%s.log not written: %s", registration.c_str(),
              logFolder().c_str(), flightLogName.c_str(), flightLogProblem.c_str());
    flight.hud().addMessage("Flight log not written: " + flightLogProblem + " - this flight will not be saved", red,
                            flightLogMessageSeconds, flightLogMessagePriority);
    flightLogProblemShown = true;
}

bool VntAircraft::getLastFlightRecord(VntFlightLogRecord& record)
{
    if (flightLog.getRecordCount() < 1) {
        logPrintf(LOG_ERROR, "VntAircraft::getLastFlightRecord() failed: no records!");
        return false;
    }
    return flightLog.readRecordAt(flightLog.getRecordCount() - 1, record);
}

bool VntAircraft::resumeFlight(VntAtmosphere* atmosphere)
{
    // Two records are the minimum because the speed comes from the difference between them. Both
    // are read before anything is set, so a failed read leaves the aircraft as it was.
    const int32_t count = flightLog.getRecordCount();
    if (count < 2) {
        logPrintf(LOG_ERROR, "Resume flight failed: too few log records");
        return false;
    }
    VntFlightLogRecord before, last;
    if (!flightLog.readRecordAt(count - 2, before) || !flightLog.readRecordAt(count - 1, last))
        return false;
    setPosition(last.latitude, last.longitude, last.altitude);
    setAttitude(last.heading / radToDeg, last.pitch / radToDeg, last.roll / radToDeg);
    setAirspeed(VntFlightLog::speedBetween(before, last));
    // The records give the speed over the ground, which goes along the nose; what the
    // aircraft flies at through the air follows from the wind there, so that the pilot and
    // the instruments of the first sub-step see the airspeed, not the ground speed.
    updateAirData(atmosphere);
    // With a density ratio root of 0.9, a true airspeed of 30 m/s gives 27 m/s indicated. It has
    // to follow updateAirData(), or trueAirspeed would be out of date.
    setIndicatedAirspeed(Vnt::airDensityRatioSqrtAt(atmosphere, altitude) * trueAirspeed);

    // Gear set, sound and controls each hold their own gear state; all of them get the logged one
    // so that they agree from the first step.
    const bool gearDown = (last.flags & VntFlightLogRecord::GEAR_DOWN) != 0;
    landingGear.setRetracted(!gearDown);
    if (sound)
        sound->gearDown = gearDown;
    if (controls) {
        controls->gearDown = gearDown;
        // The record keeps these settings as bytes, 0 to 255 for 0 to 1: 51 becomes 0.2.
        controls->setFlaps(last.flaps / 255.0);
        controls->throttle = std::min(std::max(last.throttle / 255.0, 0.0), 1.0);
        controls->setAirbrakes(last.airbrakes / 255.0); // also the coupled wheel brake
    }
    return true;
}

void VntAircraft::resumeTask(double time)
{
    if (task)
        task->updateProgress(time, trackFixes, -1);
}

// Works once per opened log: the log is closed at the end whether or not the export succeeded, so
// a second call returns false.
bool VntAircraft::saveIgcFile(const VntFlightContext* flight)
{
    if (!flightLog.isOpen())
        return false;
    const std::string name = flightLogName == playerLogName ? playerIgcName : flightLogName;
    const std::string path = logFolder() + name + ".igc";
    logPrintf(LOG_DEBUG, "Saving IGC File: %s", path.c_str());
    IgcDate date;
    // A day of 0 means the context has no date; the IgcDate then keeps its default.
    if (flight && flight->flightDay > 0) {
        date.day = static_cast<uint8_t>(flight->flightDay);
        date.month = static_cast<uint8_t>(flight->flightMonth);
        date.year = static_cast<int16_t>(flight->flightYear);
    }
    // The folder may have gone since the flight began; the flight is still in the open log.
    const bool written =
        Btk::makeFolder(logFolder()) && flightLog.writeIgc(path, *this, date, flight ? flight->utcOffsetSeconds : 0);
    // An earlier write problem is kept, as it is the likelier root of this one.
    if (!written && flightLogProblem.empty())
        flightLogProblem = "the IGC file " + path + " cannot be written";
    flightLog.close();
    return written;
}
