// The pilot of a measurement flight: flies a fixed heading at a set airspeed with a set
// flap position through the autopilot's holds, can circle the research thermal at a set
// radius or fix the stick once the air moves vertically, speeds the simulation up, writes a
// tab-separated record every few sub-steps and ends the program at a set flight time. Its
// file is an autopilot file with these keys as well:
//
//   research_log_filename = glide.txt     # in the user's log folder
//   research_speed = 25                   # m/s
//   research_flap_setting = 0.5
//   research_log_interval = 50            # sub-steps between records
//   research_time_scale_multiplier = 4
//   research_end_time = 600               # s of flight, 0 or below: never
//   research_circle_in_thermal = true
//   research_circle_radius = 100          # m
//   research_fixed_stick_in_thermal = false
//   research_use_autopilots = true
#pragma once

#include "aircraft/VntAutoPilot.h"

#include <cstdint>
#include <cstdio>
#include <string>

class VntResearchPilot : public VntAutoPilot
{
public:
    VntResearchPilot();
    ~VntResearchPilot() override;

    // False for an unreadable file, a missing record name, speed or flap setting, or a
    // record file that cannot be opened.
    bool initialize(const std::string& path) override;
    void update(double dt, VntAircraft* aircraft, VntFlightContext* flight) override;
    // Switches the research holds on (their followers restarted) or the speed and pitch
    // holds off; heading, roll and rudder stay on either way.
    void setActive(bool on);
    void writeRecord(VntAircraft* aircraft, VntFlightContext* flight);
    // The heading to the circle of circleRadius about a centre at distance (m) and bearing
    // (deg): the tangent that passes it on the right, then clockwise round it, turned toward
    // the circle by at most 30 to 90 degrees.
    void steerToCircle(double distance, double bearing, double dt);

    bool useAutopilots = true;
    bool circleInThermal = false;
    bool fixedStickInThermal = false;
    bool circleReached = false;
    double circleRadius = 100.0; // m
    double flapSetting = 0.0;    // lever 0..1
    double researchSpeed = 0.0;  // m/s
    FILE* logFile = nullptr;
    std::string logPath;
    bool firstUpdate = true;
    double startLatitude = 0.0, startLongitude = 0.0, startAltitude = 0.0; // deg, deg, m
    double startEnergy = 0.0; // J
    double elapsedTime = 0.0; // s since the first update
    double endTime = -1.0;    // s of flight; 0 or below: never
    int32_t timeScaleMultiplier = 1;
    int32_t logInterval = 50; // sub-steps between records
    int32_t logCountdown = 0;
    bool headerPending = true;
    double trackError = 0.0;  // m outside the circle
    VntPidController elevatorController; // the file's elevator_* keys

private:
    bool readKeys(const std::string& path, std::string& logName, bool& hasSpeed, bool& hasFlaps);
    void circleThermal(double dt, VntAircraft& aircraft, VntFlightContext* flight);
};
