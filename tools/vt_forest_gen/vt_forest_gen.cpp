// Generator of the demo scenery's forest and of the sun texture: the forest folder
// (forest.cfg, two tree types with their models and billboards as GNG2 files, the tree
// texture, one class map per TIN tile) beside the terrain, and "textures/sun.tif" in the
// data folder.
//
// Usage: vt_forest_gen <scenery folder with terrain.grd> <data folder>
//
// Forest classes: 1 conifers above 950 m, 2 mixed wood below, wherever the land cover
// shared with the tile textures (DemoLandCover.h) is forest.
#include "DemoLandCover.h"
#include "base/BtkNoise.h"
#include "engine/GngIndexRender.h"
#include "engine/GngNativeIO.h"
#include "engine/GngVertexArrayGroup.h"
#include "terrain/GgGridHeader.h"

#include <QCoreApplication>
#include <QImage>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace demo_cover;

constexpr int kTreeTiles = 2;  // tree tiles per TIN tile a side (tile_rows, tile_cols)
constexpr int kMapCells = 16;  // class-map cells per tree tile a side (about 31 m)

struct Layout
{
    GgGridHeader grid;
};

// Forest class at a point: 0 none, 1 conifers (higher up), 2 mixed wood; wherever the
// tile textures paint forest.
uint8_t forestClass(const Layout&, double lat, double lon)
{
    double x = eastKm(lon), y = northKm(lat);
    Ground ground = groundAt(x, y);
    if (coverAt(x, y, ground) != Cover::Forest)
        return 0;
    return ground.height > 950.0 ? 1 : 2;
}

template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

// One model: quads given by four corners (north, east, down in m) and the texture's u
// range; two triangles per quad, seen from both sides.
struct Quad
{
    float corners[4][3];
};

bool writeModel(const std::string& path, const std::vector<Quad>& quads, float u0, float u1)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(nullptr);
    auto* positions = new GngVertexArray3f();
    auto* coords = new GngTexCoordArray2f();
    auto* indices = new GngIndexArray16(GL_TRIANGLES, 0);
    const float st[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
    for (const Quad& quad : quads) {
        int base = int(positions->size());
        for (int k = 0; k < 4; ++k) {
            positions->append(GngVec3d(quad.corners[k][0], quad.corners[k][1], quad.corners[k][2]));
            coords->append(GngVec3d(st[k][0], st[k][1], 0));
        }
        for (int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
            indices->append(base + i);
    }
    group->vertices = positions;
    group->texCoords[0] = coords;
    auto* render = new GngIndexRender(nullptr);
    render->addIndexArray(indices);
    group->addChild(render);
    root->addChild(group.get());
    GngNativeIO io;
    return io.write(root.get(), path);
}

// Two crossed vertical quads (the full model) and one quad across the east axis (the
// billboard, which the forest turns towards the eye), height h and half width w (m).
bool writeTree(const std::string& directory, const std::string& name, float h, float w, float u0, float u1)
{
    Quad northSouth{{{-w, 0, 0}, {w, 0, 0}, {w, 0, -h}, {-w, 0, -h}}};
    Quad eastWest{{{0, -w, 0}, {0, w, 0}, {0, w, -h}, {0, -w, -h}}};
    return writeModel(directory + "/" + name + ".gng", {northSouth, eastWest}, u0, u1) &&
           writeModel(directory + "/" + name + "_bb.gng", {northSouth}, u0, u1);
}

// The tree texture: a conifer (triangle) in the left half, a round crown in the right,
// both on a trunk; transparent elsewhere.
bool writeTreeTexture(const std::string& path)
{
    const int size = 128;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < size; ++y) {
        double fromTop = y / double(size);
        for (int x = 0; x < size; ++x) {
            bool right = x >= size / 2;
            double u = (x % (size / 2)) / double(size / 2) - 0.5; // -0.5 .. 0.5 across
            bool trunk = std::fabs(u) < 0.05 && fromTop > 0.8;
            bool crown = right ? (u * u + (fromTop - 0.42) * (fromTop - 0.42) < 0.15)
                               : (fromTop < 0.85 && std::fabs(u) < 0.48 * fromTop / 0.85);
            double shade = 0.8 + 0.2 * std::sin(x * 1.7 + y * 2.3);
            if (crown)
                image.setPixel(x, y, right ? qRgba(int(70 * shade), int(130 * shade), int(40 * shade), 255)
                                           : qRgba(int(25 * shade), int(85 * shade), int(35 * shade), 255));
            else if (trunk)
                image.setPixel(x, y, qRgba(90, 60, 35, 255));
        }
    }
    // The picture's bottom row becomes t = 0, which the models put at the ground.
    return image.save(QString::fromStdString(path), "PNG");
}

bool writeConfiguration(const std::string& path)
{
    return writeFile(path, "# Demo forest, written by vt_forest_gen.\n"
                           "texture_file = trees.png\n"
                           "tile_rows = 2\n"
                           "tile_cols = 2\n"
                           "spread_range = 0.8\n"
                           "tree_type {\n  id = 0\n  model = fir.gng\n  bb_model = fir_bb.gng\n}\n"
                           "tree_type {\n  id = 1\n  model = broadleaf.gng\n  bb_model = broadleaf_bb.gng\n}\n"
                           "forest_class {\n  code = 1\n  tree_types = [ 0 1 ]\n  tree_prob = [ 0.85 0.1 ]\n}\n"
                           "forest_class {\n  code = 2\n  tree_types = [ 1 0 ]\n  tree_prob = [ 0.6 0.3 ]\n}\n");
}

// One class map per TIN tile: kTreeTiles x kTreeTiles records of kMapCells a side.
int writeClassMaps(const Layout& layout, const std::string& directory)
{
    int written = 0;
    for (int row = 0; row < layout.grid.rows; ++row)
        for (int column = 0; column < layout.grid.cols; ++column) {
            std::string bytes;
            bool anyForest = false;
            for (int r = 0; r < kTreeTiles; ++r)
                for (int c = 0; c < kTreeTiles; ++c) {
                    put<uint16_t>(bytes, uint16_t(r));
                    put<uint16_t>(bytes, uint16_t(c));
                    put<uint16_t>(bytes, kMapCells);
                    put<uint16_t>(bytes, kMapCells);
                    for (int i = 0; i < kMapCells; ++i)
                        for (int j = 0; j < kMapCells; ++j) {
                            double lat = layout.grid.lat0 +
                                         (row + (r + (i + 0.5) / kMapCells) / kTreeTiles) * layout.grid.dlat;
                            double lon = layout.grid.lon0 +
                                         (column + (c + (j + 0.5) / kMapCells) / kTreeTiles) * layout.grid.dlon;
                            uint8_t code = forestClass(layout, lat, lon);
                            anyForest |= code != 0;
                            bytes.push_back(char(code));
                        }
                }
            if (!anyForest)
                continue;
            char name[64];
            std::snprintf(name, sizeof name, "/trees%03d%03d.map", row, column);
            if (writeFile(directory + name, bytes))
                ++written;
        }
    return written;
}

// The sun: a white disc with a soft yellow rim fading to transparent.
bool writeSunTexture(const std::string& path)
{
    const int size = 64;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
            double r = std::sqrt(dx * dx + dy * dy) * 2.0; // 0 centre, 1 edge
            double core = r < 0.35 ? 1.0 : std::max(0.0, 1.0 - (r - 0.35) / 0.65);
            double glow = core * core;
            int a = int(255 * glow);
            image.setPixel(x, y, qRgba(255 * glow, int(250 * glow), int((r < 0.35 ? 240 : 180) * glow), a));
        }
    return image.save(QString::fromStdString(path), "TIFF");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt_forest_gen <scenery folder> <data folder>\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    std::string scenery = argv[1], data = argv[2];
    Layout layout;
    std::string gridPath = scenery + "/terrain.grd";
    FILE* file = std::fopen(gridPath.c_str(), "rb");
    std::string problem;
    bool gridRead = file && layout.grid.read(file);
    if (file)
        std::fclose(file);
    if (!gridRead || !layout.grid.isUsable(problem)) {
        std::fprintf(stderr, "vt_forest_gen: cannot use %s %s\n", gridPath.c_str(), problem.c_str());
        return 1;
    }
    setPerlinNoiseSize(256); // the noise the terrain and its textures were made with

    std::string forest = scenery + "/forest";
    std::filesystem::create_directories(forest);
    std::filesystem::create_directories(data + "/textures");
    bool ok = writeConfiguration(forest + "/forest.cfg") && writeTree(forest, "fir", 9.0f, 2.2f, 0.0f, 0.5f) &&
              writeTree(forest, "broadleaf", 8.0f, 3.2f, 0.5f, 1.0f) && writeTreeTexture(forest + "/trees.png") &&
              writeSunTexture(data + "/textures/sun.tif");
    int maps = writeClassMaps(layout, forest);
    if (!ok || maps == 0) {
        std::fprintf(stderr, "vt_forest_gen: writing the forest into %s failed\n", forest.c_str());
        return 1;
    }
    std::printf("vt_forest_gen: %d tree maps in %s\n", maps, forest.c_str());
    return 0;
}
