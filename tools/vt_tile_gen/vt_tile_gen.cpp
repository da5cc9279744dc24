// vt_tile_gen: the demo scenery's tile textures and tile models, next to the terrain that
// vt_terrain_gen writes.
//
//   vt_tile_gen <scenery folder> <models folder>
//
// Writes into the scenery folder:
//   terrain.tex                       texture list: pattern, format and size
//   tiles/tex_<level>_<row>_<col>.dds DXT1, 256 x 256, for every tile level 0 to 5 (level
//                                     5: one per 1 km grid cell, about 4 m a texel); rows
//                                     from the south
//   models/tm<row><col>.dat           tile-model lists: the airfield's hangars, clubhouse,
//                                     windsock and threshold marks, the villages' houses
//   models/*.gng                      copied from the models folder
//   models/textures/*.png             the hangar's wall and roof
//   icon.png                          the whole scenery from above, north up, for the
//                                     launcher's scenery list
// The pictures paint the land cover of DemoLandCover.h (fields, meadows, woods, rock,
// water, villages, the grass runway) under a mild hillshade lit from the north-west, as
// photo scenery has. The finest level is painted; the coarser ones are its averages.
#include "DemoLandCover.h"
#include "base/BtkFileUtils.h"
#include "base/BtkNoise.h"
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace demo_cover;

namespace {

constexpr int kTextureSize = 256;            // texels a side
constexpr int kFinestLevel = kLevels - 1;    // the TIN tiles' level: one texture per cell
constexpr int kMosaicLevel = kFinestLevel - 1;
constexpr int kMosaicSize = (1 << kMosaicLevel) * kTextureSize; // texels a side
constexpr double kMidLat = kLat0 + kCells * kDlat * 0.5;

struct Colour
{
    double r, g, b;
    Colour operator*(double f) const { return {r * f, g * f, b * f}; }
};

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double latOf(double northKm) { return kLat0 + northKm * 1000.0 / kMetresPerDegree; }
double lonOf(double eastKmValue) { return kLon0 + eastKmValue * 1000.0 / (std::cos(kMidLat * kDegToRad) * kMetresPerDegree); }

// ---- Colours of the covers ----

// Crops of the fields, and the greens of hay meadows and pastures.
const Colour crops[8] = {{176, 162, 92}, {198, 180, 112}, {124, 96, 68}, {112, 148, 66},
                         {86, 122, 52},  {190, 186, 78},  {104, 142, 64}, {140, 112, 78}};
const Colour grasses[8] = {{98, 136, 60},  {110, 146, 66}, {122, 152, 74}, {92, 128, 58},
                           {116, 140, 70}, {104, 140, 62}, {128, 156, 80}, {100, 132, 64}};

// A parcel of the patchwork: parcels in rows along the valley, each with its crop and its
// tramlines; a darker edge (hedge, ditch) between parcels.
Colour parcelColour(double x, double y, const Colour (&palette)[8])
{
    const double u = y * 1000.0, v = (x - valleyAxisKm(y)) * 1000.0; // m along, across
    const double rowWidth = 95.0;
    int row = int(std::floor(v / rowWidth));
    double length = 160.0 + 140.0 * hashUnit(row, 7, 3);
    double along = u + 60.0 * hashUnit(row, 1, 9);
    int parcel = int(std::floor(along / length));
    double inRow = v - row * rowWidth, inParcel = along - parcel * length;
    const Colour& crop = palette[int(hashUnit(row, parcel, 5) * 8) % 8];
    double tramlines = 1.0 + 0.05 * std::sin(inRow * 2.0 * kPi / 12.0);
    double edge = std::min({inRow, rowWidth - inRow, inParcel, length - inParcel});
    Colour c = mix(crop, Colour{112, 138, 72}, 0.35) * tramlines; // muted, as seen through haze
    return edge < 3.0 ? mix(c, Colour{70, 92, 50}, 0.55) : c;
}

Colour airfieldColour(double x, double y)
{
    const double e = airfieldEastM(x), n = airfieldNorthM(y);
    const Colour mown{120, 160, 76}, strip{170, 196, 108}, stripDark{156, 186, 98}, apron{168, 164, 150},
        paint{236, 236, 230};
    // The apron in front of the hangars, and the track to the road.
    if ((e > 110 && e < 175 && n > -150 && n < -40) || (std::fabs(n + 95) < 3 && e > 175))
        return apron;
    if (std::fabs(e) < kRunwayWidthM / 2 && std::fabs(n) < kRunwayLengthM / 2) {
        double end = kRunwayLengthM / 2 - std::fabs(n);
        if (end > 3 && end < 12 && std::fmod(std::fabs(e) + 1.0, 5.0) < 1.8)
            return paint; // threshold bars, as the marks on the grass show them
        return int(std::floor(n / 20.0)) % 2 ? strip : stripDark;
    }
    return int(std::floor(e / 15.0)) % 2 ? mown : mown * 0.95;
}

Colour naturalColour(Cover cover, double x, double y, double height)
{
    const double fine = perlinNoise2(x * 60.0 + 1.3, y * 60.0 + 7.1); // crowns, clumps (~17 m)
    const double mid = perlinNoise2(x * 9.0 + 5.5, y * 9.0 + 2.2);
    switch (cover) {
    case Cover::Water:
        return mix(Colour{38, 66, 84}, Colour{56, 88, 100}, 0.5 + 0.5 * mid);
    case Cover::Field:
        return parcelColour(x, y, crops);
    case Cover::Meadow:
        return parcelColour(x, y, grasses) * (1.0 + 0.06 * fine + 0.05 * mid);
    case Cover::Forest: {
        Colour wood = mix(Colour{46, 78, 40}, Colour{30, 58, 36}, smoothStep(700, 1200, height)); // conifers higher up
        return wood * (1.0 + 0.28 * fine + 0.08 * mid);
    }
    case Cover::Scree:
        return mix(Colour{140, 134, 120}, Colour{118, 116, 104}, 0.5 + 0.6 * fine);
    case Cover::Rock:
        return mix(Colour{124, 120, 114}, Colour{96, 94, 90}, 0.5 + 0.7 * fine);
    case Cover::Alpine:
        return mix(Colour{116, 134, 78}, Colour{132, 128, 112}, smoothStep(-0.2, 0.5, fine + mid));
    case Cover::Village:
        return mix(Colour{106, 136, 68}, Colour{128, 140, 88}, 0.5 + 0.6 * fine); // gardens
    case Cover::Airfield:
        return airfieldColour(x, y);
    }
    return {255, 0, 255};
}

// Thin lines painted over the cover: the valley road through both villages, the villages'
// streets.
Colour withLines(Colour c, Cover cover, double x, double y)
{
    const Colour road{128, 126, 118};
    double roadX = valleyAxisKm(y) - 0.48 + 0.04 * std::sin(y * 1.9);
    if (std::fabs(x - roadX) < 0.004 && cover != Cover::Water && !onAirfield(x, y))
        return road;
    for (const Village& v : villages()) {
        double a = v.headingDeg * kDegToRad, dx = (x - v.x) * 1000.0, dy = (y - v.y) * 1000.0;
        double along = dx * std::sin(a) + dy * std::cos(a), across = dx * std::cos(a) - dy * std::sin(a);
        if ((std::fabs(across) < 3.5 && std::fabs(along) < 260) || (std::fabs(along) < 3.5 && std::fabs(across) < 180))
            return road;
    }
    return c;
}

// ---- Painting one finest tile ----

struct Picture
{
    std::vector<uint8_t> rgb; // kTextureSize^2 x 3, rows from the south
    uint8_t* at(int i, int j) { return &rgb[(size_t(j) * kTextureSize + i) * 3]; }
};

void paintRoofs(Picture& picture, double x0, double y0, double texelKmX, double texelKmY)
{
    static const std::vector<Building> all = buildings();
    const Colour roof{150, 62, 44}, roofDark{120, 50, 38}, grey{150, 150, 146};
    for (const Building& b : all) {
        bool hangar = std::string(b.model) == "hangar.gng", church = std::string(b.model) == "church.gng";
        double halfLength = hangar ? 12.0 : church ? 13.0 : 6.0, halfWidth = hangar ? 10.0 : church ? 6.0 : 4.6;
        double a = b.headingDeg * kDegToRad;
        int ci = int((b.x - x0) / texelKmX), cj = int((b.y - y0) / texelKmY);
        int reach = int(16.0 / (texelKmX * 1000.0)) + 2;
        for (int j = cj - reach; j <= cj + reach; ++j)
            for (int i = ci - reach; i <= ci + reach; ++i) {
                if (i < 0 || j < 0 || i >= kTextureSize || j >= kTextureSize)
                    continue;
                double dx = (x0 + (i + 0.5) * texelKmX - b.x) * 1000.0, dy = (y0 + (j + 0.5) * texelKmY - b.y) * 1000.0;
                double along = dx * std::sin(a) + dy * std::cos(a), across = dx * std::cos(a) - dy * std::sin(a);
                if (std::fabs(along) > halfLength || std::fabs(across) > halfWidth)
                    continue;
                Colour c = hangar ? grey : across > 0 ? roof : roofDark; // the ridge splits light and shade
                uint8_t* p = picture.at(i, j);
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
            }
    }
}

uint8_t channel(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

Picture paintCell(int row, int column)
{
    const double lat0 = kLat0 + row * kDlat, lon0 = kLon0 + column * kDlon;
    const double dlat = kDlat / kTextureSize, dlon = kDlon / kTextureSize;
    const double northM = dlat * kMetresPerDegree, eastM = dlon * std::cos(kMidLat * kDegToRad) * kMetresPerDegree;
    // Heights at texel centres with a margin for the slopes, taken over about 20 m as the
    // forest's cover takes them.
    const int m = 5, n = kTextureSize + 2 * m;
    std::vector<double> heights(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            heights[size_t(j) * n + i] = groundHeight(eastKm(lon0 + (i - m + 0.5) * dlon), northKm(lat0 + (j - m + 0.5) * dlat));
    // Light from the north-west, 45 degrees up; flat ground keeps its colour.
    const double lx = -0.5, ly = 0.5, lz = std::sqrt(0.5);
    Picture picture;
    picture.rgb.resize(size_t(kTextureSize) * kTextureSize * 3);
    for (int j = 0; j < kTextureSize; ++j)
        for (int i = 0; i < kTextureSize; ++i) {
            auto h = [&](int di, int dj) { return heights[size_t(j + m + dj) * n + i + m + di]; };
            double gx = (h(m, 0) - h(-m, 0)) / (2 * m * eastM), gy = (h(0, m) - h(0, -m)) / (2 * m * northM);
            Ground g;
            g.height = h(0, 0);
            g.slope = std::hypot(gx, gy);
            g.facingSouth = g.slope > 1e-6 ? gy / g.slope : 0.0;
            double x = eastKm(lon0 + (i + 0.5) * dlon), y = northKm(lat0 + (j + 0.5) * dlat);
            Cover cover = coverAt(x, y, g);
            Colour c = withLines(naturalColour(cover, x, y, g.height), cover, x, y);
            double lit = (-gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1.0);
            double shade = std::clamp(1.0 + 1.7 * (lit - lz), 0.6, 1.25);
            shade *= 1.0 + 0.05 * perlinNoise2(x * 1.7 + 3.3, y * 1.7 + 8.1);
            uint8_t* p = picture.at(i, j);
            p[0] = channel(c.r * shade), p[1] = channel(c.g * shade), p[2] = channel(c.b * shade);
        }
    paintRoofs(picture, eastKm(lon0), northKm(lat0), (eastKm(lon0 + kDlon) - eastKm(lon0)) / kTextureSize,
               (northKm(lat0 + kDlat) - northKm(lat0)) / kTextureSize);
    return picture;
}

bool writeDds(const std::string& path, const uint8_t* rgb, int stride, int size)
{
    GngImage image;
    image.setFormat(GngImage::RGB_24);
    image.setWidth(size);
    image.setHeight(size);
    image.recalc();
    if (!image.allocate())
        return false;
    for (int j = 0; j < size; ++j)
        std::copy_n(rgb + size_t(j) * stride * 3, size_t(size) * 3, image.getData() + size_t(j) * size * 3);
    GngImage compressed;
    if (!image.convert(GngImage::RGBA_DXT1, compressed))
        return false;
    BtkRefPtr<GngImageDdsIO> writer = new GngImageDdsIO(path);
    return writer->save(compressed);
}

std::string texturePath(const std::string& scenery, int level, int row, int column)
{
    char name[64];
    std::snprintf(name, sizeof name, "/tiles/tex_%d_%03d_%03d.dds", level, row, column);
    return scenery + name;
}

// The whole scenery at the mosaic level's resolution, filled from the finest tiles; the
// coarser levels are its box-filtered copies.
struct Mosaic
{
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(kMosaicSize) * kMosaicSize * 3);
    int size = kMosaicSize;

    void addHalved(Picture& picture, int row, int column)
    {
        const int half = kTextureSize / 2;
        for (int j = 0; j < half; ++j)
            for (int i = 0; i < half; ++i)
                for (int k = 0; k < 3; ++k) {
                    int sum = picture.at(2 * i, 2 * j)[k] + picture.at(2 * i + 1, 2 * j)[k] +
                              picture.at(2 * i, 2 * j + 1)[k] + picture.at(2 * i + 1, 2 * j + 1)[k];
                    rgb[(size_t(row * half + j) * size + column * half + i) * 3 + k] = uint8_t((sum + 2) / 4);
                }
    }
    void halve()
    {
        int next = size / 2;
        std::vector<uint8_t> smaller(size_t(next) * next * 3);
        for (int j = 0; j < next; ++j)
            for (int i = 0; i < next; ++i)
                for (int k = 0; k < 3; ++k) {
                    auto at = [&](int a, int b) { return int(rgb[(size_t(b) * size + a) * 3 + k]); };
                    smaller[(size_t(j) * next + i) * 3 + k] =
                        uint8_t((at(2 * i, 2 * j) + at(2 * i + 1, 2 * j) + at(2 * i, 2 * j + 1) + at(2 * i + 1, 2 * j + 1) + 2) / 4);
                }
        rgb.swap(smaller);
        size = next;
    }
    // Writes the tiles of the level the mosaic now has the resolution of.
    bool writeLevel(const std::string& scenery, int level)
    {
        int tiles = size / kTextureSize;
        for (int row = 0; row < tiles; ++row)
            for (int column = 0; column < tiles; ++column)
                if (!writeDds(texturePath(scenery, level, row, column),
                              &rgb[(size_t(row) * kTextureSize * size + column * kTextureSize) * 3], size, kTextureSize))
                    return false;
        return true;
    }
};

// The coarsest level's picture, its rows turned so that north is up, at 128 x 128.
bool writeIcon(const std::string& path, const Mosaic& mosaic)
{
    QImage picture(mosaic.size, mosaic.size, QImage::Format_RGB32);
    for (int j = 0; j < mosaic.size; ++j)
        for (int i = 0; i < mosaic.size; ++i) {
            const uint8_t* p = &mosaic.rgb[(size_t(j) * mosaic.size + i) * 3];
            picture.setPixel(i, mosaic.size - 1 - j, qRgb(p[0], p[1], p[2]));
        }
    return picture.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(QString::fromStdString(path), "PNG");
}

bool writeTextures(const std::string& scenery, int& written)
{
    Mosaic mosaic;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int cell = next++; cell < kCells * kCells && !failed; cell = next++) {
            int row = cell / kCells, column = cell % kCells;
            Picture picture = paintCell(row, column);
            if (!writeDds(texturePath(scenery, kFinestLevel, row, column), picture.rgb.data(), kTextureSize, kTextureSize))
                failed = true;
            mosaic.addHalved(picture, row, column); // each cell its own part of the mosaic
        }
    };
    // Two painters: the generator shares the build with the compilers.
    std::thread helper(work);
    work();
    helper.join();
    if (failed)
        return false;
    written = kCells * kCells;
    for (int level = kMosaicLevel; level >= 0; --level) {
        if (!mosaic.writeLevel(scenery, level))
            return false;
        written += (1 << level) * (1 << level);
        if (level > 0)
            mosaic.halve();
    }
    return writeIcon(scenery + "/icon.png", mosaic);
}

// ---- Tile models ----

// Corrugated sheet: light and dark bands across the picture.
bool writeSheetTexture(const std::string& path, QRgb light, QRgb dark)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, (x / 4) % 2 ? light : dark);
    return picture.save(QString::fromStdString(path), "PNG");
}

// Poured concrete: grey with a fine speckle and faint joints every 32 pixels, the same on
// every run.
bool writeConcreteTexture(const std::string& path)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
            int grey = 150 + int((hash >> 7) % 17) - 8;
            if (x % 32 == 0 || y % 32 == 0)
                grey -= 22;
            picture.setPixel(x, y, qRgb(grey, grey, grey - 4));
        }
    return picture.save(QString::fromStdString(path), "PNG");
}

std::string modelBlock(int id, const Building& b)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "model {\n  id = %d\n  file = %s\n  coosys = surface\n  lat = %.7f\n  lon = %.7f\n  alt = 0\n"
                  "  rz = %.1f\n  rel_gnd = true\n}\n",
                  id, b.model, latOf(b.y), lonOf(b.x), b.headingDeg);
    return text;
}

bool writeModels(const std::string& scenery, const std::string& models)
{
    std::string folder = scenery + "/models";
    std::filesystem::create_directories(folder + "/textures");
    for (const char* name : {"hangar.gng", "windsock.gng", "house.gng", "church.gng", "threshold.gng"})
        if (!Btk::copyFile(models + "/" + name, folder + "/" + name)) {
            std::fprintf(stderr, "vt_tile_gen: cannot copy %s/%s\n", models.c_str(), name);
            return false;
        }
    if (!writeSheetTexture(folder + "/textures/hangar_wall.png", qRgb(190, 190, 182), qRgb(160, 160, 154)) ||
        !writeSheetTexture(folder + "/textures/hangar_roof.png", qRgb(150, 70, 60), qRgb(120, 55, 48)) ||
        !writeConcreteTexture(folder + "/textures/concrete.png"))
        return false;

    std::vector<Building> placed = buildings();
    // The windsock beside the runway's northern half; the threshold marks at both ends,
    // their bars across the strip.
    const double mark = (kRunwayLengthM / 2 - 7.5) / 1000.0;
    placed.push_back({airfieldX() + 0.07, kAirfieldY + 0.25, 0.0, "windsock.gng"});
    placed.push_back({airfieldX(), kAirfieldY - mark, 0.0, "threshold.gng"});
    placed.push_back({airfieldX(), kAirfieldY + mark, 180.0, "threshold.gng"});
    std::vector<std::pair<std::string, std::string>> lists; // file, contents
    int id = 1;
    for (const Building& b : placed) {
        int row = int((latOf(b.y) - kLat0) / kDlat);
        int column = int((lonOf(b.x) - kLon0) / kDlon);
        char name[32];
        std::snprintf(name, sizeof name, "/tm%03d%03d.dat", row, column);
        auto list = std::find_if(lists.begin(), lists.end(), [&](const auto& l) { return l.first == name; });
        if (list == lists.end())
            list = lists.insert(lists.end(), {name, "# Tile models of the demo scenery.\n"});
        list->second += modelBlock(id++, b);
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
    perlinNoise2(0.0, 0.0);  // builds the tables before the painters share them
    std::filesystem::create_directories(scenery + "/tiles");
    int written = 0;
    if (!writeTextures(scenery, written)) {
        std::fprintf(stderr, "vt_tile_gen: cannot write the tile textures into %s/tiles\n", scenery.c_str());
        return 1;
    }
    char list[128];
    std::snprintf(list, sizeof list, "path = tiles/tex_%%d_%%03d_%%03d.dds\nformat = DXT1\nsize = %d\n", kTextureSize);
    if (!Btk::writeFileAtomic(scenery + "/terrain.tex", list) || !writeModels(scenery, argv[2]))
        return 1;
    std::printf("vt_tile_gen: %d tile textures and the scenery's models in %s\n", written, scenery.c_str());
    return 0;
}
