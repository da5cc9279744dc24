#include "launcher/setup/Task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double degToRad = M_PI / 180;

VntTaskPoint point(const char* name, double lat, double lon)
{
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    return p;
}

// A point 0.01 degrees from (0, 0) at this course; near the equator a course over such a
// short leg is the plane angle within a few thousandths of a degree.
VntTaskPoint toward(const char* name, double course)
{
    return point(name, 0.01 * std::cos(course * degToRad), 0.01 * std::sin(course * degToRad));
}

TEST(Task, TurnFacesOutsideAcrossTheSmallerAngle)
{
    struct Case
    {
        double toPrevious, toNext, angle1;
    };
    const Case cases[] = {{350, 10, 0}, {10, 350, 0}, {90, 180, 135}, {180, 90, 135},
                          {300, 200, 250}, {20, 250, 315}, {170, 200, 185}};
    for (const Case& c : cases) {
        Task task({toward("A", c.toPrevious), point("B", 0, 0), toward("C", c.toNext)}, 1);
        task.calcSectorAngles();
        double a = task.points[1].angle1;
        if (c.angle1 == 0 && a > 359)
            a -= 360;
        EXPECT_NEAR(a, c.angle1, 0.01) << c.toPrevious << "/" << c.toNext;
        EXPECT_GE(task.points[1].angle1, 0);
        EXPECT_LT(task.points[1].angle1, 360);
    }
}

TEST(Task, StartFacesAwayFromTheFirstLegAndFinishFacesTheLastPoint)
{
    // Start south of the finish: the start's sector lies behind it (angle1 north, toward the
    // start seen from the side away from the leg), the finish faces the start.
    Task task({point("S", 0, 0), point("F", 0.01, 0)}, 1);
    task.points[0].angle1 = 77;
    task.calcSectorAngles();
    EXPECT_NEAR(task.points[0].angle1, 360, 0.01);
    EXPECT_NEAR(task.points[1].angle1, 180, 0.01);

    Task east({point("S", 0, 0), point("F", 0, 0.01)}, 1);
    east.calcSectorAngles();
    EXPECT_NEAR(east.points[0].angle1, 90, 0.01) << "270 + 180 wraps once";
    EXPECT_NEAR(east.points[1].angle1, 270, 0.01);
}

TEST(Task, FixedPointsKeepTheirAngleButTheStartStillWraps)
{
    Task task({point("S", 0, 0), point("T", 0.01, 0.01), point("F", 0.02, 0)}, 1);
    for (VntTaskPoint& p : task.points)
        p.autoOrient = 0;
    task.points[0].angle1 = 400;
    task.points[1].angle1 = 12;
    task.points[2].angle1 = 34;
    task.calcSectorAngles();
    EXPECT_DOUBLE_EQ(task.points[0].angle1, 40);
    EXPECT_DOUBLE_EQ(task.points[1].angle1, 12);
    EXPECT_DOUBLE_EQ(task.points[2].angle1, 34);

    Task one({point("S", 0, 0)}, 1);
    one.points[0].angle1 = 123;
    one.calcSectorAngles();
    EXPECT_DOUBLE_EQ(one.points[0].angle1, 123) << "one point keeps the file's angle";
}

TEST(Task, NameAndDistance)
{
    Task empty;
    EXPECT_EQ(empty.getName(), "(Empty task)");
    EXPECT_EQ(empty.distance(), 0.0f);
    EXPECT_EQ(empty.id, -1);

    // One degree of latitude on the mean sphere, three legs.
    Task task({point("Zürich", 47, 8), point("TP1", 48, 8), point("Finish", 48, 9)}, 4);
    EXPECT_EQ(task.getName(), QString::fromUtf8("Zürich - TP1 - Finish"));
    const float leg1 = static_cast<float>(task.points[1].distanceFrom(47, 8) / 1000);
    const float leg2 = static_cast<float>(task.points[2].distanceFrom(48, 8) / 1000);
    EXPECT_EQ(task.distance(), leg1 + leg2);
    EXPECT_NEAR(leg1, 111.2, 0.1);
    EXPECT_NEAR(leg2, 74.4, 0.1); // one degree of longitude at 48 N
    Task single({point("A", 47, 8)}, 1);
    EXPECT_EQ(single.distance(), 0.0f);
}

} // namespace
