// One lee-wave train behind one ridge crest on one scan line of a wave generator: the air
// velocity it adds at a point (streamlines displaced by a standing wave, a surface layer
// below the lowest streamline and a rotor under each wave crest), with the weights by which
// the atmosphere blends it with the layer wind. Built on its generator's thread; main
// thread only once handed over. Its generator holds the only references.
//
// The wave works in its own flat frame at the crest: x metres downwind, y metres across the
// wind (towards heading + 90), z metres down. Velocities it returns are north-east-down.
#pragma once

#include "base/BtkVec3d.h"
#include "weather/VntAirmass.h"

#include <cstdint>
#include <vector>

class VntAtmosphere;
class VntAtmospherePainter;

// A unit vector in the horizontal plane.
struct VntWaveAxis
{
    double east = 0.0, north = 0.0;
};

// One streamline of the debug drawing: dashes of 15 vertices (x, y, z in the wave frame,
// z down), each a triangle strip ending in an arrow.
struct VntWaveStreamline
{
    double height = 0.0; // m above sea level, far upwind
    int32_t dashCount = 0;
    std::vector<float> vertices; // dashCount x 15 x 3
};

class VntWave : public VntAirmass
{
public:
    // Degrees, m above sea level (crest), m (top above the crest, wavelength, amplitude,
    // width across the wind), degrees (downwind heading). The train runs trainCount
    // wavelengths downwind of the crest.
    VntWave(VntAtmosphere* atmosphere, double latitude, double longitude, double crestHeight, double top,
            double heading, double wavelength, double amplitude, double trainCount, double width, int32_t lineIndex);

    // A wave moves the air only through getWind.
    double verticalSpeed(double, double, double) override { return 0.0; }
    double turbulence(double, double, double) override { return 0.0; }

    // False, outputs untouched, outside the wave's domain. Otherwise the air velocity (m/s,
    // north-east-down), the rotor turbulence (m/s), the along-wind weight (0..1) and the
    // lateral weight (0..1). Updates the cached start of the streamline solve.
    bool getWind(double latitude, double longitude, double altitude, BtkVec3d& velocity, double& turbulence,
                 double& weight, double& lateralWeight);
    // Height (m above the crest) at x m downwind of the streamline that lies h0 above the
    // crest far upwind.
    double streamHeight(double x, double h0) const;
    // Along-wind envelope of the train, 0..1: rises from 0 at the crest to 1 at half a
    // wavelength and falls back to 0 a train length later.
    double envelope(double x) const;
    // Fills the debug streamlines; once, by the generator that made the wave.
    void buildDebugLines();
    // Draws the debug streamlines and rotor circles for an earth-centred eye point (m).
    void drawDebug(VntAtmospherePainter& painter, const BtkVec3d& eye) const;

    // Wave frame of a point (degrees): x downwind and y across the wind (m).
    void waveFrame(double latitude, double longitude, double& x, double& y) const;

    VntAtmosphere* atmosphere; // not owned; outlives the wave
    double latitude, longitude; // degrees, crest point
    double heading;             // degrees, downwind
    double crestHeight;         // m above sea level
    double top;                 // m above the crest
    double wavelength;          // m
    double amplitude;           // m, largest vertical displacement of a streamline
    double trainLength;         // m
    double width;               // m, spacing of the generator's scan lines
    double startHeight;         // m above the crest: start of the next streamline solve
    int32_t lineIndex;          // scan line within its cell edge
    VntWaveAxis alongAxis, acrossAxis;
    std::vector<VntWaveStreamline> debugLines;

private:
    double phaseShift(double h0) const;
    // Solves for the upwind height of the streamline through (x, z); false when the point
    // lies below every streamline and outside the surface layer. blend is 1 on a
    // streamline, below 1 in the surface layer.
    bool calcH0(double x, double z, double& h0, double& blend);
    double layerStrength(double altitude) const;
    void logInvalid(const char* what, const BtkVec3d& v, double strength, double slope, double angle,
                    const BtkVec3d* direction) const;

    double cosLatitude_; // at the crest
};
