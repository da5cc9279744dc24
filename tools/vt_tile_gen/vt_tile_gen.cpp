// vt_tile_gen: the demo scenery's tile textures and tile models, next to the terrain that
// vt_terrain_gen writes.
//
//   vt_tile_gen <scenery folder> <models folder>
//
// Writes into the scenery folder:
//   terrain.tex                       texture list: pattern, format and size
//   tiles/tex_<level>_<row>_<col>.dds DXT1, 256 x 256, for the quad levels 0 to 3 (deeper
//                                     tiles draw with these); rows from the south
//   models/tm<row><col>.dat           tile-model list of the airfield's grid cell
//   models/hangar.gng, windsock.gng   copied from the models folder
//   models/textures/*.png             the hangar's wall and roof
// Colours follow the ground: meadows on the valley floor, the airfield mown lighter with
// a grass strip, forest on the slopes, rock where it is steep or high.
#include "DemoTerrainShape.h"
#include "base/BtkFileUtils.h"
#include "base/BtkNoise.h"
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace demo_shape;

namespace {

constexpr int kTextureSize = 256;   // texels a side
constexpr int kTextureLevels = 4;   // quad levels 0 to 3 get their own textures
constexpr double kMidLat = kLat0 + kCells * kDlat * 0.5;

struct Colour
{
    double r, g, b;
};

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double airfieldY() { return kAirfieldY; }

// Ground colour at (x, y) km with height h (m) and slope (rise over run).
Colour groundColour(double x, double y, double h, double slope)
{
    const Colour meadow{100, 138, 62}, forest{44, 78, 40}, rock{128, 122, 112}, mown{128, 168, 80},
        strip{156, 186, 100};
    double wooded = smoothStep(0.08, 0.18, slope) * (1.0 - smoothStep(1350, 1550, h));
    Colour c = mix(meadow, forest, wooded);
    c = mix(c, rock, std::max(smoothStep(0.55, 0.8, slope), smoothStep(1450, 1650, h)));
    double dx = x - airfieldX(), dy = y - airfieldY();
    double field = 1.0 - smoothStep(0.55, 0.7, std::sqrt(dx * dx + dy * dy));
    c = mix(c, mown, field);
    if (std::fabs(dx) < 0.03 && std::fabs(dy) < 0.5)
        c = strip; // the grass runway, north-south
    double shade = 1.0 + 0.08 * perlinNoise2(x * 7.0 + 3.3, y * 7.0 + 8.1);
    return {c.r * shade, c.g * shade, c.b * shade};
}

uint8_t channel(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

double latOf(double northKm) { return kLat0 + northKm * 1000.0 / kMetresPerDegree; }
double lonOf(double eastKmValue) { return kLon0 + eastKmValue * 1000.0 / (std::cos(kMidLat * kDegToRad) * kMetresPerDegree); }

bool writeTexture(const std::string& path, int level, int row, int column)
{
    int cells = kCells >> level;
    double lat0 = kLat0 + row * cells * kDlat, lon0 = kLon0 + column * cells * kDlon;
    double dlat = cells * kDlat / kTextureSize, dlon = cells * kDlon / kTextureSize;
    // Heights at texel corners; a texel's slope from its four corners.
    const int n = kTextureSize + 1;
    std::vector<double> heights(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            heights[size_t(j) * n + i] = groundHeight(eastKm(lon0 + i * dlon), northKm(lat0 + j * dlat));
    double northM = dlat * kMetresPerDegree, eastM = dlon * std::cos(kMidLat * kDegToRad) * kMetresPerDegree;

    GngImage image;
    image.setFormat(GngImage::RGB_24);
    image.setWidth(kTextureSize);
    image.setHeight(kTextureSize);
    image.recalc();
    if (!image.allocate())
        return false;
    for (int j = 0; j < kTextureSize; ++j)
        for (int i = 0; i < kTextureSize; ++i) {
            auto h = [&](int di, int dj) { return heights[size_t(j + dj) * n + i + di]; };
            double dEast = 0.5 * (h(1, 0) + h(1, 1) - h(0, 0) - h(0, 1)) / eastM;
            double dNorth = 0.5 * (h(0, 1) + h(1, 1) - h(0, 0) - h(1, 0)) / northM;
            double mean = 0.25 * (h(0, 0) + h(1, 0) + h(0, 1) + h(1, 1));
            double x = eastKm(lon0 + (i + 0.5) * dlon), y = northKm(lat0 + (j + 0.5) * dlat);
            Colour c = groundColour(x, y, mean, std::hypot(dEast, dNorth));
            uint8_t* p = image.getData() + (size_t(j) * kTextureSize + i) * 3;
            p[0] = channel(c.r), p[1] = channel(c.g), p[2] = channel(c.b);
        }
    GngImage compressed;
    if (!image.convert(GngImage::RGBA_DXT1, compressed))
        return false;
    BtkRefPtr<GngImageDdsIO> writer = new GngImageDdsIO(path);
    return writer->save(compressed);
}

// Corrugated sheet: light and dark bands across the picture.
bool writeSheetTexture(const std::string& path, QRgb light, QRgb dark)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, (x / 4) % 2 ? light : dark);
    return picture.save(QString::fromStdString(path), "PNG");
}

struct Placement
{
    int id;
    const char* file;
    double eastKm, northKm; // from the airfield centre
    double rz;              // heading of the model's x axis, degrees
};

std::string modelBlock(const Placement& p)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "model {\n  id = %d\n  file = %s\n  coosys = surface\n  lat = %.7f\n  lon = %.7f\n  alt = 0\n"
                  "  rz = %.1f\n  rel_gnd = true\n}\n",
                  p.id, p.file, latOf(airfieldY() + p.northKm), lonOf(airfieldX() + p.eastKm), p.rz);
    return text;
}

bool writeModels(const std::string& scenery, const std::string& models)
{
    std::string folder = scenery + "/models";
    std::filesystem::create_directories(folder + "/textures");
    for (const char* name : {"hangar.gng", "windsock.gng"})
        if (!Btk::copyFile(models + "/" + name, folder + "/" + name)) {
            std::fprintf(stderr, "vt_tile_gen: cannot copy %s/%s\n", models.c_str(), name);
            return false;
        }
    if (!writeSheetTexture(folder + "/textures/hangar_wall.png", qRgb(190, 190, 182), qRgb(160, 160, 154)) ||
        !writeSheetTexture(folder + "/textures/hangar_roof.png", qRgb(150, 70, 60), qRgb(120, 55, 48)))
        return false;

    // The hangar east of the strip, the windsock beside its northern half.
    const Placement placements[] = {{1, "hangar.gng", 0.15, -0.1, 0.0}, {2, "windsock.gng", 0.07, 0.25, 0.0}};
    std::vector<std::pair<std::string, std::string>> lists; // file, contents
    for (const Placement& p : placements) {
        int row = int((latOf(airfieldY() + p.northKm) - kLat0) / kDlat);
        int column = int((lonOf(airfieldX() + p.eastKm) - kLon0) / kDlon);
        char name[32];
        std::snprintf(name, sizeof name, "/tm%03d%03d.dat", row, column);
        auto list = std::find_if(lists.begin(), lists.end(), [&](const auto& l) { return l.first == name; });
        if (list == lists.end())
            list = lists.insert(lists.end(), {name, "# Tile models of the demo airfield.\n"});
        list->second += modelBlock(p);
    }
    for (const auto& list : lists)
        if (!Btk::writeFileAtomic(folder + list.first, list.second))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt_tile_gen <scenery folder> <models folder>\n");
        return 2;
    }
    std::string scenery = argv[1];
    setPerlinNoiseSize(256); // the noise the terrain generator shaped the ground with
    std::filesystem::create_directories(scenery + "/tiles");
    int written = 0;
    for (int level = 0; level < kTextureLevels; ++level)
        for (int row = 0; row < (1 << level); ++row)
            for (int column = 0; column < (1 << level); ++column) {
                char name[64];
                std::snprintf(name, sizeof name, "/tiles/tex_%d_%03d_%03d.dds", level, row, column);
                if (!writeTexture(scenery + name, level, row, column)) {
                    std::fprintf(stderr, "vt_tile_gen: cannot write %s%s\n", scenery.c_str(), name);
                    return 1;
                }
                ++written;
            }
    char list[128];
    std::snprintf(list, sizeof list, "path = tiles/tex_%%d_%%03d_%%03d.dds\nformat = DXT1\nsize = %d\n", kTextureSize);
    if (!Btk::writeFileAtomic(scenery + "/terrain.tex", list) || !writeModels(scenery, argv[2]))
        return 1;
    std::printf("vt_tile_gen: %d tile textures and the airfield's models in %s\n", written, scenery.c_str());
    return 0;
}
