/*
 * Turns a scenery folder into a row of the list, in two steps. init() checks the picture and the
 * grid headers and notes each usable terrain in blocks_; initTerrain() then loads those blocks
 * into the terrain group, reads the airfields that go with them and empties blocks_. The parsers
 * for airfields and runways share one open file and one line buffer, each reading on from where
 * the other stopped. nearestAirport() searches what they collected.
 */
#include "launcher/setup/LocationSelect.h"

#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "terrain/GgGridHeader.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <QImage>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// Size of the one buffer that readAirports() owns and both parsers refill; they are passed only a
// pointer, so all three must use this same size.
constexpr int lineSize = 512;
// One degree of arc along a great circle on a sphere of radius 6371 km: 6371 * pi / 180 = 111.195.
constexpr double kmPerDegree = 111.195;
constexpr double degToRad = M_PI / 180.0;

// "BLK045N006E05": latitude 45, longitude 6, size 5; "S" and "W" make them negative.
bool parseBlockName(const std::string& entry, int& lat, int& lon, int& size)
{
    char ns = 0, ew = 0;
    // All five fields must be read, or the entry is no block. The outputs may be partly written by
    // then, so the caller discards them. "BLK033S070W05" gives 33, 70 and 5, which the signs turn
    // into -33, -70 and 5.
    if (std::sscanf(entry.c_str(), "BLK%03d%c%03d%c%02d", &lat, &ns, &lon, &ew, &size) != 5)
        return false;
    if (ns == 'S')
        lat = -lat;
    if (ew == 'W')
        lon = -lon;
    return true;
}

} // namespace

// Passing the list to the base class appends the row at once. The itemType tag is what lets the
// location page cast list items back to this class.
LocationSelect::LocationSelect(QListWidget* list) : QListWidgetItem(list, itemType) {}

LocationSelect::~LocationSelect() = default;

// On false the item is already in the list but not usable, and the caller has to delete it. The
// row gets its icon and text only at the end, once at least one terrain header has been read.
bool LocationSelect::init(const QString& name, const QString& path)
{
    name_ = name;
    path_ = path;
    QImage icon = readPicture(path + "/icon.png");
    if (icon.isNull()) {
        logError() << "No icon found!";
        return false;
    }
    // Stretched to a square whatever the picture's shape, to fit the list's icon size of 100 by
    // 100.
    icon = icon.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    logDebug() << "w = " << icon.width() << ", h = " << icon.height();

    // The group exists from here on but holds no terrain until initTerrain() runs.
    terrain_ = new GgTerrainGroup();
    const std::string folder = path.toStdString();
    terrain_->setName(folder);

    std::vector<std::string> entries;
    Btk::listDirectory(folder, "BLK", entries);
    for (const std::string& entry : entries) {
        Block block;
        if (!parseBlockName(entry, block.lat, block.lon, block.size))
            continue;
        block.basePath = folder + "/" + entry + "/terrain";
        logDebug() << "Add terrain " << block.basePath;
        // A block with an unreadable header is left out, and the scenery still loads with the
        // others.
        if (readGridHeader(block.basePath)) {
            block.airportsPath = folder + "/" + entry + "/airports.dat";
            blocks_.push_back(block);
            logDebug() << " - ok";
        } else {
            logDebug() << " - failed!";
        }
    }
    // With no usable block folder, the scenery folder itself is tried as a single terrain, with
    // its grid and airfield file directly inside. If that fails too, there is no ground to show
    // and the scenery is refused.
    if (blocks_.empty()) {
        Block single;
        single.basePath = folder + "/terrain";
        if (!readGridHeader(single.basePath)) {
            logError() << "VntFlightModule: couldn't open any of the terrains in " << folder;
            return false;
        }
        single.airportsPath = folder + "/airports.dat";
        blocks_.push_back(single);
    }
    setIcon(QIcon(QPixmap::fromImage(icon)));
    setText(name);
    return true;
}

// Only a test: the header is read and thrown away, and the terrain itself is loaded later by
// addTerrain().
bool LocationSelect::readGridHeader(const std::string& basePath)
{
    FILE* file = Btk::fopenRegularFile(basePath + ".grd");
    if (!file) {
        logError() << "VntFlightModule: couldn't open Grid file: " << basePath;
        return false;
    }
    GgGridHeader header;
    const bool ok = header.read(file);
    // Closed before the result is looked at, so the failing path does not leak the handle.
    std::fclose(file);
    if (!ok) {
        logError() << "VntFlightModule: Read terrain header failed!: " << basePath;
        return false;
    }
    return true;
}

// Can be called again at no cost: the first call empties blocks_, so later ones return at once and
// no terrain or airfield is added twice.
void LocationSelect::initTerrain()
{
    if (blocks_.empty())
        return;
    GgTerrain::useForest = false; // the launcher's maps draw no trees
    for (const Block& block : blocks_) {
        logDebug() << "Init terrain: " << block.basePath;
        // Airfields are read only for terrain that was added. The result of readAirports() is not
        // used, so a block without an airfield file still keeps its ground.
        if (terrain_ && terrain_->addTerrain(block.basePath, block.lat, block.lon, block.size))
            readAirports(block.airportsPath);
    }
    blocks_.clear();
}

// Appends to airports_, so the blocks of one scenery add up to one list.
bool LocationSelect::readAirports(const std::string& path)
{
    BtkCfgFile file(path);
    if (!file.is_open() || file.fail()) {
        logError() << "couldn't open airport file";
        return false;
    }
    char line[lineSize];
    // Lines outside an "airport" block are skipped. parseAirport() reads on in the same file, so
    // this loop resumes after the block it consumed.
    while (file.getLine(line, lineSize)) {
        if (!file.isBlock(line, "airport"))
            continue;
        Airport airport;
        if (parseAirport(file, line, airport))
            airports_.push_back(std::move(airport));
    }
    return true;
}

// True at the block's closing line; false when the file ends first (the airfield is dropped).
bool LocationSelect::parseAirport(BtkCfgFile& file, char* line, Airport& airport)
{
    std::string text;
    double number = 0;
    // Each line is tried against the keys in turn and the first match takes it; a line that
    // matches none is ignored.
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "name", text)) {
            airport.name = QString::fromStdString(text);
        } else if (BtkCfgFile::getString(line, "code", text)) {
            airport.code = QString::fromStdString(text);
        } else if (BtkCfgFile::getString(line, "info", text)) {
            // The key may be repeated, and the lines add up: "a" and "b" become "a<br>\nb<br>\n".
            // The other text keys keep their last value.
            airport.info += QString::fromStdString(text) + "<br>\n";
        } else if (BtkCfgFile::getString(line, "towplane", text)) {
            airport.towplane = QString::fromStdString(text);
        } else if (BtkCfgFile::getDouble(line, "lat", number)) {
            airport.lat = number;
        } else if (BtkCfgFile::getDouble(line, "lon", number)) {
            airport.lon = number;
        } else if (BtkCfgFile::getDouble(line, "elev", number)) {
            airport.elev = number;
        } else if (file.isBlock(line, "runway")) {
            Runway runway;
            // parseRunway() consumes its own closing line, so the next block end seen here is the
            // airfield's. If the file ends inside a runway, the whole airfield is dropped.
            if (!parseRunway(file, line, runway))
                return false;
            airport.runways.push_back(std::move(runway));
        } else if (BtkCfgFile::isBlockEnd(line)) {
            return true;
        }
    }
    return false;
}

bool LocationSelect::parseRunway(BtkCfgFile& file, char* line, Runway& runway)
{
    std::string text;
    // getDouble() writes straight into the runway's field, and the || chain stops at the first key
    // that matches, so a line sets one field at most. Returns false if the file ends before the
    // closing line.
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "id", text))
            runway.id = QString::fromStdString(text);
        else if (BtkCfgFile::getDouble(line, "lat", runway.lat) || BtkCfgFile::getDouble(line, "lon", runway.lon) ||
                 BtkCfgFile::getDouble(line, "hdg", runway.hdg) ||
                 BtkCfgFile::getDouble(line, "length", runway.length) ||
                 BtkCfgFile::getDouble(line, "width", runway.width))
            continue;
        else if (BtkCfgFile::isBlockEnd(line))
            return true;
    }
    return false;
}

// Returns null when the scenery has no airfields; of two equally near, the first read wins. The
// pointer leads into airports_, so it is valid only as long as that list is not changed.
const Airport* LocationSelect::nearestAirport(double lat, double lon) const
{
    const Airport* best = nullptr;
    // Larger than any distance on the globe, where the farthest point is 180 * 111.195, about
    // 20015 km, so the first airfield always replaces it.
    double bestDistance = 999999999.0; // km
    const double latRad = lat * degToRad, lonRad = lon * degToRad;
    for (const Airport& airport : airports_) {
        const double aLat = airport.lat * degToRad;
        // The spherical law of cosines: c is the cosine of the angle between the two points as
        // seen from the earth's centre.
        double c = std::cos(lonRad - airport.lon * degToRad) * std::cos(aLat) * std::cos(latRad) +
                   std::sin(aLat) * std::sin(latRad);
        // Rounding takes c just above 1 at the field's own position, and acos of that is NaN.
        c = std::clamp(c, -1.0, 1.0);
        // The angle goes from radians to degrees and then to kilometres: points one degree apart
        // on a meridian give 1 * 111.195 km.
        const double distance = std::acos(c) / degToRad * kmPerDegree;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &airport;
        }
    }
    return best;
}
