// The waypoints of a scenery, read from "waypoints.cup" or "waypoints.dat". Readers
// append and never remove. Two examples of the lines they take:
//
//   waypoints.cup  (name, code, country, lat DDMM.mmmH, lon DDDMM.mmmH, elevation, style,
//                   runway direction, runway length, frequency, description)
//     "Home, North",HOME,CH,4730.500N,00830.250E,450.0m,2,250,800,122.500,"Club field"
//     A first line of column names sets the order (the newer one has rwwidth before
//     freq); the list ends at a "-----Related Tasks-----" line.
//
//   waypoints.dat  (index, latitude, longitude, elevation, flags, name [, description])
//     1,47:30:15N,008:15:00E,1500F,T,Ridge Top,summit cross   (empty fields count)
#pragma once

#include "navdata/VntWaypoint.h"

#include <string>
#include <vector>

class VntWaypointList
{
public:
    // Lines longer than this are refused with a log line; reading goes on after them.
    static constexpr size_t maxLineLength = 4096;

    // Number of waypoints in the list after reading (earlier ones included); 0 when the
    // file cannot be opened.
    int readCup(const std::string& path);
    // As readCup; -1 when a line breaks the format (what came before it stays).
    int readDat(const std::string& path);

    // A scenery's list: "waypoints.cup" in the folder when it exists, else "waypoints.dat".
    int readScenery(const std::string& sceneryFolder);

    void sortByDistance(double latitude, double longitude);
    void sortByName();

    size_t size() const { return waypoints_.size(); }
    bool empty() const { return waypoints_.empty(); }
    VntWaypoint& operator[](size_t i) { return waypoints_[i]; }
    const VntWaypoint& operator[](size_t i) const { return waypoints_[i]; }
    std::vector<VntWaypoint>::iterator begin() { return waypoints_.begin(); }
    std::vector<VntWaypoint>::iterator end() { return waypoints_.end(); }
    std::vector<VntWaypoint>::const_iterator begin() const { return waypoints_.begin(); }
    std::vector<VntWaypoint>::const_iterator end() const { return waypoints_.end(); }
    void push_back(const VntWaypoint& waypoint) { waypoints_.push_back(waypoint); }
    void clear() { waypoints_.clear(); }
    std::vector<VntWaypoint>& waypoints() { return waypoints_; }
    const std::vector<VntWaypoint>& waypoints() const { return waypoints_; }

private:
    std::vector<VntWaypoint> waypoints_;
};

// Where a ".cup" line keeps its fields: the header line's names ("name", "lat", "lon",
// "elev", "style", "desc") when the file has one, else the fixed order above.
struct VntCupColumns
{
    int name = 0;
    int lat = 3;
    int lon = 4;
    int elevation = 5;
    int style = 6;
    int description = 10; // -1 where the file has none
    bool fromFile = false;

    // The columns a header line names; the fixed order when it lacks name, lat or lon.
    static VntCupColumns fromHeader(const std::vector<std::string>& fields);
};

enum class VntCupLine { WAYPOINT, SKIPPED, BAD_POSITION };

// Parses one ".cup" line; SKIPPED for a line that is no waypoint (too few fields, no
// name, or without a header a name that is not quoted), BAD_POSITION for one whose
// latitude or longitude is not a valid DDMM.mmmH / DDDMM.mmmH.
VntCupLine parseCupLine(const std::string& line, const VntCupColumns& columns, VntWaypoint& waypoint);
// The same with the fixed order; true for a waypoint.
bool parseCupLine(const std::string& line, VntWaypoint& waypoint);

// Splits a ".cup" line at commas outside double quotes (quotes stay in the fields).
void splitCupFields(const std::string& line, std::vector<std::string>& fields);

// A ".dat" coordinate, "47:30:15N" or "47:30.05N"; `negative` is the hemisphere letter
// that negates (upper or lower case). False when neither form matches.
bool parseDatCoordinate(const std::string& token, char negative, double& value);
