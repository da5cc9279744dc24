/*
 * Builds and draws the standings table. Each draw measures the rows, draws the window, counts down
 * to the next rebuild and then paints the header, the current page and the page controls. A
 * rebuild copies task figures out of the listed aircraft into new items, ranks them and replaces
 * the old ones. Items keep plain aircraft pointers between rebuilds, so drawing a row first checks
 * that its aircraft is still in the flight.
 */
#include "simui/windows/VntResultsMenu.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPAircraft.h"
#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "navdata/VntTask.h"
#include "sim/VntFlightModule.h"
#include "navdata/VntOptions.h"
#include "sim/VntSimGlobals.h"
#include "simui/windows/VntAircraftMenuItem.h"
#include "simui/windows/VntResultsMenuItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Column starts as fractions of the width, each from the one before.
constexpr float columnSteps[7] = {0, 0.04f, 0.06f, 0.35f, 0.25f, 0.1f, 0.1f};

// Towplanes, local or remote, take no place in the standings, nor do remote aircraft whose data is
// older than staleAge.
bool listedInStandings(const VntFlightModule& flight, const VntAircraft* aircraft)
{
    if (!aircraft || aircraft == flight.towplane)
        return false;
    if (const auto* remote = dynamic_cast<const VntMPAircraft*>(aircraft))
        return !remote->towplane && remote->dataAge() <= VntMPAircraft::staleAge;
    return true;
}

void lineAcross(float fromX, float toX, float atY)
{
    GngGLCalls::begin(GL_LINES);
    GngGLCalls::vertex2f(fromX, atY);
    GngGLCalls::vertex2f(toX, atY);
    GngGLCalls::end();
}

} // namespace

VntResultsMenu::VntResultsMenu(float x, float y, VntFlightModule* flightScreen)
    : VntPopupMenu(x, y, 10, 1, "Current Standings", 7), flight(flightScreen)
{
    textWidth = 700;
    textHeight = 15;
    width = 700;
    height = 450;
    measureRows();
}

VntResultsMenu::~VntResultsMenu() = default;

void VntResultsMenu::measureRows()
{
    GngFont* ui = font();
    // Without a font the last text height and row count stay in force, at first those of the
    // constructor.
    if (!ui)
        return;
    float lowerX = 0, lowerY = 0, upperX = 0, upperY = 0;
    ui->getBoundingBox("hg", lowerX, lowerY, upperX, upperY);
    textHeight = 1.25f * std::trunc(upperY - lowerY);
    // 52 pixels go to the title and header, and one row's height is left free. At height 450 with
    // rows 25 pixels high, 398 / 25 - 1 = 14.92 gives 14 rows; a very low window still gets one.
    rows = std::max(1, int(std::trunc((height - 52) / (textHeight + marginY) - 1)));
}

// Splits the items into two groups, then sorts each by its own key. An aircraft both finished and
// outlanded stays in the first group. The stable algorithms keep aircraft with equal figures in
// flight list order, so ties do not swap places at a rebuild.
void VntResultsMenu::rank(std::vector<VntResultsMenuItem*>& items)
{
    auto flying = std::stable_partition(items.begin(), items.end(), [](const VntResultsMenuItem* item) {
        return !item->outlanded || item->finished;
    });
    std::stable_sort(items.begin(), flying, [](const VntResultsMenuItem* a, const VntResultsMenuItem* b) {
        return a->averageSpeed > b->averageSpeed;
    });
    std::stable_sort(flying, items.end(), [](const VntResultsMenuItem* a, const VntResultsMenuItem* b) {
        return a->distance > b->distance;
    });
}

void VntResultsMenu::update()
{
    std::vector<VntResultsMenuItem*> rowsBuilt;
    if (flight)
        for (VntAircraft* aircraft : flight->aircraftList) {
            if (!listedInStandings(*flight, aircraft))
                continue;
            auto* item = new VntResultsMenuItem(aircraft, flight);
            if (const VntTask* task = aircraft->task) {
                item->outlanded = task->outlanded;
                item->finished = task->finished;
                item->distance = task->distanceAchieved;
                // Up to a centimetre of distance counts as no speed yet: -1 shows as "N/A" and
                // sorts behind real speeds. An aircraft without a task keeps the item's defaults,
                // to the same effect.
                item->averageSpeed = item->distance <= 0.01 ? -1 : task->averageSpeed;
            }
            rowsBuilt.push_back(item);
        }
    rank(rowsBuilt);
    clearItems();
    items.assign(rowsBuilt.begin(), rowsBuilt.end());
    listTop = y() + height / 2 - 52;
    // An emptied list turns the selection into -1, meaning no row.
    if (selectedIndex >= count())
        selectedIndex = count() - 1;
    // Falls back to the last page that still has rows: with 10 a page, 21 items allow page 2 and
    // 20 items only page 1, counting from 0.
    page = std::min(page, std::max(0, count() - 1) / pageSize());
}

bool VntResultsMenu::draw()
{
    measureRows();
    if (!VntWindow::draw())
        return false;
    refreshCountdown -= frameTime;
    if (refreshCountdown <= 0) {
        update();
        refreshCountdown = 60;
    }
    const bool imperial = theOptions.units == 1;
    const float left = x() - width / 2, top = y() + height / 2;
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        // The inner state is dropped after the rule under the header, the outer one at the end of
        // the draw.
        manager->pushState();
        manager->pushState();
    }
    vntTexturing(false);
    applyTextColor();
    lineAcross(left + marginX, left + width - marginX, top - 47);
    if (manager)
        manager->popState();
    vntTexturing(true);
    drawHeader(left, top, imperial);
    listTop = top - 52;
    const int first = page * pageSize();
    for (int i = first; i < count() && i < first + pageSize(); ++i)
        drawRow(i, left, imperial);
    drawPageControls();
    if (manager)
        manager->popState();
    return true;
}

void VntResultsMenu::drawHeader(float left, float top, bool imperial)
{
    float column[7];
    float at = left + marginX + 5;
    // Each start adds to the one before: at width 700 the columns lie 0, 28, 70, 315, 490, 560 and
    // 630 pixels from the first.
    for (int i = 0; i < 7; ++i)
        column[i] = at += columnSteps[i] * width;
    const float y0 = top - 40;
    drawText(column[0], y0, "#");
    drawText(column[1], y0, "ID");
    drawText(column[2], y0, "Pilot");
    drawText(column[3], y0, "Aircraft");
    drawText(column[4], y0 + 15, "Alt");
    drawText(column[4], y0, imperial ? "(ft)" : "(m)");
    drawText(column[5], y0 + 15, "Avg");
    drawText(imperial ? column[5] - 2 : column[5] - 5, y0, imperial ? "(kts)" : "(km/h)");
    drawText(column[6], y0, "Dist.");
}

void VntResultsMenu::drawRow(int index, float left, bool imperial)
{
    const float rh = rowHeight();
    const float yb = listTop - (index % rows) * rh - rh;
    if (index == selectedIndex) {
        GngVec4f c = highlightColor;
        if (index == pressedIndex)
            for (int j = 0; j < 3; ++j)
                c[j] = std::min(1.0f, c[j] + 0.1f);
        applyColor(c);
        vntTexturing(false);
        drawRoundedRect(left + width / 2, yb + rh / 2, width - 10, rh - 10, 5, 15);
        vntTexturing(true);
    }
    // The unchecked cast relies on the list holding only the item type that update() puts there.
    const auto* item = static_cast<const VntResultsMenuItem*>(items[size_t(index)]);
    // A menu outside the flight screen's list (the map screen's) is not rebuilt when an
    // aircraft leaves: its row stays empty until the next rebuild.
    if (!flight || !VntAircraftMenuItem::isListed(*flight, item->aircraft))
        return;
    GngVec4f colour = defaultTextColor();
    if (item->finished)
        colour = GngVec4f(0.3f, 1, 0.3f, 1);
    else if (item->outlanded)
        colour = GngVec4f(1, 0.3f, 0.3f, 1);
    char rank[16];
    std::snprintf(rank, sizeof rank, "%d", index + 1);
    float at = left + marginX + 5;
    drawTextInColor(at, yb + 5, rank, colour);
    const std::vector<std::string> cells = item->cells(imperial);
    for (size_t i = 0; i < cells.size(); ++i) {
        // The rank has used column 0, so cell 0 steps on to column 1.
        at += columnSteps[i + 1] * width;
        drawTextInColor(at, yb + 5, cells[i].c_str(), colour);
    }
}
