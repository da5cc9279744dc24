/*
 * Animates a string of model segments from airspeed and sideslip. initialize() collects the
 * segments in order, and update() sets a time on each of them every frame, either one hanging pose
 * or a streaming one whose flutter phase is carried between frames.
 */
#include "instruments/VntYawString.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkLogger.h"

#include <cmath>

VntYawString::VntYawString(GngScene* scene) : VntInstrument(scene)
{
    name_ = "Yaw string Transform";
    dockable = false;
}

bool VntYawString::initialize(const std::string& path, const float pos[3], double lengthValue, int segmentCount)
{
    for (int i = 0; i < 3; ++i)
        position_[i] = pos[i];
    length = lengthValue;
    if (!loadModel(path, pos, length, length)) {
        logError() << "VntYawString: couldn't open 3D model: " << path;
        return false;
    }
    // A string of more segments than any model holds would only cost name searches.
    constexpr int maximumSegments = 1000;
    if (segmentCount > maximumSegments) {
        logWarning() << "VntYawString: " << segmentCount << " segments asked, looking for " << maximumSegments;
        segmentCount = maximumSegments;
    }
    // Names count from 1 and the vector from 0. A missing name closes the gap, so the first
    // segment found takes the sideslip.
    for (int i = 1; i <= segmentCount; ++i)
        if (GngNode* node = findNode("yaw string " + std::to_string(i), GngTypeId::LinearControl))
            segments.push_back(static_cast<GngLinearControl*>(node));
    return true;
}

void VntYawString::update(double dt, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    if (aircraft->trueAirspeed <= 5.5) {
        for (const BtkRefPtr<GngLinearControl>& segment : segments)
            segment->setTime(0.1);
        return;
    }
    const double v = std::min(aircraft->trueAirspeed, 33.333333333333336);
    const double beta = aircraft->beta;
    // The phase grows with speed, 100 rad/s at 20 m/s, and is wrapped to one turn so that it stays
    // small over a long flight.
    flutterPhase += v * 5.0 * dt;
    while (flutterPhase > 2.0 * M_PI)
        flutterPhase -= 2.0 * M_PI;
    const double flutter = std::sin(flutterPhase) * v * 0.0005;
    const size_t n = segments.size();
    // The second term roughly doubles small angles and fades for large ones: 0.1 gives about -0.2,
    // 2 gives about -2.12. The loop writes every segment, clearing the hanging pose, so the
    // flutter must be set after it.
    for (size_t i = 0; i < n; ++i)
        segments[i]->setTime(i == 0 ? -(beta + beta / (beta * beta * beta * beta + 1.0)) : 0.0);
    // The third from last and the last flutter; a shorter string flutters what it has.
    if (n >= 3)
        segments[n - 3]->setTime(flutter);
    if (n >= 2)
        segments[n - 1]->setTime(flutter);
}
