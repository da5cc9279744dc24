// The pages of the GPS navigator. VntGPSNavMod is the abstract page: the navigator hands
// it the buttons and asks it, at each refresh, for what the screen shows. Home steers to
// the target; the point pages show one point and make it the target on go; the list
// pages step through the scenery's waypoints; the Thermal page marks and selects a
// thermal.
#pragma once

#include "instruments/VntGlassPage.h"
#include "navdata/VntWaypoint.h"
#include "navdata/VntWaypointList.h"

class VntFlightContext;
class VntGPSNav;

class VntGPSNavMod
{
public:
    explicit VntGPSNavMod(VntGPSNav* navigator) : nav(navigator) {}
    virtual ~VntGPSNavMod() = default;
    VntGPSNavMod(const VntGPSNavMod&) = delete;
    VntGPSNavMod& operator=(const VntGPSNavMod&) = delete;

    // Adds what the page shows to the page (128 x 128 pixels, origin lower left).
    virtual void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) = 0;
    virtual void activate() {}
    virtual void up() {}
    virtual void down() {}
    // Double clicks on up and down.
    virtual void fastUp() {}
    virtual void fastDown() {}
    // Asked before the left and right buttons switch pages; true lets them.
    virtual bool leaveLeft() { return true; }
    virtual bool leaveRight() { return true; }
    // True returns to the Home page.
    virtual bool go() { return true; }

protected:
    VntGPSNav* nav;
};

// Steering bars towards the target, distance and track, and by display mode the target's
// bearing, its description and the ground speed, or its elevation.
class VntGPSNavHome : public VntGPSNavMod
{
public:
    using VntGPSNavMod::VntGPSNavMod;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    void up() override;
    void down() override;

    // The bars for d = bearing - track (degrees) in page pixels around (64, 64).
    static void drawSteeringBars(VntGlassPage& page, double d);

    int displayMode = 0; // 0 arrival/task, 1 description and speed, 2 elevation
};

// One point with its bearing and distance from the aircraft; go makes it the target.
class VntGPSNavTP : public VntGPSNavMod
{
public:
    using VntGPSNavMod::VntGPSNavMod;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    bool go() override;

    VntWaypoint shownPoint;
};

class VntGPSNavLastTP : public VntGPSNavTP
{
public:
    using VntGPSNavTP::VntGPSNavTP;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    // Swaps target and last point, also before the page's first refresh.
    bool go() override;
};

class VntGPSNavNextTP : public VntGPSNavTP
{
public:
    using VntGPSNavTP::VntGPSNavTP;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
};

// A copy of the navigator's waypoints taken at initialisation, stepped through by the up
// and down buttons (seven at a time on a double click). Empty: the buttons do nothing.
class VntGPSNavTPList : public VntGPSNavTP
{
public:
    VntGPSNavTPList(VntGPSNav* navigator, const VntWaypointList& waypoints);
    void up() override;
    void down() override;
    void fastUp() override;
    void fastDown() override;
    bool go() override;

    VntWaypointList list;
    int index = 0;

protected:
    // The shown point becomes the entry at the index.
    void show();
    void drawList(VntGlassPage& page, const char* title, double elapsed, VntFlightContext* flight);
};

class VntGPSNavTPAlphaList : public VntGPSNavTPList
{
public:
    using VntGPSNavTPList::VntGPSNavTPList;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    // Sorts the copy by name; the index stays.
    void activate() override;
};

class VntGPSNavTPDistList : public VntGPSNavTPList
{
public:
    using VntGPSNavTPList::VntGPSNavTPList;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    // Sorts the copy by distance from the navigator's last position; the index stays.
    void activate() override;
};

// State 0 marks the thermal at the aircraft's position; states 1 and 2 select it.
class VntGPSNavThermal : public VntGPSNavMod
{
public:
    explicit VntGPSNavThermal(VntGPSNav* navigator);
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    void up() override;
    void down() override;
    bool go() override;

    int state = 0;
    VntWaypoint thermalPoint;
};
