/*
 * Fills five altitude tables once, in the constructor, from two constant sets of points.
 * Temperature, pressure and density are copied in as they stand; viscosity is computed from the
 * temperature table and the density-ratio root from the density table, so those two must be filled
 * before the loops that read them. getSqrtDensityRatio then needs only a lookup, with no root
 * taken per call.
 */
#include "base/VntStdAtmosphere.h"

#include <cmath>

namespace {

struct Level
{
    double altitude, pressure, density;
};

// Paired by index with the temperatures below; the filling loop runs to that array's length, so a
// point must be added to both.
constexpr double temperatureAltitudes[] = {-500, 0, 11000, 20100, 30000, 40000,
                                           50000, 60000, 70000, 100000, 110000};
constexpr double temperatures[] = {18.3, 15, -56.5, -56.5, -46.7, -22.8, -2.5, -17.5, -53.5, -273.15, -273.15};

constexpr Level levels[] = {
    {-500, 107508, 1.2854}, {0, 101350, 1.2255},   {500, 95480, 1.1677},  {1000, 89889, 1.112},
    {1500, 84565, 1.0583},  {2000, 79500, 1.0067}, {2500, 74684, 0.957},  {3000, 70107, 0.9092},
    {3500, 65759, 0.8633},  {4000, 61633, 0.8191}, {4500, 57718, 0.7768}, {5000, 54008, 0.7361},
    {5500, 50493, 0.697},   {6000, 47166, 0.6596}, {6500, 44018, 0.6237}, {7000, 41043, 0.5893},
    {7500, 38233, 0.5564},  {8000, 35581, 0.525},  {8500, 33080, 0.4949}, {9000, 30723, 0.4661},
    {9500, 28504, 0.4387},  {10000, 26416, 0.4125}, {11000, 22612, 0.3637}, {12000, 19312, 0.3106},
    {13000, 16494, 0.2652}, {14000, 14087, 0.2265}, {15000, 12031, 0.1935}, {20000, 5467, 0.0879},
    {30000, 1197, 0.0184},  {40000, 287, 0.004},   {50000, 80, 0.001},    {60000, 22, 0.0003},
    {70000, 6, 0.0001},     {80000, 0, 0},         {90000, 0, 0},
};

} // namespace

VntStdAtmosphere::VntStdAtmosphere()
{
    for (size_t i = 0; i < sizeof temperatures / sizeof temperatures[0]; ++i)
        temperature.addPoint(temperatureAltitudes[i], temperatures[i]);
    for (const Level& level : levels) {
        pressure.addPoint(level.altitude, level.pressure);
        density.addPoint(level.altitude, level.density);
    }
    // The formula needs kelvin while the table holds degC: at 0 m, 15 degC becomes 288.15 K and
    // gives about 1.784e-5 Pa s.
    for (double altitude = -500.0; altitude < 80000.0; altitude += 500.0) {
        double kelvin = temperature.lookup(altitude) + 273.15;
        viscosity.addPoint(altitude, 1.71e-5 * std::pow(kelvin / 273.0, 1.5) * 383.4 / (kelvin + 110.4));
    }
    // The divisor is the table's own 0 m value, so the root is exactly 1 there; at 5000 m it is
    // sqrt(0.7361 / 1.2255), about 0.775.
    const double seaLevelDensity = density.lookup(0.0);
    for (double altitude = -500.0; altitude < 800000.0; altitude += 500.0)
        densityRatioSqrt.addPoint(altitude, std::sqrt(density.lookup(altitude) / seaLevelDensity));
}
