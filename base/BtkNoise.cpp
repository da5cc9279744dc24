/*
 * Builds lookup tables of pseudo-random gradients and blends them into smooth two-dimensional
 * noise. The tables, their size and the rebuild flag are shared by the whole file: setting a size
 * only raises the flag, and the next noise call fills the tables before it samples them.
 */
#include "base/BtkNoise.h"

#include "base/BtkRandom.h"

#include <cmath>

namespace {

constexpr int maxB = 256;
int B = 0;
int mask = 0;
bool rebuild = true;
int perm[maxB + maxB + 2];
float g1[maxB + maxB + 2];
float g2[maxB + maxB + 2][2];
float g3[maxB + maxB + 2][3];

float gradientComponent()
{
    // With B = 256 the remainder runs from 0 to 511, so the result runs from -1 to 255/256.
    return static_cast<float>((Btk::rand() % (B + B)) - B) / B;
}

template <int N>
void normalize(float (&v)[N])
{
    float s = 0;
    for (float c : v)
        s += c * c;
    s = std::sqrt(s);
    // A vector of all zeros has no direction and stays zero instead of being divided by 0.
    if (s > 0)
        for (float& c : v)
            c /= s;
}

void buildTables()
{
    if (B == 0)
        setPerlinNoiseSize(maxB); // never set: the largest table rather than a division by 0
    // Cleared only after the default size is set, because setPerlinNoiseSize raises the flag
    // again.
    rebuild = false;
    Btk::srand(30757);
    int i;
    for (i = 0; i < B; ++i) {
        perm[i] = i;
        g1[i] = gradientComponent();
        for (float& c : g2[i])
            c = gradientComponent();
        normalize(g2[i]);
        for (float& c : g3[i])
            c = gradientComponent();
        normalize(g3[i]);
    }
    // i enters at B, so the shuffle swaps entries B - 1 down to 1, and perm stays a permutation of
    // 0 to B - 1.
    while (--i > 0) {
        int k = perm[i];
        int j = Btk::rand() % B;
        perm[i] = perm[j];
        perm[j] = k;
    }
    // The tables are repeated past B so that perm[i + by0], whose index reaches 510 for B = 256,
    // needs no second masking.
    for (i = 0; i < B + 2; ++i) {
        perm[B + i] = perm[i];
        g1[B + i] = g1[i];
        for (int j = 0; j < 2; ++j)
            g2[B + i][j] = g2[i][j];
        for (int j = 0; j < 3; ++j)
            g3[B + i][j] = g3[i][j];
    }
}

inline double sCurve(double t) { return t * t * (3.0 - 2.0 * t); }
inline double lerp(double t, double a, double b) { return a + t * (b - a); }

} // namespace

void setPerlinNoiseSize(int size)
{
    if (size < 1)
        size = 1;
    if (size > maxB)
        size = maxB;
    B = size;
    mask = size - 1;
    rebuild = true;
}

double perlinNoise2(double x, double y)
{
    if (rebuild || B == 0)
        buildTables();
    auto setup = [](double coordinate, int& b0, int& b1, double& r0, double& r1) {
        // The offset keeps t positive for coordinates above -4096, where the cast then rounds
        // down. With 256 entries, -0.25 gives t = 4095.75, cell 255 and r0 = 0.75.
        double t = coordinate + 4096.0;
        int it = static_cast<int>(t);
        b0 = it & mask;
        b1 = (b0 + 1) & mask;
        r0 = t - it;
        r1 = r0 - 1.0;
    };
    int bx0, bx1, by0, by1;
    double rx0, rx1, ry0, ry1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    int i = perm[bx0], j = perm[bx1];
    int b00 = perm[i + by0], b10 = perm[j + by0], b01 = perm[i + by1], b11 = perm[j + by1];
    double sx = sCurve(rx0), sy = sCurve(ry0);
    auto at2 = [](const float* q, double rx, double ry) { return rx * q[0] + ry * q[1]; };
    double a = lerp(sx, at2(g2[b00], rx0, ry0), at2(g2[b10], rx1, ry0));
    double b = lerp(sx, at2(g2[b01], rx0, ry1), at2(g2[b11], rx1, ry1));
    return lerp(sy, a, b);
}
