// A painter that records the airspace's drawing calls as text lines, for tests.
#pragma once

#include "navdata/VntAirspacePainter.h"

#include <cstdio>
#include <string>
#include <vector>

class RecordingPainter : public VntAirspacePainter
{
public:
    void setColor(const float* c) override { add("color %g %g %g %g", c[0], c[1], c[2], c[3]); }
    void setLineWidth(float w) override { add("width %g", w); }
    void drawFilledEllipse(double x, double y, double rx, double ry, int n) override
    {
        // Fixed decimals, four for the centre and five for the radii, make the recorded lines
        // comparable as plain strings.
        add("filled %.4f %.4f %.5f %.5f %d", x, y, rx, ry, n);
    }
    void drawEllipse(double x, double y, double rx, double ry, int n) override
    {
        add("ellipse %.4f %.4f %.5f %.5f %d", x, y, rx, ry, n);
    }
    // Records the number of points only; the cast gives %d the int it needs.
    void drawLineLoop(const std::vector<BtkVec3d>& points) override { add("loop %d", static_cast<int>(points.size())); }

    std::vector<std::string> calls;

private:
    template <class... Args>
    void add(const char* format, Args... args)
    {
        char text[200];
        // Cuts a line at 199 characters instead of overrunning; the format must match the argument
        // types.
        snprintf(text, sizeof text, format, args...);
        calls.emplace_back(text);
    }
};
