/*
 * Steers a measurement flight by setting targets for the base autopilot and logs the result as a
 * table. initialize() must succeed first: it reads the settings, switches the holds and opens the
 * record. The first update() then takes the aircraft's position, energy and heading as the
 * reference, which initialize() has no aircraft to read from. In each step update() settles the
 * targets before the base class flies them, and writes the record after that. targetHeading and
 * the circleReached latch carry the circling from one step to the next.
 */
#include "aircraft/VntResearchPilot.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntPilotFiles.h"
#include "base/BtkCfgFile.h"
#include "base/BtkGeodesy.h"
#include "flight/VntAirVelocity.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntPmAeroModel.h"
#include "flight/VntPmAeroPanel.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntResearchThermal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double radToDeg = 180.0 / M_PI;
constexpr double degToRad = M_PI / 180.0;
constexpr double gravity = 9.81;            // m/s^2 of the energy columns
constexpr double metresPerDegree = 6378000.0 * M_PI / 180.0;
constexpr double verticalAirLimit = 0.001;  // m/s of air motion that fixes the stick
constexpr size_t maxNameLength = 254;

// Kinetic plus potential energy in J, with the mass of the moment, so a change of mass shows up in
// the record as an energy change; 0 without a mass model.
double energyOf(const VntAircraft& a)
{
    const double m = a.massModel ? a.massModel->totalMass : 0.0;
    return 0.5 * m * a.speed * a.speed + gravity * m * a.altitude;
}

} // namespace

VntResearchPilot::VntResearchPilot() = default;

VntResearchPilot::~VntResearchPilot()
{
    if (logFile)
        std::fclose(logFile);
}

// Offers each line to every key. The two flags gather with |= because the right side must run on
// every line; with || the value would no longer be parsed once the flag was set. The caller passes
// both in as false.
bool VntResearchPilot::readKeys(const std::string& path, std::string& logName, bool& hasSpeed, bool& hasFlaps)
{
    BtkCfgFile file(path);
    if (!file.is_open()) {
        std::fputs("VntResearchPilot: couldn't open config file\n", stderr);
        return false;
    }
    char line[512];
    while (file.getLine(line, sizeof line)) {
        std::string text;
        int number = 0;
        BtkCfgFile::getBool(line, "research_use_autopilots", useAutopilots);
        BtkCfgFile::getBool(line, "research_circle_in_thermal", circleInThermal);
        BtkCfgFile::getBool(line, "research_fixed_stick_in_thermal", fixedStickInThermal);
        if (BtkCfgFile::getString(line, "research_log_filename", text))
            logName = text.substr(0, maxNameLength);
        if (BtkCfgFile::getInt(line, "research_log_interval", number))
            logInterval = number;
        if (BtkCfgFile::getInt(line, "research_time_scale_multiplier", number))
            timeScaleMultiplier = number;
        hasFlaps |= BtkCfgFile::getDouble(line, "research_flap_setting", flapSetting);
        BtkCfgFile::getDouble(line, "research_end_time", endTime);
        hasSpeed |= BtkCfgFile::getDouble(line, "research_speed", researchSpeed);
        BtkCfgFile::getDouble(line, "research_circle_radius", circleRadius);
        BtkCfgFile::getDouble(line, "elevator_Kp", elevatorController.Kp);
        BtkCfgFile::getDouble(line, "elevator_Ti", elevatorController.Ti);
        BtkCfgFile::getDouble(line, "elevator_Td", elevatorController.Td);
    }
    return true;
}

// The base class reads the same file first. targetSpeed has to be set before setActive(), which
// restarts the speed limiter from it, and setActive() may clear again the holds switched on just
// above it. Opening with "w" empties an existing record of that name.
bool VntResearchPilot::initialize(const std::string& path)
{
    std::fputs("VntResearchPilot::initialize\n", stderr);
    if (!VntAutoPilot::initialize(path))
        return false;
    std::string logName;
    bool hasSpeed = false, hasFlaps = false;
    if (!readKeys(path, logName, hasSpeed, hasFlaps))
        return false;
    // The pilot cannot fly or record without these three.
    const struct
    {
        bool present;
        const char* key;
    } required[] = {{!logName.empty(), "research_log_filename"},
                    {hasSpeed, "research_speed"},
                    {hasFlaps, "research_flap_setting"}};
    for (const auto& r : required) {
        if (!r.present) {
            std::fprintf(stderr, "VntResearchPilot::initialize: %s is missing in %s\n", r.key, path.c_str());
            return false;
        }
    }
    rudderCoordination = rollHold = pitchHold = speedByPitch = true;
    groundHeadingSet = false;
    targetRoll = 0.0;
    targetSpeed = researchSpeed;
    setActive(useAutopilots);
    logPath = Vnt::pilotOutputPath(logName);
    logFile = std::fopen(logPath.c_str(), "w");
    if (!logFile) {
        std::fprintf(stderr, "VntResearchPilot::initialize: Couldn't open the logfile %s for writing. \n",
                     logPath.c_str());
        return false;
    }
    return true;
}

// Restarting the limiters at the targets keeps them from ramping up from an old value. With on
// false every hold flag set here is cleared, headingByRoll included, though the first update()
// switches that one on again.
void VntResearchPilot::setActive(bool on)
{
    useAutopilots = on;
    speedByPitch = speedByPitchEngage = pitchHold = pitchHoldEngage = on;
    if (on) {
        speedLimiter.reset(targetSpeed);
        limitedSpeed = targetSpeed;
        headingLimiter.reset(targetHeading);
        limitedHeading = targetHeading;
    }
    headingByRoll = rudderCoordination = rollHold = rollHoldEngage = on;
    groundHeadingSet = false;
}

void VntResearchPilot::circleThermal(double dt, VntAircraft& a, VntFlightContext* flight)
{
    if (!flight || !flight->atmosphere)
        return;
    std::vector<VntSpatialItem*> items;
    flight->atmosphere->getAirmassItems(a.latitude, a.longitude, items);
    for (VntSpatialItem* item : items) {
        auto* thermal = dynamic_cast<VntResearchThermal*>(item);
        if (!(item->kind & VntSpatialItem::THERMAL) || !thermal)
            continue;
        const double lat = thermal->core.empty() ? -9999.0 : thermal->core.front().x;
        const double lon = thermal->core.empty() ? -9999.0 : thermal->core.front().y;
        double course = 0.0, distance = 0.0;
        greatCircleDistBearing(a.latitude * degToRad, a.longitude * degToRad, lat * degToRad, lon * degToRad, course,
                               distance);
        // Course arrives in radians and is turned into degrees counted the opposite way: pi/2
        // becomes 270.
        steerToCircle(distance, 360.0 - course * radToDeg, dt);
        return; // only the first research thermal counts
    }
}

void VntResearchPilot::steerToCircle(double distance, double bearing, double dt)
{
    if (!circleReached) {
        // Tangent to the circle: at 200 m from the centre with a radius of 100 m, asin(0.5) puts
        // the heading 30 degrees left of the bearing. At the radius it reaches 90 degrees, so both
        // branches meet; inside, the ratio would exceed 1 and asin would fail.
        targetHeading =
            distance >= circleRadius ? bearing - std::asin(circleRadius / distance) * radToDeg : bearing - 90.0;
        // Latches once within 5 % of the radius, 105 m for a circle of 100 m; from then on the
        // tangent is not used again, even if the aircraft drifts out.
        circleReached = distance < 1.05 * circleRadius;
    }
    if (!circleReached)
        return;
    pitchController.outputMax = 0.7;
    pitchController.outputMin = -0.7;
    trackError = distance - circleRadius;
    // The allowed correction grows with the error: 30 degrees up to 100 m off, 60 at 200 m, 90
    // from 300 m on. At 90 degrees outside the circle the heading points straight at the centre.
    const double limit = std::clamp(0.3 * std::fabs(trackError), 30.0, 90.0);
    trackController.outputMax = limit;
    trackController.outputMin = -limit;
    targetHeading = bearing - 90.0 - trackController.step(0.0, trackError, 0.0, dt);
}

void VntResearchPilot::update(double dt, VntAircraft* aircraft, VntFlightContext* flight)
{
    if (!aircraft)
        return;
    VntAircraft& a = *aircraft;
    // Must run once: the time scale multiplies the current factor, so a multiplier of 4 applied in
    // every step would give 4, 16, 64 and so on. The start values are the zero of the record's dX,
    // dY, dZ and dE columns.
    if (firstUpdate) {
        startLatitude = a.latitude;
        startLongitude = a.longitude;
        startAltitude = a.altitude;
        startEnergy = energyOf(a);
        if (flight)
            flight->setTimeScale(timeScaleMultiplier * flight->timeFactor());
        targetSpeed = researchSpeed;
        targetHeading = a.noseHeading;
        headingByRoll = true;
        for (VntPidController* pid : {&sideslipController, &elevatorController, &rollController})
            pid->derivativeFilter.tau = 1.0;
        setFlaps(flapSetting, aircraft);
        firstUpdate = false;
    }
    if (useAutopilots) {
        if (fixedStickInThermal && flight) {
            const BtkVec3d air = Vnt::airVelocityAt(flight->atmosphere, a.latitude, a.longitude, a.altitude, a.terrainQuery);
            // Acts as a latch: after the first vertical air motion above 1 mm/s no later step here
            // switches the two holds on again.
            if (std::fabs(air.z) > verticalAirLimit)
                speedByPitch = pitchHold = false;
        }
        if (circleInThermal)
            circleThermal(dt, a, flight);
        // Repeated in each step while the autopilots are on; with them off, the setting from the
        // first update is not renewed.
        setFlaps(flapSetting, aircraft);
    }
    VntAutoPilot::update(dt, aircraft, flight);
    // The countdown starts at 0, so the first step writes a record. With an interval of 50 it then
    // needs 50 steps to get from 50 to 0; an interval of 1 or less records every step.
    if (--logCountdown < 1) {
        logCountdown = logInterval;
        writeRecord(aircraft, flight);
    }
    if (endTime > 0.0 && elapsedTime > endTime && flight)
        flight->requestExit();
    // Advanced after the record, so the first line carries time 0.
    elapsedTime += dt;
}

void VntResearchPilot::writeRecord(VntAircraft* aircraft, VntFlightContext*)
{
    if (!logFile || !aircraft)
        return;
    const VntAircraft& a = *aircraft;
    const auto* panelModel = dynamic_cast<const VntPmAeroModel*>(a.aeroModel);
    // The header waits for the first record because the panel columns depend on the aircraft.
    // Names, formats and arguments must keep the same order, and the panels follow last in both.
    if (headerPending) {
        std::fputs("Time [s]\tLat\tLon\tAlt QNH [m]\tdX (east) [m]\tdY (north) [m]\tdZ (alt) [m]\tVabs [m/s]\tdE "
                   "[J]\tVario [m/s]\tNettovario [m/s]\tL/D\tAlpha [deg]\tBeta [deg]\tRoll [deg]\tPitch [deg]\tYaw "
                   "[deg]\tAilerons\tElevator\tRudder\tFlaps\tSpoilers\t",
                   logFile);
        if (panelModel)
            for (size_t i = 0; i < panelModel->panels.size(); ++i)
                std::fprintf(logFile, "P%d %s y=%.1fm\t", int(i), panelModel->panels[i]->name.c_str(),
                             panelModel->panels[i]->position.y);
        std::fputc('\n', logFile);
        headerPending = false;
    }
    const VntAircraftControls* c = a.controls;
    // A flat map about the start: the cosine stays that of the start latitude. At 60 degrees
    // north, 0.01 degrees of longitude is about 557 m.
    const double dx = std::cos(startLatitude * degToRad) * (a.longitude - startLongitude) * metresPerDegree;
    const double dy = (a.latitude - startLatitude) * metresPerDegree;
    std::fprintf(logFile,
                 "%3.3f\t%3.3f\t%3.6f\t%3.6f\t%5.3f\t%6.3f\t%6.3f\t%6.3f\t%6.6e\t%3.3f\t%3.3f\t%3.3f\t%3.3f\t%3.3f\t%3.3f\t%3."
                 "3f\t%3.3f\t%3.3f\t%3.3f\t%3.3f\t%3.3f\t%3.3f\t",
                 elapsedTime, a.latitude, a.longitude, a.altitude, dx, dy, a.altitude - startAltitude, a.speed,
                 energyOf(a) - startEnergy, a.vario, a.airmassVerticalSpeed, a.glideRatio, a.alpha * radToDeg,
                 a.beta * radToDeg, a.roll * radToDeg, a.pitch * radToDeg, a.heading * radToDeg, c ? c->aileron : 0.0,
                 c ? std::clamp(c->elevator + c->trim, -1.0, 1.0) : 0.0, c ? c->rudder : 0.0, c ? c->flaps : 0.0,
                 c ? c->airbrakes : 0.0);
    if (panelModel)
        for (const auto& panel : panelModel->panels)
            std::fprintf(logFile, "%3.3f\t", panel->alpha * radToDeg);
    std::fputc('\n', logFile);
}
