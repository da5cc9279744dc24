// The GPS navigator of the panel: it keeps a navigation target (a scenery waypoint, the
// running task's next turnpoint or a marked thermal), measures the aircraft's track and
// ground speed between its own refreshes, and twice a second shows one of six pages on a
// 128 x 128 screen. Six buttons work it: left and right change pages, up and down (double
// clicks: fast) and go act on the page, on/off returns Home. The flight computer reads
// its distance and bearing.
#pragma once

#include "base/BtkRefPtr.h"
#include "instruments/VntGPSNavMod.h"
#include "instruments/VntGlassPage.h"
#include "instruments/VntInstrument.h"
#include "navdata/VntWaypoint.h"
#include "navdata/VntWaypointList.h"

#include <memory>
#include <string>
#include <vector>

class GngFont;
class VntDigitalScreen;
class VntTask;

class VntGPSNav : public VntInstrument
{
public:
    explicit VntGPSNav(GngScene* scene);
    ~VntGPSNav() override;

    // Model and screen (false without render-to-texture), then the scenery's
    // "waypoints.dat" from the folder (none or an empty one: no points), the pages.
    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const float screenPos[3], double screenWidth, double screenHeight,
                    const std::string& sceneryFolder);

    // Reads the folder's "waypoints.dat"; its first point becomes the target and the last
    // point. Then makes the pages (the lists copy the points now), Home current.
    void loadWaypoints(const std::string& sceneryFolder);

    void update(double dt, VntFlightContext* flight) override;
    void mousePress(int x, int y, int buttons, GngNode* hit) override;
    void mouseDoubleClick(int x, int y, int buttons, GngNode* hit) override;

    // One refresh's measurements: position, track and ground speed over the elapsed time
    // (s) since the last, then the target and the distance and bearing to it.
    void measure(const VntAircraft& aircraft, double elapsedSeconds);
    // What the current page shows now.
    VntGlassPage page(VntFlightContext* flight);

    // The view aircraft's task while it is not finished, else null.
    static VntTask* runningTask(const VntFlightContext* flight);

    static constexpr double refreshPeriod = 0.5; // s

    VntDigitalScreen* screen() const { return screen_.get(); }
    int pagesDrawn() const { return pagesDrawn_; }
    VntGPSNavMod* pageAt(int index) const { return pages_[size_t(index)].get(); }
    int pageCount() const { return int(pages_.size()); }

    int currentPage = 0;
    double elapsed = 1.0; // s since the last refresh; the first update refreshes
    double latitude = 0, longitude = 0, altitude = 0; // deg, deg, m at the last refresh
    double previousLatitude = 0, previousLongitude = 0, previousAltitude = 0;
    double distance = 0; // km to the target
    double bearing = 0;  // deg from north to the target
    double track = 0;    // deg, over the last refresh interval
    double groundSpeed = 0; // km/h, over the last refresh interval
    VntWaypointList waypoints;
    VntWaypoint target;
    VntWaypoint lastPoint;

private:
    bool loadFonts();
    void selectPage(int index, bool activate);

    BtkRefPtr<GngFont> largeFont_, smallFont_;
    BtkRefPtr<VntDigitalScreen> screen_;
    std::vector<std::unique_ptr<VntGPSNavMod>> pages_;
    bool measured_ = false; // a refresh has taken a position
    int pagesDrawn_ = 0;
};
