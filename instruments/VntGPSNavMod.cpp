/*
 * Draws the navigator's pages and carries out what their buttons do. The pages take no
 * measurements: they read the navigator's distance, bearing, track and position, and go can hand
 * it a new target. The turnpoint pages share one draw and one go, which work on shownPoint, so
 * that point has to be set beforehand. The list pages keep an index into their own list and must
 * fetch shownPoint again whenever the index or the order changes.
 */
#include "instruments/VntGPSNavMod.h"

#include "aircraft/VntFlightContext.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntGaugeUnits.h"
#include "navdata/VntTask.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr bool large = true, small = false;

// The next of the three cyclic states or modes, up or down.
int cycle(int value, int step)
{
    // Adding 3 keeps the sum from going negative on a step down: from 0 it gives (0 - 1 + 3) % 3 =
    // 2.
    return (value + step + 3) % 3;
}

// Degrees and kilometres from the navigator's last position to the point; false for a
// point without a position.
bool bearingTo(const VntGPSNav& nav, const VntWaypoint& point, double& bearing, double& km)
{
    if (point.lat <= -999)
        return false;
    double metres = 0;
    point.bearingFrom(nav.latitude, nav.longitude, metres, bearing);
    km = metres / 1000.0;
    return true;
}

void bearingLine(VntGlassPage& page, double bearing)
{
    page.text(small, 2, 35, "Brg");
    // The conversion cuts the fraction off, so 89.9 prints as 089.
    page.textf(large, 25, 35, "%03d", int(bearing));
}

void distanceLine(VntGlassPage& page, double km)
{
    page.text(small, 2, 10, "Dist");
    page.textf(large, 30, 5, "%.1f", km);
}

} // namespace

void VntGPSNavHome::drawSteeringBars(VntGlassPage& page, double d)
{
    const float cx = 64, cy = 64;
    page.quad(cx - 2, cy - 8, cx + 2, cy + 8);
    // s mirrors the bars about the centre: towards larger x for a positive d, towards smaller x
    // for a negative one.
    const float s = d < 0 ? -1.0f : 1.0f;
    struct Bar
    {
        double threshold; // degrees
        float from, to;   // pixels from the centre, on the side of d
    };
    // 20 degrees off shows two bars, so the third starts above 20.
    static const Bar bars[] = {{5, 4, 10}, {10, 12, 20}, {20, 22, 32}, {25, 34, 46}};
    // The thresholds add up: 12 degrees passes 5 and 10 and draws two bars, from x 68 to 74 and
    // from 76 to 84. At -12 the first runs from 60 to 54.
    for (const Bar& bar : bars)
        if (std::fabs(d) > bar.threshold)
            page.quad(cx + bar.from * s, cy - 8, cx + bar.to * s, cy + 8);
    // The tip sits on the outer edge of the fourth bar and appears at the same threshold.
    if (std::fabs(d) > 25)
        page.triangle(cx + 46 * s, cy - 8, cx + 48 * s, cy, cx + 46 * s, cy + 8);
}

void VntGPSNavHome::draw(VntGlassPage& page, double, VntFlightContext* flight)
{
    double d = nav->bearing - nav->track;
    // The difference is brought above -180 and up to 180, so the bars point the short way round:
    // bearing 10 and track 350 give -340, then 20.
    while (d > 180)
        d -= 360;
    while (d <= -180)
        d += 360;
    drawSteeringBars(page, d);
    distanceLine(page, nav->distance);
    page.text(small, 110, 35, "Trk");
    page.textf(large, 70, 35, "%03d", int(nav->track));
    page.text(large, 5, 85, nav->target.name);
    switch (displayMode) {
    case 0: {
        const VntTask* task = VntGPSNav::runningTask(flight);
        // The distance is tested before the task, so near the target these words replace the task
        // line: 0.4 km shows "Arrival", 2 km "Close to".
        if (nav->distance < 0.5)
            page.text(large, 10, 110, "Arrival");
        else if (nav->distance < 3.0)
            page.text(large, 10, 110, "Close to");
        else if (task)
            page.textf(large, 2, 110, "On Task TP: %d", task->curr_tp + 1);
        else
            page.text(large, 10, 110, "Navigate to");
        bearingLine(page, nav->bearing);
        break;
    }
    case 1:
        page.text(large, 10, 110, nav->target.description);
        page.text(small, 2, 35, "V");
        page.textf(large, 25, 35, "%d", int(nav->groundSpeed));
        break;
    default: {
        const bool imperial = VntGaugeUnits::imperial(flight);
        // The stored elevation is in metres and is converted only for an imperial display.
        const double elevation = nav->target.elevation * (imperial ? VntGaugeUnits::feetPerMetre : 1.0);
        page.textf(large, 10, 110, "Elev %d", int(elevation));
        bearingLine(page, nav->bearing);
        break;
    }
    }
}

void VntGPSNavHome::up()
{
    displayMode = cycle(displayMode, 1);
}

void VntGPSNavHome::down()
{
    displayMode = cycle(displayMode, -1);
}

void VntGPSNavTP::draw(VntGlassPage& page, double, VntFlightContext*)
{
    page.text(large, 5, 85, shownPoint.name);
    double bearing = 0, km = 0;
    // A point without a position shows its name alone.
    if (!bearingTo(*nav, shownPoint, bearing, km))
        return;
    bearingLine(page, bearing);
    distanceLine(page, km);
}

bool VntGPSNavTP::go()
{
    // The old target is saved first, since the next line overwrites it.
    nav->lastPoint = nav->target;
    nav->target = shownPoint;
    return true;
}

void VntGPSNavLastTP::draw(VntGlassPage& page, double elapsed, VntFlightContext* flight)
{
    shownPoint = nav->lastPoint;
    page.text(large, 10, 110, "Last Point");
    VntGPSNavTP::draw(page, elapsed, flight);
}

bool VntGPSNavLastTP::go()
{
    // The point is read again because lastPoint may have changed since the page was drawn. The
    // copy also makes the exchange work, as the shared go overwrites lastPoint first: with target
    // B and last point A, the result is target A and last point B.
    shownPoint = nav->lastPoint;
    return VntGPSNavTP::go();
}

void VntGPSNavNextTP::draw(VntGlassPage& page, double elapsed, VntFlightContext* flight)
{
    const VntTask* task = VntGPSNav::runningTask(flight);
    if (!task) {
        page.text(large, 10, 110, "No Task");
        return;
    }
    const int i = task->curr_tp;
    // With 5 points, indexes 0 to 3 are shown and 4 is the last leg. The size is made an int
    // before the subtraction, so an empty task gives -1 and not a huge unsigned number.
    if (i < 0 || i >= int(task->points.size()) - 1) {
        page.text(large, 10, 110, "Last Leg");
        return;
    }
    shownPoint = task->points[size_t(i)];
    page.textf(large, 10, 110, "Task TP: %d", i + 1);
    VntGPSNavTP::draw(page, elapsed, flight);
}

VntGPSNavTPList::VntGPSNavTPList(VntGPSNav* navigator, const VntWaypointList& waypoints)
    : VntGPSNavTP(navigator), list(waypoints)
{
    show();
}

void VntGPSNavTPList::show()
{
    // With an empty list shownPoint stays as it was; go and drawList test for that case
    // themselves.
    if (index >= 0 && size_t(index) < list.size())
        shownPoint = list[size_t(index)];
}

void VntGPSNavTPList::up()
{
    const int n = int(list.size());
    // An empty list has to be turned away here, because the remainder by 0 below would be
    // undefined.
    if (n == 0)
        return;
    index = (index + 1) % n;
    show();
}

void VntGPSNavTPList::down()
{
    const int n = int(list.size());
    if (n == 0)
        return;
    // Stepping down from the first point wraps to the last.
    index = index - 1 < 0 ? n - 1 : index - 1;
    show();
}

void VntGPSNavTPList::fastUp()
{
    const int n = int(list.size());
    if (n == 0)
        return;
    // Seven points at a time, wrapping round: in a list of 10, index 8 goes to 15 % 10 = 5.
    index = (index + 7) % n;
    show();
}

void VntGPSNavTPList::fastDown()
{
    const int n = int(list.size());
    if (n == 0)
        return;
    index -= 7;
    // In a list of 10, index 3 gives -4 and then 6.
    if (index < 0)
        index += n;
    // In a list shorter than 7 one wrap may not be enough, and the index is held at 0: index 2 of
    // 4 gives -5, then -1, then 0.
    if (index <= 0)
        index = 0;
    show();
    std::fprintf(stderr, "idx = %d (%d)\n", index, n);
}

bool VntGPSNavTPList::go()
{
    // An empty list has nothing to go to.
    if (list.size() == 0)
        return false;
    return VntGPSNavTP::go();
}

void VntGPSNavTPList::drawList(VntGlassPage& page, const char* title, double elapsed, VntFlightContext* flight)
{
    page.text(large, 10, 110, title);
    // An empty list shows its title alone.
    if (list.size() > 0)
        VntGPSNavTP::draw(page, elapsed, flight);
}

void VntGPSNavTPAlphaList::draw(VntGlassPage& page, double elapsed, VntFlightContext* flight)
{
    drawList(page, "TP: Alphabet", elapsed, flight);
}

void VntGPSNavTPAlphaList::activate()
{
    // Sorting moves the points under an unchanged index, so show has to fetch the one now at that
    // place.
    list.sortByName();
    show();
}

void VntGPSNavTPDistList::draw(VntGlassPage& page, double elapsed, VntFlightContext* flight)
{
    drawList(page, "TP: Distance", elapsed, flight);
}

void VntGPSNavTPDistList::activate()
{
    // Distances count from the position at the last refresh. The order then stands until the page
    // is activated again, however far the aircraft moves.
    list.sortByDistance(nav->latitude, nav->longitude);
    show();
}

VntGPSNavThermal::VntGPSNavThermal(VntGPSNav* navigator) : VntGPSNavMod(navigator)
{
    thermalPoint.name = "Thermal";
}

void VntGPSNavThermal::draw(VntGlassPage& page, double, VntFlightContext*)
{
    // State 0 offers marking; the other two states both offer selecting.
    page.text(large, 10, 110, state == 0 ? "Mark this" : "Select");
    page.text(large, 10, 85, state == 0 ? "Thermal" : "last Thermal");
}

void VntGPSNavThermal::up()
{
    state = cycle(state, 1);
}

void VntGPSNavThermal::down()
{
    state = cycle(state, -1);
}

bool VntGPSNavThermal::go()
{
    // Marking stores the navigator's position at its last refresh and leaves the target alone. It
    // takes a second go, in another state, to steer to the thermal.
    if (state == 0) {
        thermalPoint.lat = nav->latitude;
        thermalPoint.lon = nav->longitude;
        return true;
    }
    nav->lastPoint = nav->target;
    nav->target = thermalPoint;
    // After a selection the page is back at marking for its next use.
    state = 0;
    return true;
}
