/*
 * Works out a task's name, length and zone directions from its list of points. The angles depend
 * on the neighbouring points, so calcSectorAngles has to run again whenever points are added,
 * moved or removed.
 */
#include "launcher/setup/Task.h"

#include <QStringList>

#include <cmath>

namespace {
// Course from `from` to `to`, degrees clockwise from north.
double bearing(const VntTaskPoint& from, const VntTaskPoint& to)
{
    double distance = 0, course = 0;
    to.bearingFrom(from.lat, from.lon, distance, course);
    return course;
}
} // namespace

QString Task::getName() const
{
    if (points.empty())
        return QStringLiteral("(Empty task)");
    QStringList names;
    for (const VntTaskPoint& p : points)
        names << QString::fromStdString(p.name);
    return names.join(" - ");
}

float Task::distance() const
{
    float km = 0;
    for (size_t i = 1; i < points.size(); ++i)
        km += static_cast<float>(points[i].distanceFrom(points[i - 1].lat, points[i - 1].lon) / 1000);
    return km;
}

void Task::calcSectorAngles()
{
    const size_t n = points.size();
    if (n < 2)
        return;
    VntTaskPoint& finish = points[n - 1];
    if (finish.autoOrient)
        finish.angle1 = bearing(finish, points[n - 2]);
    for (size_t k = 1; k + 1 < n; ++k) {
        VntTaskPoint& p = points[k];
        if (!p.autoOrient)
            continue;
        const double b1 = bearing(p, points[k - 1]);
        const double b2 = bearing(p, points[k + 1]);
        double half = (b1 + b2) / 2;
        // The plain mean points the wrong way when the smaller angle between the bearings spans
        // north. For 350 and 30 it is 190; adding 180 gives 370, which wraps to 10, the true
        // middle.
        if (std::fabs(b1 - b2) > 180) {
            half += 180;
            if (half >= 360)
                half -= 360;
        }
        p.angle1 = half;
    }
    VntTaskPoint& start = points[0];
    // The bearing back from the second point, turned round: 270 + 180 = 450, which the next step
    // brings down to 90.
    if (start.autoOrient)
        start.angle1 = bearing(points[1], start) + 180;
    if (start.angle1 > 360)
        start.angle1 -= 360;
}
