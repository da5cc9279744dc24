// The pilot that measures a glider's speed polar in flight: flies a list of indicated
// speeds one after the other, wings level, waits at each until the speed has held within
// about 0.17 m/s for ten seconds, takes the total-energy vario as the sink and writes a
// speed/sink and a speed/glide-ratio table. Its file is an autopilot file with:
//
//   polar_x = [ 80 100 120 ]   # km/h
//   polar_file = polar.txt     # both in the user's log folder
//   ld_file = ld.txt
#pragma once

#include "aircraft/VntAutoPilot.h"
#include "base/VntLowPass.h"

#include <string>
#include <vector>

class VntTestPilot : public VntAutoPilot
{
public:
    VntTestPilot();
    ~VntTestPilot() override;

    bool initialize(const std::string& path) override;
    void update(double dt, VntAircraft* aircraft, VntFlightContext* flight) override;
    // True when both tables were written.
    bool writeResults();

    static constexpr int ringSize = 20;          // half-second samples: ten seconds
    static constexpr double settledError = 0.03; // m^2/s^2
    static constexpr double sampleInterval = 0.5; // s

    VntLowPass speedFilter;          // 1 s, from one test speed to the next
    std::vector<double> polarSpeeds; // m/s, indicated
    std::vector<double> polarSinks;  // m/s, negative when sinking
    double squaredErrors[ringSize];  // m^2/s^2 of the last samples
    double sampleTimer = 0.0;        // s
    bool polarDone = false;
    std::string polarFile;           // paths in the user's log folder
    std::string ldFile;
    int speedIndex = 0;
    int ringIndex = 0;

private:
    // Every sample unsettled: a speed needs a full ring of its own samples.
    void clearRing();
};
