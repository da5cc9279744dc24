// One installed scenery as the launcher lists it: an item of the location page's scenery
// list (icon and name) that also carries the scenery's folder, its terrain group with one
// area per terrain block, and the airfields of the blocks' "airports.dat" files.
//
// A scenery folder holds "icon.png" and either block folders named like
// "BLK047N010E01" (latitude, N/S, longitude, E/W, block size), each with its "terrain.*"
// files and "airports.dat", or one terrain ("terrain.grd" ...) and "airports.dat" in the
// folder itself.
#pragma once

#include "base/BtkRefPtr.h"
#include "launcher/setup/Airport.h"

#include <QListWidgetItem>
#include <QString>

#include <string>
#include <vector>

class GgTerrainGroup;
class QListWidget;

class LocationSelect : public QListWidgetItem
{
public:
    // A terrain block found by init, consumed by the first initTerrain.
    struct Block
    {
        std::string basePath;     // grid file path without ".grd"
        std::string airportsPath; // its "airports.dat"
        int lat = 0, lon = 0;     // signed whole degrees, south and west negative
        int size = 0;
    };

    // Item type in the list, so the page can tell its sceneries from other items.
    static constexpr int itemType = QListWidgetItem::UserType + 15;

    explicit LocationSelect(QListWidget* list = nullptr);
    ~LocationSelect() override;

    // False when the folder is no scenery (no icon, no readable terrain); the caller
    // deletes the item then.
    bool init(const QString& name, const QString& path);
    static bool readGridHeader(const std::string& basePath);
    // Adds the blocks to the terrain group and reads their airfields; nothing the second
    // time.
    void initTerrain();
    // Appends the file's airfields; false only when it does not open.
    bool readAirports(const std::string& path);
    // The airfield nearest to the point (degrees), the first of equal ones; null without any.
    const Airport* nearestAirport(double lat, double lon) const;

    const QString& name() const { return name_; }
    const QString& path() const { return path_; }
    const std::vector<Airport>& airports() const { return airports_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    GgTerrainGroup* terrain() const { return terrain_.get(); }

private:
    bool parseAirport(class BtkCfgFile& file, char* line, Airport& airport);
    bool parseRunway(class BtkCfgFile& file, char* line, Runway& runway);

    QString name_, path_;
    std::vector<Airport> airports_;
    std::vector<Block> blocks_;
    BtkRefPtr<GgTerrainGroup> terrain_;
};
