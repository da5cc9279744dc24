// The sky of a flight: a hemisphere of coloured vertices around the eye (plus a skirt far
// below the horizon), the sun's position from latitude, day and hour, and the colours of
// the sky and of the sun from an analytic daylight model (Perez distributions, zenith
// luminance and chromaticity in turbidity and sun zenith angle, CIE xyY to linear RGB)
// with an exposure curve, gamma and a dimming factor for a sun below the horizon.
// Everything is in the eye's north-east-down frame: x north, y east, z down.
//
// Dome vertices (the fog colour is read by index): 0 the zenith; 1 + (i - 1) x segments + j
// for ring i = 1..stacks at 0.99 x 90 deg x i / stacks from the zenith, azimuth
// j x 360 / segments from north towards east; 1 + stacks x segments + j the skirt ring at
// 175 deg from the zenith. Diagnostics go to standard error.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngColorArray.h"
#include "engine/GngVec4f.h"
#include "engine/GngVertexArray.h"
#include "engine/GngVertexArrayGroup.h"

#include <cstdint>

class GngScene;

class GgSky
{
public:
    // Perez coefficients A..E of one quantity.
    struct Coefficients
    {
        double a, b, c, d, e;
    };

    GgSky();
    ~GgSky();
    GgSky(const GgSky&) = delete;
    GgSky& operator=(const GgSky&) = delete;

    // Builds the dome, sets turbidity 2 and gamma 2.5 and puts the sun due south 45 deg
    // up. False (nothing built, no colours) for fewer than 1 segment or stack, or a dome
    // whose indices would not fit 16 bits.
    bool init(GngScene* scene, int segments, int stacks, double radius);
    void buildDome(int segments, int stacks, double radius);

    // Degrees, a value that is not read, day of the year (1 = 1 January), local decimal
    // hour (13.5 = 13:30); no longitude correction.
    void setSunPosition(double latitude, double reserved, int dayOfYear, double hour);
    // Azimuth from south, positive towards west; elevation above the horizon; degrees.
    void setSunAngles(double azimuthDeg, double elevationDeg);
    void setTurbidity(double t);
    // The sun's own colour (gamma applied, limited, not dimmed).
    void getSunColor(GngVec4f& out);
    // Linear colour of the sky at zenith angle theta and azimuth phi (radians, azimuth
    // from south towards west).
    GngVec4f skyColor(double theta, double phi) const;
    // Recolours every dome vertex.
    void updateColors();

    // F(theta, sigma) of the Perez distribution, and its ratio to F(0, sunZenith).
    static double perez(const Coefficients& k, double theta, double sigma);
    double perezRatio(const Coefficients& k, double theta, double sigma) const;
    // The dimming factor of the dome for the current sun zenith angle.
    double dimmingFactor() const;
    // Zenith angle (radians) of ring i.
    double ringTheta(int ring) const;

    double turbidity = 2.0;
    double sunVector[3] = {0, 0, 0}; // unit, eye to sun, north-east-down
    double sunAzimuth = 0;           // rad from south, positive towards west
    double sunZenith = 0;            // rad; beyond pi/2 with the sun below the horizon
    double gamma = 2.5;
    int32_t vertexCount = 0;
    int32_t segments = 0;
    int32_t stacks = 0;
    double radius = 0; // m
    GngScene* scene = nullptr;
    BtkRefPtr<GngVertexArrayGroup> domeGroup;
    BtkRefPtr<GngVertexArray3f> vertices;
    BtkRefPtr<GngColorArray4ub> colors;

private:
    Coefficients luminanceCoefficients() const;
    Coefficients xCoefficients() const;
    Coefficients yCoefficients() const;
    void storeColor(int index, GngVec4f colour, double dimming);
};
