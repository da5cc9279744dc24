// A task of the launcher's task list: turn points from start to finish and the task number.
// Shared by the list, the editor, the map and the flights through BtkRefPtr.
#pragma once

#include "base/BtkObject.h"
#include "navdata/VntTaskPoint.h"

#include <QString>

#include <vector>

class Task : public BtkObject
{
public:
    Task() = default;
    Task(const std::vector<VntTaskPoint>& taskPoints, int taskId) : points(taskPoints), id(taskId) {}

    // The point names joined with " - "; "(Empty task)" without points.
    QString getName() const;
    // Sum of the legs in km, added in single precision as the list shows it.
    float distance() const;
    // angle1 of every auto-oriented point from its neighbours: behind the start, outside
    // each turn, beyond the finish. Nothing with fewer than two points.
    void calcSectorAngles();

    std::vector<VntTaskPoint> points;
    int id = -1; // -1: not numbered
};
