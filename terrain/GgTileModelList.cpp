/*
 * Turns a tile's model list into placed models and draws them with the tile. Each block is
 * gathered into a Placement and handed to GgTerrain::loadTileModel, which may return a model that
 * another tile already loaded. The tile keeps references to its models and marks them with the
 * frame number after drawing.
 */
#include "terrain/GgTileModelList.h"

#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"

#include <strings.h>

#include <cstdio>

namespace GgTileModelList {

std::string fileName(const GgTerrain& area, int row, int column)
{
    char name[32];
    // The three digits are a minimum: row 7 and column 12 give "/models/tm007012.dat", while 1000
    // would take four digits.
    std::snprintf(name, sizeof name, "/models/tm%03d%03d.dat", row, column);
    return area.dataDir + name;
}

namespace {
struct Placement
{
    // Stays negative unless the block gives an id, which is how read notices that it is absent.
    int id = -1;
    std::string file;
    double lat = 0, lon = 0, alt = 0, rx = 0, ry = 0, rz = 0;
    bool relGnd = false;
    int coosys = 1; // earth-centred axes
};

void readKey(const char* line, Placement& p)
{
    std::string word;
    // The chain stops at the first getter that accepts the line, so one line sets at most one key.
    if (BtkCfgFile::getInt(line, "id", p.id) || BtkCfgFile::getString(line, "file", p.file) ||
        BtkCfgFile::getDouble(line, "lat", p.lat) || BtkCfgFile::getDouble(line, "lon", p.lon) ||
        BtkCfgFile::getDouble(line, "alt", p.alt) || BtkCfgFile::getDouble(line, "rx", p.rx) ||
        BtkCfgFile::getDouble(line, "ry", p.ry) || BtkCfgFile::getDouble(line, "rz", p.rz) ||
        BtkCfgFile::getBool(line, "rel_gnd", p.relGnd))
        return;
    // "surface" in any case gives the local frame; other words keep the setting.
    if (BtkCfgFile::getString(line, "coosys", word) && strcasecmp(word.c_str(), "surface") == 0)
        p.coosys = 2;
}
} // namespace

void read(GgTerrain& area, const std::string& path, std::vector<BtkRefPtr<GgTileModel>>& models)
{
    if (!Btk::fileExists(path))
        return;
    BtkCfgFile cfg(path);
    char line[512];
    while (cfg.getLine(line, sizeof line)) {
        if (!cfg.isBlock(line, "model"))
            continue;
        Placement p;
        // The end of the file also ends a block, so a last block without its closing line is still
        // placed with the keys read so far.
        while (cfg.getLine(line, sizeof line) && !BtkCfgFile::isBlockEnd(line))
            readKey(line, p);
        if (p.id < 0) {
            std::fprintf(stderr, "error: no id given for tile model %s\n", p.file.c_str());
            continue;
        }
        BtkRefPtr<GgTileModel> model =
            area.loadTileModel(p.id, p.file, p.lat, p.lon, p.alt, p.rx, p.ry, p.rz, p.relGnd, p.coosys);
        // A model that failed to load is left out and the remaining blocks are still read.
        if (model)
            models.push_back(model);
    }
}

} // namespace GgTileModelList

bool GgTinTile::readTileModelList()
{
    GgTileModelList::read(*terrain_, GgTileModelList::fileName(*terrain_, row, column), tileModels);
    return true;
}

void GgTinTile::renderTileModels(GngCamera* camera, const GngMatrix& modelview, const BtkVec3d& origin, int32_t frame)
{
    for (auto& model : tileModels)
        model->render(camera, modelview, origin, frame);
    // With the mark set, another tile that shares a model skips it when called with the same frame
    // number.
    for (auto& model : tileModels)
        model->lastFrame = frame;
}
