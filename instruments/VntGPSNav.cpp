/*
 * Measures position, track and speed at each refresh, keeps a target and shows the page the
 * buttons have chosen. update drives this: it waits for the period, calls measure, and only then
 * asks the current page for its content, because the pages read the navigator's results. The pages
 * also write back, as their go can replace the target and the last point. loadWaypoints has to run
 * before the buttons have pages to act on.
 */
#include "instruments/VntGPSNav.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkGeodesy.h"
#include "engine/GngFont.h"
#include "instruments/VntDigitalScreen.h"
#include "navdata/VntTask.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double degToRad = 0.017453292519943295;

std::string fontPath()
{
    return Btk::dataDir + "/instruments/lnav.ttf";
}

bool named(const GngNode* hit, const char* name)
{
    return hit && hit->name() == name;
}

} // namespace

VntGPSNav::VntGPSNav(GngScene* scene) : VntInstrument(scene)
{
    name_ = " GPS-NAV";
}

VntGPSNav::~VntGPSNav() = default;

bool VntGPSNav::initialize(const std::string& path, const float pos[3], double width, double height,
                           const float screenPos[3], double screenWidth, double screenHeight,
                           const std::string& sceneryFolder)
{
    std::fprintf(stderr, "GPS-NAV: load visual\n");
    if (!loadModel(path, pos, width, height) || !VntDigitalScreen::available())
        return false;
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    screen_ = addScreen(screenPos, screenWidth, screenHeight, 128, 128, grey);
    loadWaypoints(sceneryFolder);
    return true;
}

void VntGPSNav::loadWaypoints(const std::string& sceneryFolder)
{
    // The navigator has its own list, always from the ".dat" file.
    if (waypoints.readDat(sceneryFolder + "/waypoints.dat") > 0) {
        target = waypoints[0];
        lastPoint = waypoints[0];
    }
    // The order made here is the order in which left and right step through the pages. Home must
    // stay at index 0, because go and on/off select it by that number.
    pages_.clear();
    pages_.emplace_back(new VntGPSNavHome(this));
    pages_.emplace_back(new VntGPSNavLastTP(this));
    pages_.emplace_back(new VntGPSNavNextTP(this));
    pages_.emplace_back(new VntGPSNavTPAlphaList(this, waypoints));
    pages_.emplace_back(new VntGPSNavTPDistList(this, waypoints));
    pages_.emplace_back(new VntGPSNavThermal(this));
    currentPage = 0;
    pages_[0]->activate();
    latitude = longitude = altitude = 0.0;
    previousLatitude = previousLongitude = previousAltitude = 0.0;
    measured_ = false;
}

VntTask* VntGPSNav::runningTask(const VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    VntTask* task = aircraft ? aircraft->task : nullptr;
    return task && task->isRunning() ? task : nullptr;
}

void VntGPSNav::measure(const VntAircraft& aircraft, double elapsedSeconds)
{
    previousLatitude = latitude;
    previousLongitude = longitude;
    previousAltitude = altitude;
    latitude = aircraft.latitude;
    longitude = aircraft.longitude;
    altitude = aircraft.altitude;
    // The first refresh has no earlier position of its own: it measures from where the
    // aircraft is, not from latitude 0, longitude 0.
    if (!measured_) {
        previousLatitude = latitude;
        previousLongitude = longitude;
        previousAltitude = altitude;
        measured_ = true;
    }
    double course = 0, metres = 0;
    greatCircleDistBearing(previousLatitude * degToRad, previousLongitude * degToRad, latitude * degToRad,
                           longitude * degToRad, course, metres);
    // The course is taken as radians, turned into degrees and subtracted from 360, so the track
    // counts in the opposite sense: pi/2 gives 270.
    track = 360.0 - course / degToRad;
    // Metres per second times 3.6 is km/h: 25 m in 0.5 s gives 180. A zero interval gives 0
    // instead of a division by zero.
    groundSpeed = elapsedSeconds > 0 ? metres * 3.6 / elapsedSeconds : 0.0;

    VntTask* task = aircraft.task && aircraft.task->isRunning() ? aircraft.task : nullptr;
    // The sign is tested before the conversion to size_t, which would turn a negative index into a
    // huge one.
    const bool turnpoint = task && task->curr_tp >= 0 && size_t(task->curr_tp) < task->points.size();
    // A running task with a valid turnpoint takes over the target at each refresh, so a point
    // chosen with go is replaced by the next measure. Distance and bearing then come from the
    // task.
    if (turnpoint) {
        lastPoint = target;
        target = task->points[size_t(task->curr_tp)];
        metres = task->distanceToPoint;
        bearing = task->bearingToPoint;
    } else if (target.lat > -999) {
        // A latitude of -999 or less marks a point without a position, so only real points reach
        // this call.
        target.bearingFrom(latitude, longitude, metres, bearing);
    } else {
        metres = 0; // no waypoints: nothing to steer to
        bearing = 0;
    }
    distance = metres / 1000.0;
}

VntGlassPage VntGPSNav::page(VntFlightContext* flight)
{
    VntGlassPage out;
    // Without pages, or with an index out of range, nothing is drawn into the returned page.
    if (currentPage >= 0 && currentPage < pageCount())
        pages_[size_t(currentPage)]->draw(out, elapsed, flight);
    return out;
}

bool VntGPSNav::loadFonts()
{
    const char* message = "VntGPSNav: couldn't open font ";
    // The small font is not tried until the large one has loaded.
    return VntGlassPage::loadFont(largeFont_, fontPath(), 16, GngFont::Texture, message) &&
           VntGlassPage::loadFont(smallFont_, fontPath(), 9, GngFont::Texture, message);
}

void VntGPSNav::update(double dt, VntFlightContext* flight)
{
    elapsed += dt;
    if (elapsed < refreshPeriod || !loadFonts())
        return;
    // Without an aircraft elapsed keeps growing, so the first update that has one refreshes at
    // once.
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    // measure gets the real time since the last refresh, not the nominal period, because the
    // ground speed is divided by it.
    measure(*aircraft, elapsed);
    if (!screen_ || !screen_->beginDraw())
        return;
    page(flight).draw(largeFont_.get(), smallFont_.get());
    screen_->endDraw();
    elapsed = 0.0;
    ++pagesDrawn_;
}

void VntGPSNav::selectPage(int index, bool activate)
{
    currentPage = index;
    // The paging buttons activate the page they reach, which sorts a list page afresh; go and
    // on/off return to Home without this.
    if (activate)
        pages_[size_t(index)]->activate();
}

void VntGPSNav::mousePress(int, int, int, GngNode* hit)
{
    if (pages_.empty() || !hit)
        return;
    // selectPage is called only with 0 or a remainder of the page count, which keeps currentPage a
    // valid index here.
    VntGPSNavMod& current = *pages_[size_t(currentPage)];
    const int count = pageCount();
    if (named(hit, "left_button")) {
        // The page decides first whether it may be left. Adding count before the remainder keeps
        // the index from going negative: from page 0 of 6, (0 + 6 - 1) % 6 is 5, the last page.
        if (current.leaveLeft())
            selectPage((currentPage + count - 1) % count, true);
    } else if (named(hit, "right_button")) {
        if (current.leaveRight())
            selectPage((currentPage + 1) % count, true);
    } else if (named(hit, "up_button")) {
        current.up();
    } else if (named(hit, "down_button")) {
        current.down();
    } else if (named(hit, "go_button")) {
        // A true result means that Home is shown next; a list page with no points returns false
        // and stays.
        if (current.go())
            selectPage(0, false);
    } else if (named(hit, "onoff_button")) {
        selectPage(0, false);
    }
}

void VntGPSNav::mouseDoubleClick(int x, int y, int buttons, GngNode* hit)
{
    // Only up and down have a fast form; any other double click goes on to the base class.
    if (!pages_.empty() && named(hit, "up_button"))
        pages_[size_t(currentPage)]->fastUp();
    else if (!pages_.empty() && named(hit, "down_button"))
        pages_[size_t(currentPage)]->fastDown();
    else
        VntInstrument::mouseDoubleClick(x, y, buttons, hit);
}
