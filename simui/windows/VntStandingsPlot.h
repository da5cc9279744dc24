// "Task Progress": the viewed aircraft's task from the side, distance along the task against
// altitude, with a post at every turn point and each aircraft as a labelled dot at its
// distance flown and altitude. The altitude axis ends 200 m above the next whole thousand
// over the highest aircraft and moves only when that aircraft is more than 50 m from the
// current end. Lengths are unscaled pixels.
#pragma once

#include "simui/widgets/VntWindow.h"

class VntFlightModule;

class VntStandingsPlot : public VntWindow
{
public:
    VntStandingsPlot(float x, float y, float width, float height, VntFlightModule* flight);
    ~VntStandingsPlot() override;

    // The frame only while the viewed aircraft has no task.
    bool draw() override;
    // The altitude axis for the highest aircraft (m).
    void fitAltitude(double highest);

    // Plot position (pixels) of a distance along the task and of an altitude (m).
    float plotX(double distance) const;
    float plotY(double altitude) const;

    VntFlightModule* flight = nullptr;
    float distanceMinimum = 0, altitudeMinimum = 0, distanceMaximum = 0, altitudeMaximum = 0; // m

private:
    double highestAltitude() const;
    void drawAxes();
    void drawTurnPoints();
    void drawAircraft();
    void drawPost(double distance, double elevation, const char* label);
};
