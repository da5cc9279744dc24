/*
 * Steps an autopilot through a table of speeds and notes the steady sink at each. After initialize
 * has read the speeds and switched the holds on, update hands the current speed to the autopilot,
 * samples the speed error into a ring and moves on once the whole ring is small. After the last
 * speed it writes both tables, and that speed stays the target.
 */
#include "aircraft/VntTestPilot.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntPilotFiles.h"
#include "base/BtkCfgFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>

// squaredErrors has no initial values of its own, and update takes its maximum from the first step
// on.
VntTestPilot::VntTestPilot()
{
    speedFilter.tau = 1.0;
    clearRing();
}

VntTestPilot::~VntTestPilot() = default;

void VntTestPilot::clearRing()
{
    std::fill(std::begin(squaredErrors), std::end(squaredErrors), std::numeric_limits<double>::infinity());
    ringIndex = 0;
    sampleTimer = 0.0;
}

bool VntTestPilot::initialize(const std::string& path)
{
    if (!VntAutoPilot::initialize(path))
        return false;
    BtkCfgFile file(path);
    if (!file.is_open()) {
        std::fputs("VntTestPilot: couldn't open config file\n", stderr);
        return false;
    }
    char line[BtkCfgFile::continuationSize];
    while (file.getLine(line, sizeof line)) {
        std::vector<double> speeds;
        std::string name;
        if (file.getDoubleArray(line, "polar_x", speeds)) {
            polarSpeeds.clear();
            for (double kmh : speeds)
                polarSpeeds.push_back(kmh / 3.6);
            polarSinks.assign(polarSpeeds.size(), 0.0);
        } else if (BtkCfgFile::getString(line, "polar_file", name)) {
            polarFile = Vnt::pilotOutputPath(name.substr(0, 255));
        } else if (BtkCfgFile::getString(line, "ld_file", name)) {
            ldFile = Vnt::pilotOutputPath(name.substr(0, 255));
        }
    }
    // Set after the base class has read the file, so these modes win over any it may have set.
    // With targetRoll at zero the roll hold keeps the wings level.
    rollByAileronDirect = rudderCoordination = rollHold = pitchHold = speedByPitch = true;
    groundHeadingSet = false;
    targetRoll = 0.0;
    return true;
}

bool VntTestPilot::writeResults()
{
    std::ofstream polar(polarFile, std::ios::trunc);
    if (!polar)
        return false;
    for (size_t i = 0; i < polarSpeeds.size(); ++i)
        polar << polarSpeeds[i] * 3.6 << " " << polarSinks[i] << "\n";
    polar.close();
    std::ofstream ld(ldFile, std::ios::trunc);
    if (!ld)
        return false;
    // Sink is negative, so the minus makes the ratio positive: 25 m/s at -0.625 m/s gives 40.
    for (size_t i = 0; i < polarSpeeds.size(); ++i)
        ld << polarSpeeds[i] * 3.6 << " " << -polarSpeeds[i] / polarSinks[i] << "\n";
    return true;
}

void VntTestPilot::update(double dt, VntAircraft* aircraft, VntFlightContext* flight)
{
    if (!polarDone && aircraft && !polarSpeeds.empty()) {
        const double target = polarSpeeds[speedIndex];
        const double s = speedFilter.step(target, dt);
        targetSpeed = s;
        sampleTimer += dt;
        if (sampleTimer >= sampleInterval) {
            // Subtracting instead of zeroing carries the remainder over, so short steps don't
            // stretch the sampling interval.
            sampleTimer -= sampleInterval;
            const double error = s - aircraft->indicatedAirspeed;
            squaredErrors[ringIndex] = error * error;
            ringIndex = (ringIndex + 1) % ringSize;
        }
        const double largest = *std::max_element(std::begin(squaredErrors), std::end(squaredErrors));
        // One infinity left in the ring fails this test, so a speed needs 20 fresh samples. An
        // error of 0.17 m/s squares to 0.029 and passes; 0.18 gives 0.032 and does not.
        if (std::max(largest, 0.0) < settledError) {
            const double sink = aircraft->vario;
            polarSinks[speedIndex] = sink;
            std::cerr << target * 3.6 << " => " << sink << ", L/D = " << -target / sink << "\n";
            clearRing();
            if (++speedIndex >= int(polarSpeeds.size())) {
                speedIndex = int(polarSpeeds.size()) - 1;
                writeResults();
                polarDone = true;
                std::cerr << "**** POLAR DONE ****\n";
            }
        }
    }
    // Runs last so that the holds work with the target set in this step.
    VntAutoPilot::update(dt, aircraft, flight);
}
