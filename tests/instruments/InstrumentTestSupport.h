// What the instrument tests share: the build's data folder (the demo instrument models),
// a panel read from a text written into a temporary folder, an aircraft whose load factor
// the test sets, and the angles the gauges wrote into their needles.
#pragma once

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngScene.h"
#include "engine/GngTransform.h"
#include "instruments/VntInstrumentPanel.h"
#include "navdata/VntOptions.h"
#include "support/BuildData.h"
#include "support/TempDir.h"

#include <cmath>
#include <string>

class TestAircraft : public VntAircraft
{
public:
    TestAircraft() : VntAircraft("test") {}
    BtkVec3d getLoadFactor() const override { return load; }
    BtkVec3d load{0.0, 0.0, -1.0}; // g, body axes
};

struct PanelFixture
{
    PanelFixture()
    {
        flight.options = &options;
        flight.viewAircraft = &aircraft;
        flight.playerAircraft = &aircraft;
    }

    // A new panel read from the text; ok tells what initialize returned.
    BtkRefPtr<VntInstrumentPanel> read(const std::string& text, bool& ok, VntAircraftVisual* interior = nullptr)
    {
        const std::string path = dir.write("panel" + std::to_string(++count) + ".dat", text);
        BtkRefPtr<VntInstrumentPanel> panel = new VntInstrumentPanel(&scene);
        ok = panel->initialize(path, &flight, interior);
        return panel;
    }

    BuildData data;
    TempDir dir;
    GngScene scene;
    VntOptions options;
    VntFlightContext flight;
    TestAircraft aircraft;
    int count = 0;
};

// The angle (degrees) of a pure rotation about x that a needle's matrix holds.
inline double angleAboutX(const GngTransform* needle)
{
    return std::atan2(needle->matrix.at(2, 1), needle->matrix.at(1, 1)) * 180.0 / M_PI;
}

// The same about z.
inline double angleAboutZ(const GngTransform* node)
{
    return std::atan2(node->matrix.at(1, 0), node->matrix.at(0, 0)) * 180.0 / M_PI;
}

// Where the matrix puts a point.
inline BtkVec3d transformPoint(const GngMatrix& m, const BtkVec3d& p)
{
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}
