// Writer of the cumulus particle sprite atlas: a 256 x 256 picture of 4 x 4 cells of 64
// pixels, numbered row by row from the bottom left (texture coordinates start at the
// picture's bottom row), of which the clouds use three sets:
//   cells 0, 1       (A) broad soft puffs cut flat below the middle, for a cloud's floor
//                        and inside: their lower edges line up into a flat base
//   cells 4 to 7     (B) cauliflower puffs, a few lobes each
//   cells 8 to 11    (C) ragged wisps for the edges
// The other cells stay transparent. Colour is near white with the lower side a little
// darker; alpha carries the shape and fades to 0 before the cell's edge, so that filtering
// never reaches a neighbour. Seeded: every build writes the same picture.
//
// Usage: vt_cloud_sprites <output .tif>
#include "base/BtkRandom.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int cell = 64;
constexpr int columns = 4;

struct Lobe
{
    double x, y, radius, weight; // cell units (0..1), radius in cell units
};

// Lobes of one puff for its set: A one broad lobe, B three to five, C many small ones.
std::vector<Lobe> lobesFor(int set, BtkRandom& random)
{
    std::vector<Lobe> lobes;
    const int count = set == 0 ? 1 : set == 1 ? 3 + random.next() % 3 : 7 + random.next() % 4;
    for (int i = 0; i < count; ++i) {
        Lobe lobe;
        const double spread = set == 0 ? 0.0 : set == 1 ? 0.16 : 0.24;
        lobe.x = 0.5 + (random.uniform() * 2.0 - 1.0) * spread;
        lobe.y = 0.5 + (random.uniform() * 2.0 - 1.0) * spread;
        lobe.radius = set == 0 ? 0.36 : set == 1 ? 0.16 + 0.08 * random.uniform() : 0.07 + 0.06 * random.uniform();
        lobe.weight = set == 2 ? 0.5 + 0.5 * random.uniform() : 1.0;
        lobes.push_back(lobe);
    }
    return lobes;
}

// Cheap value noise in 0..1 for the puff's texture.
double grain(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

void drawPuff(QImage& image, int cellIndex, int set, BtkRandom& random)
{
    const std::vector<Lobe> lobes = lobesFor(set, random);
    const int left = (cellIndex % columns) * cell, topRow = (columns - 1 - cellIndex / columns) * cell;
    const uint32_t seed = uint32_t(cellIndex + 1);
    for (int py = 0; py < cell; ++py)
        for (int px = 0; px < cell; ++px) {
            const double x = (px + 0.5) / cell, y = (py + 0.5) / cell;
            double density = 0.0;
            for (const Lobe& lobe : lobes) {
                const double dx = x - lobe.x, dy = y - lobe.y;
                const double d2 = (dx * dx + dy * dy) / (lobe.radius * lobe.radius);
                density += lobe.weight * std::exp(-1.6 * d2);
            }
            // Fade to nothing before the cell's border.
            const double edge = std::min(std::min(x, 1.0 - x), std::min(y, 1.0 - y));
            density *= std::clamp(edge / 0.08, 0.0, 1.0);
            if (set == 0)
                density *= std::clamp((0.66 - y) / 0.05, 0.0, 1.0); // the flat floor
            const double texture = 0.75 + 0.25 * grain(px / 2, py / 2, seed);
            const double alpha = std::clamp(density * texture, 0.0, 1.0);
            // Rows of the picture run downwards: y near 1 is the puff's lower side.
            const double shade = 1.0 - 0.12 * y;
            const int grey = int(std::lround(255.0 * shade));
            image.setPixelColor(left + px, topRow + py,
                                QColor(grey, grey, std::min(255, grey + 4), int(std::lround(255.0 * alpha))));
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vt_cloud_sprites <output .tif>\n");
        return 2;
    }
    QImage image(columns * cell, columns * cell, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 0));
    BtkRandom random(20260);
    const int sets[16] = {0, 0, -1, -1, 1, 1, 1, 1, 2, 2, 2, 2, -1, -1, -1, -1};
    for (int i = 0; i < 16; ++i)
        if (sets[i] >= 0)
            drawPuff(image, i, sets[i], random);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "TIFF")) {
        std::fprintf(stderr, "vt_cloud_sprites: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
