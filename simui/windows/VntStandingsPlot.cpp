/*
 * Draws a side view of the viewed aircraft's task. Each draw first settles the altitude and
 * distance ranges, which plotX and plotY then use to turn metres into pixels, so no plotting may
 * come before that step. Axes are painted first, turn point posts over them and aircraft dots
 * last. Line width, point size, colour and texturing are drawing state shared by these steps, and
 * each sets what it needs before it draws.
 */
#include "simui/windows/VntStandingsPlot.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPAircraft.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "navdata/VntTask.h"
#include "sim/VntFlightModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The task is not tested here, so an aircraft without one still counts for the altitude axis
// although it gets no dot.
bool isPlotted(const VntAircraft* aircraft)
{
    if (!aircraft)
        return false;
    const auto* remote = dynamic_cast<const VntMPAircraft*>(aircraft);
    return !remote || remote->dataAge() <= VntMPAircraft::staleAge;
}

void line(float x0, float y0, float x1, float y1)
{
    GngGLCalls::begin(GL_LINES);
    GngGLCalls::vertex2f(x0, y0);
    GngGLCalls::vertex2f(x1, y1);
    GngGLCalls::end();
}

void point(float px, float py)
{
    GngGLCalls::begin(GL_POINTS);
    GngGLCalls::vertex2f(px, py);
    GngGLCalls::end();
}

void textSize(GngFont& font, const char* text, float& w, float& h)
{
    w = h = 0;
    font.getTextSize(text, w, h);
}

} // namespace

VntStandingsPlot::VntStandingsPlot(float x, float y, float w, float h, VntFlightModule* flightScreen)
    : VntWindow(x, y, w, h, "Task Progress", Title | CloseButton), flight(flightScreen)
{
    marginX = 5;
}

VntStandingsPlot::~VntStandingsPlot() = default;

float VntStandingsPlot::plotX(double d) const
{
    const float left = x() - width / 2, m = marginX;
    return float(left + 2 * m + (d - distanceMinimum) / (distanceMaximum - distanceMinimum) * (width - 4 * m));
}

// Works like plotX, with larger altitudes higher up; the minimum of -100 keeps the ground line a
// little above the lower edge.
float VntStandingsPlot::plotY(double a) const
{
    const float bottom = y() - height / 2, m = marginX;
    return float(bottom + 2 * m + (a - altitudeMinimum) / (altitudeMaximum - altitudeMinimum) * (height - 4 * m));
}

void VntStandingsPlot::fitAltitude(double highest)
{
    const double top = std::max(0.0, highest);
    // The maximum less 200 is the whole thousand the axis was fitted to. From 2200, a highest
    // aircraft at 2040 changes nothing, being within 50 of 2000, while 2051 moves the maximum to
    // 3200. This slack stops the scale from jumping as an aircraft crosses a thousand.
    if (std::fabs(top - (altitudeMaximum - 200)) > 50) {
        // Dividing by -1000 and truncating gives minus the whole thousands: 1850 gives -1, so 1000
        // * 2 + 200 = 2200.
        altitudeMaximum = float(1000 * (1 - std::trunc(top / -1000)) + 200);
        altitudeMinimum = -100;
    }
}

double VntStandingsPlot::highestAltitude() const
{
    double top = 0;
    for (const VntAircraft* aircraft : flight->aircraftList)
        if (isPlotted(aircraft))
            top = std::max(top, aircraft->altitude);
    return top;
}

bool VntStandingsPlot::draw()
{
    // The frame comes before the task test, so the window stays visible without a task.
    const bool framed = VntWindow::draw();
    VntTask* task = flight && flight->viewAircraft ? flight->viewAircraft->task : nullptr;
    if (!framed || !task)
        return false;
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        manager->pushState();
        manager->disable(GL_LIGHTING);
        manager->enable(GL_POINT_SMOOTH);
        manager->enable(GL_LINE_SMOOTH);
    }
    fitAltitude(highestAltitude());
    // A negative length means it has not been worked out yet, and the distance range below depends
    // on it.
    if (task->length < 0)
        task->computeLength();
    // Leaves 10 km before the start and after the finish: a 300 km task spans -10000 to 310000.
    distanceMinimum = -10000;
    distanceMaximum = float(task->length + 10000);
    drawAxes();
    GngGLCalls::lineWidth(2);
    // This size also serves the aircraft dots, so it is reset only after them.
    GngGLCalls::pointSize(8);
    drawTurnPoints();
    GngGLCalls::lineWidth(1);
    drawAircraft();
    GngGLCalls::pointSize(1);
    if (manager)
        manager->popState();
    return true;
}

void VntStandingsPlot::drawAxes()
{
    GngVec4f faint = textColor;
    faint[3] *= 0.8f;
    applyColor(faint);
    vntTexturing(false);
    line(plotX(distanceMinimum), plotY(0), plotX(distanceMaximum), plotY(0));
    // A maximum of 2200 gives lines at 1000 and 2000; the ground line is already drawn.
    for (int j = 1; j <= int(std::trunc(altitudeMaximum / 1000)); ++j) {
        const float a = 1000.0f * j;
        if (GngFont* small = smallFont(); small && small->loaded()) {
            applyColor(faint);
            vntTexturing(true);
            char label[32];
            std::snprintf(label, sizeof label, "%dm", int(a));
            small->drawText(plotX(distanceMinimum), plotY(a) + marginY, label);
        }
        // The label has switched texturing and colour, so both are set again for each grid line.
        vntTexturing(false);
        GngVec4f grid = textColor;
        grid[3] *= 0.4f;
        applyColor(grid);
        line(plotX(distanceMinimum), plotY(a), plotX(distanceMaximum), plotY(a));
    }
}

void VntStandingsPlot::drawPost(double distance, double elevation, const char* label)
{
    GngVec4f c = textColor;
    c[3] *= 0.8f;
    applyColor(c);
    vntTexturing(false);
    line(plotX(distance), plotY(0), plotX(distance), plotY(elevation));
    point(plotX(distance), plotY(elevation));
    vntTexturing(true);
    GngFont* ui = font();
    if (!ui || !ui->loaded())
        return;
    float w = 0, h = 0;
    textSize(*ui, label, w, h);
    // Centred on the post, below the ground line; without a loaded font the post stands
    // unlabelled.
    ui->drawText(plotX(distance) - w / 2, plotY(0) - h - 10, label);
}

void VntStandingsPlot::drawTurnPoints()
{
    const VntTask& task = *flight->viewAircraft->task;
    if (task.points.empty())
        return;
    drawPost(0, task.points[0].elevation, "Start");
    // Adds up the legs to place each post. Legs of 40, 60 and 50 km put "TP 1" at 40 km, "TP 2" at
    // 100 km and "Finish" at 150 km. A task of one point shows only its start.
    double total = 0;
    GngFont* ui = font();
    for (size_t i = 1; i < task.points.size(); ++i) {
        const VntTaskPoint& from = task.points[i - 1];
        const VntTaskPoint& to = task.points[i];
        const double leg = to.distanceFrom(from.lat, from.lon);
        total += leg;
        char label[32];
        if (i + 1 == task.points.size())
            std::snprintf(label, sizeof label, "Finish");
        else
            std::snprintf(label, sizeof label, "TP %d", int(i));
        drawPost(total, to.elevation, label);
        if (!ui || !ui->loaded())
            continue;
        char legText[32];
        std::snprintf(legText, sizeof legText, "%.1f km", leg / 1000);
        float w = 0, h = 0;
        textSize(*ui, legText, w, h);
        // The total already includes this leg, so half is taken off to reach its middle: 100 km
        // less 30 km is 70 km.
        ui->drawText(plotX(total - leg / 2) - w / 2, plotY(0) + 10, legText);
    }
}

void VntStandingsPlot::drawAircraft()
{
    GngFont* map = mapFont();
    for (const VntAircraft* aircraft : flight->aircraftList) {
        if (!isPlotted(aircraft) || !aircraft->task)
            continue;
        const float px = plotX(aircraft->task->distanceAchieved), py = plotY(aircraft->altitude);
        applyTextColor();
        vntTexturing(false);
        point(px, py);
        vntTexturing(true);
        // The registration stands in for an empty competition id.
        const std::string& label = aircraft->competitionId.empty() ? aircraft->registration : aircraft->competitionId;
        applyColor(GngVec4f(1, 0.9f, 0, 1));
        if (!map || !map->loaded())
            continue;
        float w = 0, h = 0;
        textSize(*map, label.c_str(), w, h);
        map->drawText(px - w / 2, py + marginY, label.c_str());
    }
}
